// Ray hit tests for picking: an axis-aligned box (slab method) and the triangles of a mesh
// (Moller-Trumbore). Both answer the ray parameter t of the nearest hit, or -1.
#include "platform/ray.h"

#include <algorithm>
#include <cmath>

namespace platform {

float RayBoxHit(const Ray& ray, glm::vec3 boxMin, glm::vec3 boxMax) {
  float tNear = -INFINITY;
  float tFar = INFINITY;
  for (int axis = 0; axis < 3; ++axis) {
    const float o = ray.origin[axis];
    const float d = ray.direction[axis];
    if (d == 0) {
      // Parallel to this slab: either always within it or never. Dividing would give 0 * inf.
      if (o < boxMin[axis] || o > boxMax[axis]) return -1;
      continue;
    }
    float t1 = (boxMin[axis] - o) / d;
    float t2 = (boxMax[axis] - o) / d;
    if (t1 > t2) std::swap(t1, t2);
    tNear = std::max(tNear, t1);
    tFar = std::min(tFar, t2);
    if (tNear > tFar) return -1;
  }
  if (tFar < 0) return -1;  // the box lies behind the origin
  return std::max(tNear, 0.0f);
}

float RayMeshHit(const Ray& ray, const core::Mesh& mesh) {
  if (mesh.primitive != core::Mesh::Primitive::Triangles) return -1;
  float best = -1;
  const glm::vec3 dir = ray.direction;
  const std::size_t count = mesh.indices.size() / 3 * 3;
  for (std::size_t i = 0; i < count; i += 3) {
    const glm::vec3& p0 = mesh.vertices[mesh.indices[i]].position;
    const glm::vec3& p1 = mesh.vertices[mesh.indices[i + 1]].position;
    const glm::vec3& p2 = mesh.vertices[mesh.indices[i + 2]].position;
    const glm::vec3 e1 = p1 - p0;
    const glm::vec3 e2 = p2 - p0;
    const glm::vec3 pv = glm::cross(dir, e2);
    const float det = glm::dot(e1, pv);
    // Both sides count (no culling); a ray in the triangle's plane never hits it.
    if (std::fabs(det) < 1e-12f) continue;
    const float inv = 1.0f / det;
    const glm::vec3 tv = ray.origin - p0;
    const float u = glm::dot(tv, pv) * inv;
    if (u < 0 || u > 1) continue;
    const glm::vec3 qv = glm::cross(tv, e1);
    const float v = glm::dot(dir, qv) * inv;
    // Inclusive bounds so that a ray through a shared edge or vertex still hits.
    if (v < 0 || u + v > 1) continue;
    const float t = glm::dot(e2, qv) * inv;
    if (t >= 0 && (best < 0 || t < best)) best = t;
  }
  return best;
}

}  // namespace platform
