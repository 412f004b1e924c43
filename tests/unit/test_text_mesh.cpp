// 3D text meshes: placement in the text box, faces and walls facing the right way, holes, accents
// and curve flattening, measured on the system font the game uses.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <glm/glm.hpp>

#include "text/text_mesh.h"

using core::Mesh;
using core::Vertex;

namespace {

// The end-of-match message's settings: em 13 font units, ten units per board unit, a 10 x 6 box.
text::Text3DParams MessageParams(float flatness = 1) {
  text::Text3DParams p;
  p.fontSize = 13;
  p.unitsPerFontUnit = 0.1f;
  p.boxWidth = 10;
  p.boxHeight = 6;
  p.depth = 0.3f;
  p.flatness = flatness;
  return p;
}

text::Text3DMeshes Build(const std::string& s, const text::Text3DParams& p = MessageParams()) {
  text::Text3DMeshes m;
  std::string error;
  EXPECT_TRUE(text::BuildText3D(s, p, m, &error)) << error;
  return m;
}

struct Box {
  glm::vec3 lo{1e9f}, hi{-1e9f};
  glm::vec3 Size() const { return hi - lo; }
};

Box Bounds(const text::Text3DMeshes& m) {
  Box b;
  for (const Mesh* mesh : {&m.front, &m.back, &m.shaft})
    for (const Vertex& v : mesh->vertices) {
      b.lo = glm::min(b.lo, v.position);
      b.hi = glm::max(b.hi, v.position);
    }
  return b;
}

glm::vec3 Corner(const Mesh& m, std::size_t i) { return m.vertices[m.indices[i]].position; }

// Area of the triangles as seen from the side their normals point to; a triangle wound against
// its normal counts negative.
double FacingArea(const Mesh& m) {
  double area = 0;
  for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const glm::vec3 a = Corner(m, i), b = Corner(m, i + 1), c = Corner(m, i + 2);
    area += glm::dot(glm::cross(b - a, c - a), m.vertices[m.indices[i]].normal) / 2;
  }
  return area;
}

// Whether (x, y) lies on the filled front face.
bool InInk(const Mesh& front, glm::vec2 p) {
  for (std::size_t i = 0; i + 2 < front.indices.size(); i += 3) {
    const glm::vec2 a(Corner(front, i)), b(Corner(front, i + 1)), c(Corner(front, i + 2));
    auto side = [&](glm::vec2 u, glm::vec2 v) {
      return (v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x);
    };
    const float s0 = side(a, b), s1 = side(b, c), s2 = side(c, a);
    if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) return true;
  }
  return false;
}

}  // namespace

// Each message the game shows fits its 10 x 6 x 0.3 box, centred on the origin, with the front
// face at -Z looking -Z, the back at +Z looking +Z, and every triangle wound towards its normal.
TEST(Text3D, MessagesFitTheBoxWithFacesTheRightWayRound) {
  for (const char* message : {"Gagné :)", "Perdu :(", "Gagné"}) {
    SCOPED_TRACE(message);
    const text::Text3DMeshes m = Build(message);
    for (const Mesh* mesh : {&m.front, &m.back, &m.shaft}) {
      ASSERT_FALSE(mesh->indices.empty());
      ASSERT_EQ(mesh->indices.size() % 3, 0u);
      EXPECT_EQ(mesh->primitive, Mesh::Primitive::Triangles);
      for (std::uint32_t index : mesh->indices) ASSERT_LT(index, mesh->vertices.size());
    }

    const Box b = Bounds(m);
    EXPECT_GE(b.lo.x, -5.0f);
    EXPECT_LE(b.hi.x, 5.0f);
    EXPECT_GE(b.lo.y, -3.0f);
    EXPECT_LE(b.hi.y, 3.0f);
    EXPECT_FLOAT_EQ(b.lo.z, -0.15f);
    EXPECT_FLOAT_EQ(b.hi.z, 0.15f);
    // Centred: the ink reaches as far left as right, as far up as down.
    EXPECT_NEAR(b.lo.x + b.hi.x, 0, 1e-4);
    EXPECT_NEAR(b.lo.y + b.hi.y, 0, 1e-4);

    for (const Vertex& v : m.front.vertices) {
      ASSERT_FLOAT_EQ(v.position.z, -0.15f);
      ASSERT_EQ(v.normal, glm::vec3(0, 0, -1));
    }
    for (const Vertex& v : m.back.vertices) {
      ASSERT_FLOAT_EQ(v.position.z, 0.15f);
      ASSERT_EQ(v.normal, glm::vec3(0, 0, 1));
    }
    for (const Mesh* mesh : {&m.front, &m.back}) {
      for (std::size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
        const glm::vec3 a = Corner(*mesh, i), b2 = Corner(*mesh, i + 1), c = Corner(*mesh, i + 2);
        ASSERT_GE(glm::dot(glm::cross(b2 - a, c - a), mesh->vertices[mesh->indices[i]].normal),
                  -1e-7f)
            << "triangle " << i / 3 << " is wound against its normal";
      }
    }
    // Front and back are the same filled shape.
    EXPECT_GT(FacingArea(m.front), 0.5);
    EXPECT_NEAR(FacingArea(m.front), FacingArea(m.back), 1e-4);
  }
}

