// Unit meshes of the shape kinds and the ray hit tests that picking relies on.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "platform/ray.h"
#include "platform/unit_meshes.h"

using namespace core;
using namespace platform;

namespace {

struct NamedMesh {
  const char* name;
  const Mesh* mesh;
};

std::vector<NamedMesh> TriangleMeshes() {
  return {{"cube", &UnitCubeMesh()},
          {"round cube", &UnitRoundCubeMesh()},
          {"cylinder 12", &UnitCylinderMesh(12)},
          {"cylinder 32", &UnitCylinderMesh(32)}};
}

}  // namespace

// Every solid spans exactly the unit box, indexes only its own vertices, has unit normals, and
// winds each triangle so that its face points the same way as its vertex normals (outward).
TEST(UnitMeshes, SolidsFillTheUnitBoxWithOutwardFaces) {
  for (const auto& [name, mesh] : TriangleMeshes()) {
    SCOPED_TRACE(name);
    ASSERT_EQ(mesh->primitive, Mesh::Primitive::Triangles);
    ASSERT_FALSE(mesh->indices.empty());
    ASSERT_EQ(mesh->indices.size() % 3, 0u);
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const Vertex& v : mesh->vertices) {
      lo = glm::min(lo, v.position);
      hi = glm::max(hi, v.position);
      EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-5f);
      EXPECT_GT(glm::dot(v.normal, v.position), 0.0f) << "inward normal";
    }
    EXPECT_EQ(lo, glm::vec3(-0.5f));
    EXPECT_EQ(hi, glm::vec3(0.5f));
    for (std::size_t i = 0; i < mesh->indices.size(); i += 3) {
      for (int k = 0; k < 3; ++k) ASSERT_LT(mesh->indices[i + k], mesh->vertices.size());
      const Vertex& a = mesh->vertices[mesh->indices[i]];
      const Vertex& b = mesh->vertices[mesh->indices[i + 1]];
      const Vertex& c = mesh->vertices[mesh->indices[i + 2]];
      const glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
      ASSERT_GT(glm::length(face), 0.0f) << "degenerate triangle at " << i;
      EXPECT_GT(glm::dot(face, a.normal + b.normal + c.normal), 0.0f) << "triangle " << i;
    }
  }
}

TEST(UnitMeshes, CubeFacesAreFlatAndEachCarriesTheWholeImage) {
  const Mesh& cube = UnitCubeMesh();
  ASSERT_EQ(cube.vertices.size(), 24u);
  ASSERT_EQ(cube.indices.size(), 36u);
  // Group the vertices by normal: six faces of four corners, each with UV corners 0 and 1.
  std::set<std::pair<int, int>> uvCornersPerFace[6];
  int faceCount[6] = {};
  for (const Vertex& v : cube.vertices) {
    int face = -1;
    for (int axis = 0; axis < 3; ++axis) {
      if (std::fabs(v.normal[axis]) == 1.0f) face = axis * 2 + (v.normal[axis] > 0 ? 0 : 1);
    }
    ASSERT_GE(face, 0) << "normal not along an axis";
    const int axis = face / 2;
    EXPECT_EQ(v.position[axis], v.normal[axis] * 0.5f) << "vertex off its face";
    ++faceCount[face];
    uvCornersPerFace[face].insert({static_cast<int>(v.uv.x), static_cast<int>(v.uv.y)});
    EXPECT_TRUE(v.uv.x == 0 || v.uv.x == 1);
    EXPECT_TRUE(v.uv.y == 0 || v.uv.y == 1);
  }
  for (int f = 0; f < 6; ++f) {
    EXPECT_EQ(faceCount[f], 4) << "face " << f;
    EXPECT_EQ(uvCornersPerFace[f].size(), 4u) << "face " << f;
  }
}

TEST(UnitMeshes, RoundCubeIsCutBackAtEdgesAndCorners) {
  const Mesh& round = UnitRoundCubeMesh();
  float maxCornerSum = 0;
  int flatPoints[3] = {};
  for (const Vertex& v : round.vertices) {
    const glm::vec3 a = glm::abs(v.position);
    maxCornerSum = std::max(maxCornerSum, a.x + a.y + a.z);
    // A point on two faces at once would be a sharp edge.
    const int onFaces = (a.x == 0.5f) + (a.y == 0.5f) + (a.z == 0.5f);
    EXPECT_LE(onFaces, 1) << v.position.x << " " << v.position.y << " " << v.position.z;
    // A point in a face's plane is on its flat part, where the normal is the face's own.
    for (int axis = 0; axis < 3; ++axis) {
      if (a[axis] != 0.5f) continue;
      ++flatPoints[axis];
      EXPECT_EQ(v.normal[axis], v.position[axis] * 2);
    }
  }
  for (int axis = 0; axis < 3; ++axis) EXPECT_GE(flatPoints[axis], 8) << "axis " << axis;
  // A sharp corner would reach 1.5; a visible rounding keeps well inside it.
  EXPECT_LT(maxCornerSum, 1.45f);
  EXPECT_GT(round.vertices.size(), 24u);
}

