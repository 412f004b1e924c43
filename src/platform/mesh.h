// Triangle and line meshes as plain data. Both the platform and the text layer build meshes, so
// this header stands alone (glm and the GPU stamp only): it is the one platform header the text
// layer may see. A back end keeps its upload until the mesh's stamp changes or the mesh dies.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/gpu_resource.h"

namespace platform {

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

  const MeshBounds& Bounds() const {
    if (boundsStamp_ != Stamp()) {
      bounds_ = MeshBounds{};
      for (const Vertex& v : vertices) {
        bounds_.min = bounds_.empty ? v.position : glm::min(bounds_.min, v.position);
        bounds_.max = bounds_.empty ? v.position : glm::max(bounds_.max, v.position);
        bounds_.empty = false;
      }
      boundsStamp_ = Stamp();
    }
    return bounds_;
  }

 private:
  mutable MeshBounds bounds_;
  mutable std::uint64_t boundsStamp_ = 0;
};

}  // namespace platform
