// Which meshes a software rasteriser may draw without their faces turned away (closed_mesh.h),
// and that doing so leaves the picture as it was.
#include <functional>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "draw_support.h"
#include "platform/unit_meshes.h"
#include "render/closed_mesh.h"

using namespace draw_testing;

namespace {

core::Mesh Copy(const core::Mesh& m) {
  core::Mesh copy;
  copy.primitive = m.primitive;
  copy.vertices = m.vertices;
  copy.indices = m.indices;
  return copy;
}

// The unit cube with each triangle's corners in the other order: inside out.
core::Mesh InsideOut(const core::Mesh& m) {
  core::Mesh out = Copy(m);
  for (std::size_t i = 0; i + 2 < out.indices.size(); i += 3)
    std::swap(out.indices[i + 1], out.indices[i + 2]);
  return out;
}

// Two unit cubes side by side, the second inside out: closed, and positive in total.
core::Mesh CubeAndInvertedCube() {
  core::Mesh both = Copy(platform::UnitCubeMesh());
  const core::Mesh inverted = InsideOut(platform::UnitCubeMesh());
  const auto base = static_cast<std::uint32_t>(both.vertices.size());
  for (core::Vertex v : inverted.vertices) {
    v.position *= 0.5f;
    v.position.x += 3;
    both.vertices.push_back(v);
  }
  for (std::uint32_t i : inverted.indices) both.indices.push_back(base + i);
  return both;
}

// The cube with one triangle taken out.
core::Mesh Holed(const core::Mesh& m) {
  core::Mesh out = Copy(m);
  out.indices.resize(out.indices.size() - 3);
  return out;
}

// A flat square drawn from both sides: every edge is met both ways, but it encloses nothing.
core::Mesh TwoSidedSheet() {
  core::Mesh sheet;
  for (glm::vec2 p : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)})
    sheet.vertices.push_back({{p, 0}, {0, 0, 1}, {0, 0}});
  sheet.indices = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
  return sheet;
}

// A square drawn from both sides with each side split along the other diagonal, one corner
// lifted by a hair: closed, and it encloses a sliver of volume (positive one way round, negative
// the other), nothing a solid's back faces could hide behind.
core::Mesh FoldedSheet(bool outward) {
  core::Mesh sheet;
  for (glm::vec3 p :
       {glm::vec3(-1, -1, 0), glm::vec3(1, -1, 0), glm::vec3(1, 1, 1e-6f), glm::vec3(-1, 1, 0)})
    sheet.vertices.push_back({p, {0, 0, 1}, {0, 0}});
  sheet.indices = {0, 1, 2, 0, 2, 3, 1, 0, 3, 1, 3, 2};
  if (!outward)
    for (std::size_t i = 0; i + 2 < sheet.indices.size(); i += 3)
      std::swap(sheet.indices[i + 1], sheet.indices[i + 2]);
  return sheet;
}

// The cube with a zero-area triangle added whose edges are met once: open, yet drawn the same.
core::Mesh CubeWithSliver() {
  core::Mesh out = Copy(platform::UnitCubeMesh());
  const auto base = static_cast<std::uint32_t>(out.vertices.size());
  for (float x : {-0.5f, 0.0f, 0.5f}) out.vertices.push_back({{x, 0.5f, 0.5f}, {0, 0, 1}, {0, 0}});
  out.indices.insert(out.indices.end(), {base, base + 1, base + 2});
  return out;
}

TEST(ClosedMesh, TellsClosedSolidsFromEverythingElse) {
  struct Case {
    std::string name;
    std::function<core::Mesh()> make;
    bool closed;
  };
  const Case cases[] = {
      {"cube", [] { return Copy(platform::UnitCubeMesh()); }, true},
      {"round cube", [] { return Copy(platform::UnitRoundCubeMesh()); }, true},
      {"cylinder", [] { return Copy(platform::UnitCylinderMesh(32)); }, true},
      {"inside-out cube", [] { return InsideOut(platform::UnitCubeMesh()); }, false},
      {"a cube beside an inside-out one", CubeAndInvertedCube, false},
      {"cube with a hole", [] { return Holed(platform::UnitCubeMesh()); }, false},
      {"two-sided sheet", TwoSidedSheet, false},
      {"two-sided sheet folded by a hair", [] { return FoldedSheet(true); }, false},
      {"the same wound the other way", [] { return FoldedSheet(false); }, false},
      {"cube with a sliver met once", CubeWithSliver, false},
      {"stroke cube (lines)", [] { return Copy(platform::UnitStrokeCubeMesh()); }, false},
  };
  for (const Case& c : cases) EXPECT_EQ(render::IsClosedOutward(c.make()), c.closed) << c.name;
}

