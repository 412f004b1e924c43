// Triangle and line meshes as plain data, built by the platform and by the text layer. A back end
// keeps its upload until the mesh's stamp changes or the mesh dies.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "core/gpu_resource.h"

namespace core {

struct Vertex {
  glm::vec3 position;
  glm::vec3 normal;
  glm::vec2 uv;
};

// The box around a mesh's vertices; empty for a mesh without any.
struct MeshBounds {
  glm::vec3 min{0}, max{0};
  bool empty = true;
};

// After changing a mesh that may have been drawn, call MarkChanged() so it is uploaded again
// (and its bounds worked out again).
struct Mesh : GpuResource {
  enum class Primitive { Triangles, Lines };
  Primitive primitive = Primitive::Triangles;
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;

  // Worked out again only after the mesh changed.
  const MeshBounds& Bounds() const;

 private:
  mutable MeshBounds bounds_;
  mutable std::uint64_t boundsStamp_ = 0;
};

}  // namespace core
