// Triangle and line meshes in an object's unit box, built once and shared by every object of
// the same shape. A back end keeps its upload until the mesh's stamp changes or the mesh dies.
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

// Shared unit meshes spanning -0.5..0.5 on each axis (stretched to W x H x D when drawn).
const Mesh& UnitCubeMesh();        // six faces, outward normals, each face UV 0..1
const Mesh& UnitRoundCubeMesh();   // rounded edges and corners
const Mesh& UnitCylinderMesh(int subdivisionsAxes);  // axis along Y, flat caps
const Mesh& UnitStrokeCubeMesh();  // the twelve edges as lines

}  // namespace platform
