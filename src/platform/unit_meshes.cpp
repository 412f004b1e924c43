// The shared unit meshes of the shape kinds: each is built on first use and kept for the whole
// run, so every object of a kind draws (and the back end uploads) the same mesh.
#include "platform/unit_meshes.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace platform {

namespace {

constexpr float kPi = 3.14159265358979f;

// Appends two triangles a-b-c and a-c-d (counter-clockwise seen from outside).
void AddQuad(core::Mesh& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  mesh.indices.insert(mesh.indices.end(), {a, b, c, a, c, d});
}

// One face of the unit box: centre c = normal * 0.5, spanned by the unit axes u and v with
// u x v = normal, so the face winds counter-clockwise seen from outside.
struct Face {
  glm::vec3 normal, u, v;
};

// clang-format off
constexpr Face kFaces[6] = {
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},   {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
};
// clang-format on

core::Mesh BuildCube() {
  core::Mesh mesh;
  mesh.vertices.reserve(24);
  mesh.indices.reserve(36);
  for (const Face& f : kFaces) {
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    // Corners in the order (u,v) = (-,-), (+,-), (+,+), (-,+); the whole image on each face.
    const float su[4] = {-0.5f, 0.5f, 0.5f, -0.5f};
    const float sv[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
    for (int i = 0; i < 4; ++i) {
      const glm::vec3 p = f.normal * 0.5f + f.u * su[i] + f.v * sv[i];
      mesh.vertices.push_back({p, f.normal, {su[i] + 0.5f, sv[i] + 0.5f}});
    }
    AddQuad(mesh, base, base + 1, base + 2, base + 3);
  }
  return mesh;
}

// Rounded box: every point of a finely split cube is pulled onto the surface that lies at
// kRadius from the inner box [-kInner, kInner]^3. Grid lines are spaced so that the quarter
// arcs of the edges get even angular steps, and the flat middle of each face is one cell.
constexpr float kRadius = 0.15f;
constexpr float kInner = 0.5f - kRadius;
constexpr int kArcSteps = 4;  // grid cells across each face's rounded band

core::Mesh BuildRoundCube() {
  // Grid coordinates along one face axis, from -0.5 to 0.5. Within a band the coordinate
  // kInner + kRadius * tan(theta) projects onto the arc at angle theta from the face normal,
  // so 0..45 degrees on this face meets 45..90 on the neighbouring one.
  std::vector<float> coords;
  for (int i = kArcSteps; i >= 0; --i) {
    const float theta = (kPi / 4) * static_cast<float>(i) / kArcSteps;
    coords.push_back(-(kInner + kRadius * std::tan(theta)));
  }
  for (int i = 0; i <= kArcSteps; ++i) {
    const float theta = (kPi / 4) * static_cast<float>(i) / kArcSteps;
    coords.push_back(kInner + kRadius * std::tan(theta));
  }
  coords.front() = -0.5f;  // tan(45 degrees) is not exactly 1 in float
  coords.back() = 0.5f;
  const int n = static_cast<int>(coords.size());

  core::Mesh mesh;
  mesh.vertices.reserve(6 * n * n);
  mesh.indices.reserve(6 * (n - 1) * (n - 1) * 6);
  for (const Face& f : kFaces) {
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    for (int j = 0; j < n; ++j) {
      for (int i = 0; i < n; ++i) {
        const glm::vec3 p = f.normal * 0.5f + f.u * coords[i] + f.v * coords[j];
        const glm::vec3 inner = glm::clamp(p, glm::vec3(-kInner), glm::vec3(kInner));
        const glm::vec3 offset = p - inner;
        const glm::vec3 normal = glm::normalize(offset);
        // Points of the flat part keep their exact cube position so the box spans -0.5..0.5.
        const int bent = (offset.x != 0) + (offset.y != 0) + (offset.z != 0);
        const glm::vec3 position = bent > 1 ? inner + normal * kRadius : p;
        const glm::vec2 uv{coords[i] + 0.5f, coords[j] + 0.5f};
        mesh.vertices.push_back({position, normal, uv});
      }
    }
    for (int j = 0; j + 1 < n; ++j) {
      for (int i = 0; i + 1 < n; ++i) {
        const auto a = base + static_cast<std::uint32_t>(j * n + i);
        AddQuad(mesh, a, a + 1, a + 1 + n, a + n);
      }
    }
  }
  return mesh;
}

// Axis along Y, radius 0.5; the side is smooth-shaded but its outline is an n-gon.
core::Mesh BuildCylinder(int n) {
  core::Mesh mesh;
  mesh.vertices.reserve(4 * (n + 1) + 2);
  mesh.indices.reserve(12 * n);
  auto corner = [n](int i) {
    const float a = 2 * kPi * static_cast<float>(i % n) / static_cast<float>(n);
    return glm::vec2(std::cos(a), std::sin(a));
  };
  // Side: two rings with a seam column so the texture wraps once around.
  const auto side = static_cast<std::uint32_t>(mesh.vertices.size());
  for (int i = 0; i <= n; ++i) {
    const glm::vec2 c = corner(i);
    const glm::vec3 normal{c.x, 0, c.y};
    const float u = static_cast<float>(i) / static_cast<float>(n);
    mesh.vertices.push_back({{0.5f * c.x, -0.5f, 0.5f * c.y}, normal, {u, 0}});
    mesh.vertices.push_back({{0.5f * c.x, 0.5f, 0.5f * c.y}, normal, {u, 1}});
  }
  for (int i = 0; i < n; ++i) {
    const auto a = side + static_cast<std::uint32_t>(2 * i);
    // Going round from +X towards +Z, bottom to top: outward facing with this order.
    AddQuad(mesh, a, a + 1, a + 3, a + 2);
  }
  // Caps: a centre and a ring each, flat normals.
  for (const float y : {-0.5f, 0.5f}) {
    const glm::vec3 normal{0, y > 0 ? 1.0f : -1.0f, 0};
    const auto centre = static_cast<std::uint32_t>(mesh.vertices.size());
    mesh.vertices.push_back({{0, y, 0}, normal, {0.5f, 0.5f}});
    for (int i = 0; i < n; ++i) {
      const glm::vec2 c = corner(i);
      mesh.vertices.push_back(
          {{0.5f * c.x, y, 0.5f * c.y}, normal, {0.5f + 0.5f * c.x, 0.5f + 0.5f * c.y}});
    }
    for (int i = 0; i < n; ++i) {
      const auto a = centre + 1 + static_cast<std::uint32_t>(i);
      const auto b = centre + 1 + static_cast<std::uint32_t>((i + 1) % n);
      if (y > 0)
        mesh.indices.insert(mesh.indices.end(), {centre, b, a});
      else
        mesh.indices.insert(mesh.indices.end(), {centre, a, b});
    }
  }
  return mesh;
}

core::Mesh BuildStrokeCube() {
  core::Mesh mesh;
  mesh.primitive = core::Mesh::Primitive::Lines;
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 p{(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f};
    mesh.vertices.push_back({p, glm::vec3(0), glm::vec2(0)});
  }
  // Corners differing in exactly one bit share an edge.
  for (std::uint32_t i = 0; i < 8; ++i) {
    for (std::uint32_t bit = 1; bit < 8; bit <<= 1) {
      if ((i & bit) == 0) mesh.indices.insert(mesh.indices.end(), {i, i | bit});
    }
  }
  return mesh;
}

}  // namespace

const core::Mesh& UnitCubeMesh() {
  static const core::Mesh mesh = BuildCube();
  return mesh;
}

const core::Mesh& UnitRoundCubeMesh() {
  static const core::Mesh mesh = BuildRoundCube();
  return mesh;
}

const core::Mesh& UnitCylinderMesh(int subdivisionsAxes) {
  // Fewer than three segments would not close a solid.
  const int n = std::max(3, subdivisionsAxes);
  static std::map<int, core::Mesh> cache;  // map nodes never move: references stay valid
  auto it = cache.find(n);
  if (it == cache.end()) it = cache.emplace(n, BuildCylinder(n)).first;
  return it->second;
}

const core::Mesh& UnitStrokeCubeMesh() {
  static const core::Mesh mesh = BuildStrokeCube();
  return mesh;
}

}  // namespace platform
