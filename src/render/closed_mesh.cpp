#include "render/closed_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <tuple>
#include <vector>

namespace render {

namespace {

// Union-find over triangles, to sum the volume of each piece apart.
int Root(std::vector<int>& parent, int i) {
  while (parent[i] != i) i = parent[i] = parent[parent[i]];
  return i;
}

}  // namespace

bool IsClosedOutward(const core::Mesh& mesh) {
  if (mesh.primitive != core::Mesh::Primitive::Triangles || mesh.indices.size() < 12 ||
      mesh.indices.size() % 3 != 0)
    return false;
  const std::size_t vertexCount = mesh.vertices.size();
  for (std::uint32_t i : mesh.indices)
    if (i >= vertexCount) return false;

  // Vertices at the same position are one point: faces of a box each have their own corners.
  std::vector<std::uint32_t> order(vertexCount);
  std::iota(order.begin(), order.end(), 0u);
  const auto key = [&](std::uint32_t i) {
    const glm::vec3& p = mesh.vertices[i].position;
    return std::tuple(p.x, p.y, p.z);
  };
  for (const core::Vertex& v : mesh.vertices)
    if (!std::isfinite(v.position.x) || !std::isfinite(v.position.y) ||
        !std::isfinite(v.position.z))
      return false;
  std::sort(order.begin(), order.end(), [&](auto a, auto b) { return key(a) < key(b); });
  std::vector<std::uint32_t> point(vertexCount);
  std::uint32_t points = 0;
  for (std::size_t k = 0; k < vertexCount; ++k) {
    if (k > 0 && key(order[k]) != key(order[k - 1])) ++points;
    point[order[k]] = points;
  }

  // Each edge once per triangle, with the way the triangle runs along it.
  struct Edge {
    std::uint32_t lo, hi;
    int way;
    int triangle;
  };
  const int triangles = static_cast<int>(mesh.indices.size() / 3);
  std::vector<Edge> edges;
  edges.reserve(mesh.indices.size());
  // A triangle with two corners at one point covers no pixel: it is left out.
  std::vector<char> degenerate(triangles, 0);
  for (int t = 0; t < triangles; ++t) {
    const std::uint32_t p[3] = {point[mesh.indices[t * 3]], point[mesh.indices[t * 3 + 1]],
                                point[mesh.indices[t * 3 + 2]]};
    degenerate[t] = p[0] == p[1] || p[1] == p[2] || p[2] == p[0];
    if (degenerate[t]) continue;
    for (int e = 0; e < 3; ++e) {
      const std::uint32_t a = p[e], b = p[(e + 1) % 3];
      edges.push_back({std::min(a, b), std::max(a, b), a < b ? 1 : -1, t});
    }
  }
  std::sort(edges.begin(), edges.end(), [](const Edge& x, const Edge& y) {
    return std::tie(x.lo, x.hi) < std::tie(y.lo, y.hi);
  });
  std::vector<int> parent(triangles);
  std::iota(parent.begin(), parent.end(), 0);
  for (std::size_t k = 0; k < edges.size();) {
    std::size_t end = k;
    int balance = 0;
    for (; end < edges.size() && edges[end].lo == edges[k].lo && edges[end].hi == edges[k].hi;
         ++end) {
      balance += edges[end].way;
      parent[Root(parent, edges[end].triangle)] = Root(parent, edges[k].triangle);
    }
    if (balance != 0) return false;  // an open border, or faces wound against each other
    k = end;
  }

  // Signed volume of each piece, about the box's centre to keep the sums accurate.
  const core::MeshBounds& bounds = mesh.Bounds();
  const glm::vec3 centre = (bounds.min + bounds.max) * 0.5f;
  const glm::vec3 size = bounds.max - bounds.min;
  const double extent = std::max({size.x, size.y, size.z});
  std::vector<double> volume(triangles, 0.0);
  for (int t = 0; t < triangles; ++t) {
    if (degenerate[t]) continue;
    const glm::dvec3 a(mesh.vertices[mesh.indices[t * 3]].position - centre);
    const glm::dvec3 b(mesh.vertices[mesh.indices[t * 3 + 1]].position - centre);
    const glm::dvec3 c(mesh.vertices[mesh.indices[t * 3 + 2]].position - centre);
    volume[Root(parent, t)] += glm::dot(a, glm::cross(b, c)) / 6.0;
  }
  // A piece flatter than this is a sheet seen from both sides, not a solid.
  const double smallest = 1e-6 * extent * extent * extent;
  for (int t = 0; t < triangles; ++t)
    if (!degenerate[t] && Root(parent, t) == t && !(volume[t] > smallest)) return false;
  return true;
}

}  // namespace render
