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

// After changing a mesh that may have been drawn, call MarkChanged() so it is uploaded again.
struct Mesh : GpuResource {
  enum class Primitive { Triangles, Lines };
  Primitive primitive = Primitive::Triangles;
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;
};

}  // namespace platform
