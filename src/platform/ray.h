// Rays and the hit tests that picking uses.
#pragma once

#include <glm/glm.hpp>

#include "core/mesh.h"

namespace platform {

struct Ray {
  glm::vec3 origin;
  glm::vec3 direction;  // not necessarily unit length
};

// Parameter t >= 0 along the ray where it first meets the box (inside counts as t = 0), or -1.
float RayBoxHit(const Ray& ray, glm::vec3 boxMin, glm::vec3 boxMax);
// Parameter t >= 0 of the nearest triangle hit of a triangle mesh, or -1.
float RayMeshHit(const Ray& ray, const core::Mesh& mesh);

}  // namespace platform