// A solid drawn with its far faces skipped gives the picture it gave with them: the same cube
// as an open mesh (a zero-area sliver added) is drawn with every face, in every pose, including
// mirrored ones, where the winding on screen turns the other way.
class ClosedMeshDraw : public DrawTest {
 protected:
  Image Paint(const core::Mesh& mesh, const glm::mat4& model) {
    return Frame([&](render::GlRenderer& r) {
      platform::SceneSetup setup;
      setup.viewRect = {0, 0, static_cast<float>(kWindowW), static_cast<float>(kWindowH)};
      setup.clearColor = 0xFF000000;
      setup.eye = glm::vec3(0, 0, 5);
      setup.view = glm::lookAt(setup.eye, glm::vec3(0), glm::vec3(0, 1, 0));
      setup.projection =
          glm::perspective(glm::radians(45.0f), float(kWindowW) / kWindowH, 0.5f, 50.0f);
      setup.hasLight = true;
      setup.lightDirection = glm::vec3(0.3f, -0.5f, -1);
      r.BeginScene(setup);
      r.DrawMesh(mesh, model, nullptr, 1);
      r.EndScene();
    });
  }
};

TEST_F(ClosedMeshDraw, FarFacesSkippedLeaveThePictureAsItWas) {
  const core::Mesh closed = Copy(platform::UnitCubeMesh());
  const core::Mesh open = CubeWithSliver();
  ASSERT_TRUE(render::IsClosedOutward(closed));
  ASSERT_FALSE(render::IsClosedOutward(open));
  struct Pose {
    std::string name;
    glm::mat4 model;
  };
  const glm::mat4 turned =
      glm::rotate(glm::rotate(glm::mat4(1), 0.6f, glm::vec3(1, 0, 0)), 0.8f, glm::vec3(0, 1, 0));
  const Pose poses[] = {
      {"turned", turned},
      {"turned and stretched", glm::scale(turned, glm::vec3(1.5f, 0.5f, 2))},
      {"mirrored in x", glm::scale(turned, glm::vec3(-1, 1, 1))},
      {"mirrored in all three", glm::scale(turned, glm::vec3(-1, -1, -1))},
  };
  for (const Pose& p : poses) {
    const Image a = Paint(closed, p.model);
    const Image b = Paint(open, p.model);
    long differing = 0, lit = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
      if (a.rgba[i] != b.rgba[i] || a.rgba[i + 1] != b.rgba[i + 1] ||
          a.rgba[i + 2] != b.rgba[i + 2])
        ++differing;
      if (b.rgba[i] + b.rgba[i + 1] + b.rgba[i + 2] > 0) ++lit;
    }
    EXPECT_GT(lit, 5000) << p.name << ": the cube is in view";
    // On the outline a near face and a far one meet at the same depth: where the far one came
    // first it kept the odd pixel there. Anything more is a face missing or one seen through.
    EXPECT_LE(differing, 4) << p.name << " (" << lit << " pixels of cube)";
  }
}

// A surface that is not closed is seen from behind as before.
TEST_F(ClosedMeshDraw, OpenSheetSeenFromBehindIsDrawn) {
  core::Mesh sheet = TwoSidedSheet();
  sheet.indices.resize(6);  // the side facing +z only
  const Image back = Paint(sheet, glm::rotate(glm::mat4(1), 3.0f, glm::vec3(0, 1, 0)));
  const Rgb centre = back.At(kWindowW / 2, kWindowH / 2);
  EXPECT_GT(centre.r + centre.g + centre.b, 0) << centre;
}

}  // namespace
