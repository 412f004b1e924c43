// The comparison of a frame with the last one, on the CPU alone: what changed is painted again,
// what did not is left, and frames that cannot be compared are painted whole.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/unit_meshes.h"
#include "render/frame_diff.h"
#include "render/frame_recorder.h"

using render::Damage;
using render::DrawLook;
using render::FrameComparer;
using render::FrameRecord;
using render::FrameRecorder;
using render::PixelRect;
using render::SceneDraw;

namespace {

constexpr int kW = 345, kH = 540;

// What a frame shows: one scene of two cubes under a panel of one quad.
struct Shown {
  int drawableW = kW;
  float eyeZ = 6;
  float firstOpacity = 1;
  platform::TAlphaColor firstDiffuse = 0xFF7FFFD4;
  float secondX = 1.5f;
  bool second = true;
  bool panel = true;
};

// Recorded as the renderer records it: the record is complete, footprints and all.
FrameRecord Frame(const Shown& shown, const core::Mesh& secondMesh) {
  FrameRecorder recorder;
  recorder.BeginFrame(render::FrameSize::Of(shown.drawableW, kH, kW, kH));
  platform::SceneSetup setup;
  setup.viewRect = {0, 0, float(kW), float(kH)};
  setup.eye = {0, -8, shown.eyeZ};
  setup.view = glm::lookAt(setup.eye, glm::vec3(0), glm::vec3(0, 0, 1));
  setup.projection = glm::perspective(glm::radians(45.0f), float(kW) / kH, 1.0f, 100.0f);
  recorder.BeginScene(setup);
  platform::TLightMaterialSource first, second;
  first.Diffuse = shown.firstDiffuse;
  second.Diffuse = 0xFF7FFFD4;
  recorder.DrawMesh(platform::UnitCubeMesh(), glm::translate(glm::mat4(1), glm::vec3(-1.5f, 0, 0)),
                    &first, shown.firstOpacity);
  if (shown.second)
    recorder.DrawMesh(secondMesh, glm::translate(glm::mat4(1), glm::vec3(shown.secondX, 0, 0)),
                      &second, 1);
  recorder.EndScene();
  if (shown.panel) recorder.AddShape({100, 505, 200, 530}, 0xFF202830, render::kFillRect, 0, 0);
  return recorder.EndFrame();
}

bool Covers(const Damage& damage, const PixelRect& r) {
  PixelRect all;
  for (const PixelRect& d : damage.Rects()) all = all.Union(d);
  return !r.Empty() && all.Contains(r);
}

TEST(FrameDiff, WhatChangedIsPaintedAgainAndNothingElse) {
  using Change = void (*)(Shown&, core::Mesh&);
  using Edit = void (*)(FrameRecord&);
  struct Case {
    const char* name;
    Change change;                      // to what the next frame shows
    Edit edit;                          // to its record, after
    bool firstCube, secondCube, panel;  // must be painted again
  };
  const Change same = [](Shown&, core::Mesh&) {};
  const Edit none = [](FrameRecord&) {};
  // clang-format off
  const Case cases[] = {
      {"nothing", same, none, false, false, false},
      {"a fade", [](Shown& s, core::Mesh&) { s.firstOpacity = 0.5f; }, none, true, false, false},
      {"a move", [](Shown& s, core::Mesh&) { s.secondX += 0.3f; }, none, false, true, false},
      {"a colour", [](Shown& s, core::Mesh&) { s.firstDiffuse = 0xFFFF7F50; }, none,
       true, false, false},
      {"new vertices", [](Shown&, core::Mesh& m) { m.MarkChanged(); }, none, false, true, false},
      {"a quad's last corner", same, [](FrameRecord& f) { f.batch[3].r = 1; },
       false, false, true},
      {"a cube gone", [](Shown& s, core::Mesh&) { s.second = false; }, none, false, true, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    core::Mesh secondMesh;
    secondMesh.vertices = platform::UnitCubeMesh().vertices;
    secondMesh.indices = platform::UnitCubeMesh().indices;
    const FrameRecord before = Frame({}, secondMesh);
    Shown shown;
    c.change(shown, secondMesh);
    FrameRecord now = Frame(shown, secondMesh);
    c.edit(now);
    FrameComparer comparer;
    Damage damage;
    ASSERT_TRUE(comparer.Compare(before, now, damage));
    const PixelRect panel = render::QuadBox(before.batch.data(), before.size);
    EXPECT_EQ(Covers(damage, before.draws[0].footprint), c.firstCube);
    EXPECT_EQ(Covers(damage, before.draws[1].footprint), c.secondCube);
    EXPECT_EQ(Covers(damage, panel), c.panel);
    if (!c.firstCube && !c.secondCube && !c.panel) {
      EXPECT_TRUE(damage.Empty());
    }
  }
}

TEST(FrameDiff, FramesThatCannotBeComparedArePaintedWhole) {
  const core::Mesh& cube = platform::UnitCubeMesh();
  struct Case {
    const char* name;
    Shown shown;
  };
  Case cases[] = {
      {"another drawable size", {}}, {"another camera", {}}, {"one operation fewer", {}}};
  cases[0].shown.drawableW = 300;
  cases[1].shown.eyeZ += 1;
  cases[2].shown.panel = false;
  const FrameRecord before = Frame({}, cube);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FrameRecord now = Frame(c.shown, cube);
    FrameComparer comparer;
    Damage damage;
    EXPECT_FALSE(comparer.Compare(before, now, damage));
    ASSERT_EQ(damage.Rects().size(), 1u);
    EXPECT_EQ(damage.Rects().front(), (PixelRect{0, 0, now.size.drawableW, kH}));
  }
}

// Footprints come from the mesh's own bounds: the cube's box, on screen, inside the view.
TEST(FrameDiff, AFootprintHoldsItsMeshAndStaysInTheView) {
  const FrameRecord f = Frame({}, platform::UnitCubeMesh());
  const PixelRect view{0, 0, kW, kH};
  for (const SceneDraw& d : f.draws) {
    EXPECT_FALSE(d.footprint.Empty());
    EXPECT_TRUE(view.Contains(d.footprint));
  }
  // The two cubes stand apart, left and right of the middle.
  EXPECT_LT(f.draws[0].footprint.x1, f.draws[1].footprint.x0);
  // Behind the eye: the whole view, as nothing can be said.
  DrawLook behind = f.draws[0].look;
  behind.model = glm::translate(glm::mat4(1), glm::vec3(0, -20, 0));
  const auto& s = f.ops[0].view.setup;
  EXPECT_EQ(render::Footprint(behind, s.projection * s.view, view), view);
}

}  // namespace