// Every wall quad spans the depth, faces away from the ink (just outside its middle is empty,
// just inside is filled) and carries horizontal normals on that side.
TEST(Text3D, SideWallsFaceOutwards) {
  const text::Text3DMeshes m = Build("Gagné :)");
  const Mesh& shaft = m.shaft;
  ASSERT_EQ(shaft.indices.size() % 6, 0u);
  int checked = 0;
  for (std::size_t q = 0; q < shaft.indices.size(); q += 6) {
    const glm::vec3 a = Corner(shaft, q), b = Corner(shaft, q + 1), c = Corner(shaft, q + 2);
    const glm::vec3 face = glm::cross(b - a, c - a);
    if (glm::length(face) < 1e-6f) continue;
    const glm::vec3 n = glm::normalize(face);
    ASSERT_NEAR(n.z, 0, 1e-4);
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (std::size_t k = q; k < q + 6; ++k) {
      const Vertex& v = shaft.vertices[shaft.indices[k]];
      lo = glm::min(lo, v.position);
      hi = glm::max(hi, v.position);
      ASSERT_NEAR(glm::length(v.normal), 1, 1e-4);
      ASSERT_NEAR(v.normal.z, 0, 1e-6);
      ASSERT_GT(glm::dot(v.normal, n), 0.5f) << "wall " << q / 6;
    }
    ASSERT_FLOAT_EQ(lo.z, -0.15f);
    ASSERT_FLOAT_EQ(hi.z, 0.15f);
    const glm::vec2 middle((lo.x + hi.x) / 2, (lo.y + hi.y) / 2);
    const glm::vec2 step = glm::vec2(n) * 0.005f;
    ASSERT_FALSE(InInk(m.front, middle + step)) << "wall " << q / 6 << " faces into the ink";
    ASSERT_TRUE(InInk(m.front, middle - step)) << "wall " << q / 6 << " has no ink behind it";
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

// Letters stand upright towards -Y and read along +X: in "oT" the bar of the T, the highest ink,
// lies on the right; its cap height is about one unit at size 13 and grows with the size.
TEST(Text3D, UprightTowardsMinusYAtTheFontSize) {
  const text::Text3DMeshes ot = Build("oT");
  const Box b = Bounds(ot);
  float sumX = 0;
  int top = 0;
  for (const Vertex& v : ot.front.vertices)
    if (v.position.y < b.lo.y + 0.05f) sumX += v.position.x, ++top;
  ASSERT_GT(top, 0);
  EXPECT_GT(sumX / top, 0.15f) << "the highest ink should be the T's bar, on the right";

  const float cap = Bounds(Build("H")).Size().y;
  EXPECT_GT(cap, 0.85f);
  EXPECT_LT(cap, 1.1f);
  text::Text3DParams twice = MessageParams();
  twice.fontSize = 26;
  EXPECT_NEAR(Bounds(Build("H", twice)).Size().y, 2 * cap, 0.01f);
  text::Text3DParams finer = MessageParams();
  finer.unitsPerFontUnit = 0.05f;
  EXPECT_NEAR(Bounds(Build("H", finer)).Size().y, cap / 2, 0.01f);
}

// The accent of é is part of the mesh: é stands clearly taller than e, with more filled area.
TEST(Text3D, AccentIsDrawn) {
  const text::Text3DMeshes e = Build("e"), eAcute = Build("é");
  EXPECT_GT(Bounds(eAcute).Size().y, Bounds(e).Size().y + 0.1f);
  EXPECT_GT(FacingArea(eAcute.front), FacingArea(e.front) + 0.01);
}

// Holes stay open: the ring of "O" covers much less than the ellipse its outline encloses, while
// a glyph without a hole fills most of its box.
TEST(Text3D, CountersAreLeftOpen) {
  const text::Text3DMeshes o = Build("O");
  const glm::vec3 size = Bounds(o).Size();
  const double ellipse = 3.14159265 / 4 * size.x * size.y;
  const double ring = FacingArea(o.front);
  EXPECT_GT(ring, 0.2 * ellipse);
  EXPECT_LT(ring, 0.6 * ellipse);
  EXPECT_FALSE(InInk(o.front, {0, 0})) << "the middle of O is a hole";

  const text::Text3DMeshes dot = Build(".");
  const glm::vec3 dotSize = Bounds(dot).Size();
  EXPECT_GT(FacingArea(dot.front), 0.7 * dotSize.x * dotSize.y);
  EXPECT_TRUE(InInk(dot.front, {0, 0}));
}

// A finer flatness follows curves with more points; straight outlines are left as they are.
TEST(Text3D, FlatnessControlsCurveDetail) {
  const struct {
    const char* text;
    bool curved;
  } cases[] = {{"o", true}, {"Gagné :)", true}, {"H", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::size_t coarse = Build(c.text, MessageParams(1)).front.vertices.size();
    const std::size_t fine = Build(c.text, MessageParams(0.02f)).front.vertices.size();
    if (c.curved)
      EXPECT_GT(fine, coarse + coarse / 2);
    else
      EXPECT_EQ(fine, coarse);
  }
  // A zero tolerance must not subdivide forever.
  EXPECT_FALSE(Build("o", MessageParams(0)).front.indices.empty());
}

// Nothing to draw gives empty meshes, and every rebuild changes the stamps so the drawing back
// end uploads the new contents.
TEST(Text3D, EmptyTextAndRebuilds) {
  text::Text3DMeshes m = Build("Gagné");
  for (const char* empty : {"", "   "}) {
    const std::uint64_t front = m.front.Stamp(), back = m.back.Stamp(), shaft = m.shaft.Stamp();
    SCOPED_TRACE(std::string("'") + empty + "'");
    ASSERT_TRUE(text::BuildText3D(empty, MessageParams(), m));
    EXPECT_TRUE(m.front.vertices.empty() && m.front.indices.empty());
    EXPECT_TRUE(m.back.vertices.empty() && m.back.indices.empty());
    EXPECT_TRUE(m.shaft.vertices.empty() && m.shaft.indices.empty());
    EXPECT_NE(m.front.Stamp(), front);
    EXPECT_NE(m.back.Stamp(), back);
    EXPECT_NE(m.shaft.Stamp(), shaft);
  }
}