TEST(UnitMeshes, CylinderHasAnNGonOutlineFlatCapsAndIsCachedPerCount) {
  for (int n : {3, 12, 32}) {
    SCOPED_TRACE(n);
    const Mesh& cyl = UnitCylinderMesh(n);
    std::set<std::pair<int, int>> outline;  // distinct side corners, rounded to 1e-4
    int capVertices = 0;
    for (const Vertex& v : cyl.vertices) {
      if (v.normal.y != 0) {
        ++capVertices;
        EXPECT_EQ(std::fabs(v.normal.y), 1.0f);
        EXPECT_EQ(v.position.y, v.normal.y * 0.5f) << "cap vertex off its cap";
      } else {
        const float r = std::hypot(v.position.x, v.position.z);
        EXPECT_NEAR(r, 0.5f, 1e-5f);
        outline.insert({static_cast<int>(std::lround(v.position.x * 1e4f)),
                        static_cast<int>(std::lround(v.position.z * 1e4f))});
      }
    }
    EXPECT_EQ(outline.size(), static_cast<std::size_t>(n));
    EXPECT_GT(capVertices, 0);
  }
  EXPECT_EQ(&UnitCylinderMesh(32), &UnitCylinderMesh(32));
  EXPECT_NE(&UnitCylinderMesh(32), &UnitCylinderMesh(12));
}

TEST(UnitMeshes, StrokeCubeIsTheTwelveEdges) {
  const Mesh& stroke = UnitStrokeCubeMesh();
  EXPECT_EQ(stroke.primitive, Mesh::Primitive::Lines);
  ASSERT_EQ(stroke.indices.size(), 24u);
  std::set<std::pair<std::uint32_t, std::uint32_t>> edges;
  for (std::size_t i = 0; i < stroke.indices.size(); i += 2) {
    const glm::vec3 a = stroke.vertices[stroke.indices[i]].position;
    const glm::vec3 b = stroke.vertices[stroke.indices[i + 1]].position;
    EXPECT_EQ(glm::abs(a), glm::vec3(0.5f));
    EXPECT_EQ(glm::abs(b), glm::vec3(0.5f));
    // An edge joins corners that differ along exactly one axis.
    const glm::vec3 d = glm::abs(a - b);
    EXPECT_EQ(d.x + d.y + d.z, 1.0f);
    edges.insert(std::minmax(stroke.indices[i], stroke.indices[i + 1]));
  }
  EXPECT_EQ(edges.size(), 12u);
}

