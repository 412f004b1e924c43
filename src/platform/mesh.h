// Triangle and line meshes as plain data. Both the platform and the text layer build meshes, so
// this header stands alone (glm only): it is the one platform header the text layer may see.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace platform {

struct Vertex {
  glm::vec3 position;
  glm::vec3 normal;
  glm::vec2 uv;
};

struct Mesh {
  enum class Primitive { Triangles, Lines };
  Primitive primitive = Primitive::Triangles;
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;
  // Bumped whenever the contents change so a back end knows to upload again.
  std::uint64_t version = 0;
};

}  // namespace platform