namespace {

enum class Target { Box, Cube, RoundCube, Cylinder4, Cylinder32, StrokeCube };

float Hit(Target target, const Ray& ray) {
  switch (target) {
    case Target::Box:
      return RayBoxHit(ray, glm::vec3(-0.5f), glm::vec3(0.5f));
    case Target::Cube:
      return RayMeshHit(ray, UnitCubeMesh());
    case Target::RoundCube:
      return RayMeshHit(ray, UnitRoundCubeMesh());
    case Target::Cylinder4:
      return RayMeshHit(ray, UnitCylinderMesh(4));
    case Target::Cylinder32:
      return RayMeshHit(ray, UnitCylinderMesh(32));
    case Target::StrokeCube:
      return RayMeshHit(ray, UnitStrokeCubeMesh());
  }
  return -2;
}

struct RayCase {
  const char* name;
  Target target;
  glm::vec3 origin, direction;
  float expected;  // -1: miss
  float tolerance;
};

// The round cube's corner sphere: centre 0.35 on each axis, radius 0.15 along the diagonal,
// i.e. 0.35 + 0.15 / sqrt(3) = 0.43660 per coordinate.
constexpr float kRoundCornerCoord = 0.43660f;

// clang-format off
const RayCase kRayCases[] = {
    // Box (slab method).
    {"box front face", Target::Box, {0, 0, -5}, {0, 0, 1}, 4.5f, 1e-6f},
    {"box long direction scales t", Target::Box, {0, 0, -5}, {0, 0, 2}, 2.25f, 1e-6f},
    {"box miss beside", Target::Box, {2, 0, -5}, {0, 0, 1}, -1, 0},
    {"box behind the origin", Target::Box, {0, 0, 5}, {0, 0, 1}, -1, 0},
    {"box origin inside", Target::Box, {0.1f, -0.2f, 0.3f}, {1, 2, 3}, 0, 0},
    {"box parallel within slab", Target::Box, {0.3f, 0.3f, -5}, {0, 0, 1}, 4.5f, 1e-6f},
    {"box parallel outside slab", Target::Box, {0, 0.7f, -5}, {0, 0, 1}, -1, 0},
    {"box grazing a face plane", Target::Box, {0, 0.5f, -5}, {0, 0, 1}, 4.5f, 1e-6f},
    {"box diagonal to corner", Target::Box, {-2, -2, -2}, {1, 1, 1}, 1.5f, 1e-6f},
    {"box oblique miss", Target::Box, {-2, 0, -2}, {1, 0, 0.2f}, -1, 0},
    // Cube mesh: same answers as the box from outside; from inside the exit face.
    {"cube front face", Target::Cube, {0, 0, -5}, {0, 0, 1}, 4.5f, 1e-5f},
    {"cube side face", Target::Cube, {5, 0.2f, 0.1f}, {-1, 0, 0}, 4.5f, 1e-5f},
    {"cube miss beside", Target::Cube, {2, 0, -5}, {0, 0, 1}, -1, 0},
    {"cube behind the origin", Target::Cube, {0, 0, 5}, {0, 0, 1}, -1, 0},
    {"cube from inside hits the exit face", Target::Cube, {0, 0, 0}, {0, 0, 1}, 0.5f, 1e-6f},
    {"cube through a face diagonal", Target::Cube, {0.2f, 0.2f, -5}, {0, 0, 1}, 4.5f, 1e-5f},
    // Round cube: flat middle like the box, cut back at corners and edges.
    {"round cube face centre", Target::RoundCube, {0, 0, -5}, {0, 0, 1}, 4.5f, 1e-5f},
    {"round cube corner along the diagonal", Target::RoundCube, {2, 2, 2}, {-1, -1, -1},
     2 - kRoundCornerCoord, 1e-3f},
    {"round cube misses where the box corner is", Target::RoundCube, {0.48f, 0.48f, -5},
     {0, 0, 1}, -1, 0},
    // Edge arc: z = 0.35 + sqrt(0.15^2 - 0.1^2) at x = 0.45.
    {"round cube on an edge's arc", Target::RoundCube, {0.45f, 0, -5}, {0, 0, 1},
     5 - (0.35f + 0.111803f), 0.01f},
    // Cylinder: caps and side, and nothing in the box's corners.
    {"cylinder top cap", Target::Cylinder32, {0.1f, 5, 0.1f}, {0, -1, 0}, 4.5f, 1e-5f},
    {"cylinder bottom cap from below", Target::Cylinder32, {0, -5, 0}, {0, 1, 0}, 4.5f, 1e-5f},
    {"cylinder side", Target::Cylinder32, {-5, 0, 0}, {1, 0, 0}, 4.5f, 1e-4f},
    {"cylinder side off-centre", Target::Cylinder32, {0.45f, 0.2f, -5}, {0, 0, 1},
     5 - 0.217945f, 0.02f},
    {"cylinder misses the box corner", Target::Cylinder32, {0.45f, 5, 0.45f}, {0, -1, 0}, -1, 0},
    // Four segments make a diamond: inside the circle but outside the square's outline.
    {"square cylinder follows its flat segments", Target::Cylinder4, {0.3f, 5, 0.3f}, {0, -1, 0},
     -1, 0},
    {"round cylinder at the same place", Target::Cylinder32, {0.3f, 5, 0.3f}, {0, -1, 0}, 4.5f,
     1e-5f},
    // Lines have no surface.
    {"lines are never hit", Target::StrokeCube, {0, 0, -5}, {0, 0, 1}, -1, 0},
};
// clang-format on

}  // namespace

TEST(RayHits, Table) {
  for (const RayCase& c : kRayCases) {
    SCOPED_TRACE(c.name);
    const float t = Hit(c.target, Ray{c.origin, c.direction});
    ASSERT_FALSE(std::isnan(t));
    if (c.expected < 0)
      EXPECT_EQ(t, -1.0f);
    else
      EXPECT_NEAR(t, c.expected, c.tolerance);
  }
}
