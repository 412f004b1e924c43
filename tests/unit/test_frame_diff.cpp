// The comparison of a frame with the last one, on the CPU alone: what changed is painted again,
// what did not is left, and frames that cannot be compared are painted whole.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/unit_meshes.h"
#include "render/frame_diff.h"

using render::Damage;
using render::DrawLook;
using render::FrameComparer;
using render::FrameOp;
using render::FrameRecord;
using render::PixelRect;
using render::SceneDraw;
using render::Vertex2D;

namespace {

constexpr int kW = 345, kH = 540;

// A frame of one scene (two cubes) under a 2D run of one quad.
FrameRecord Frame() {
  FrameRecord f;
  f.Begin(kW, kH, kW, kH);
  FrameOp scene;
  scene.scene = true;
  scene.view.setup.view = glm::lookAt(glm::vec3(0, -8, 6), glm::vec3(0), glm::vec3(0, 0, 1));
  scene.view.setup.projection = glm::perspective(glm::radians(45.0f), float(kW) / kH, 1.0f, 100.0f);
  scene.view.setup.eye = {0, -8, 6};
  scene.view.width = kW;
  scene.view.height = kH;
  for (float x : {-1.5f, 1.5f}) {
    SceneDraw d;
    d.look.mesh = &platform::UnitCubeMesh();
    d.look.meshStamp = d.look.mesh->Stamp();
    d.look.model = glm::translate(glm::mat4(1), glm::vec3(x, 0, 0));
    d.look.diffuse = 0xFF7FFFD4;
    f.draws.push_back(d);
  }
  scene.end = f.draws.size();
  f.ops.push_back(scene);
  FrameOp panel;
  for (int i = 0; i < 4; ++i) {
    Vertex2D v{};
    v.x = (i & 1) ? 200.0f : 100.0f;
    v.y = (i & 2) ? 530.0f : 505.0f;
    v.a = 1;
    f.batch.push_back(v);
  }
  panel.end = 4;
  f.ops.push_back(panel);
  FrameComparer::Prepare(f);
  return f;
}

bool Covers(const Damage& damage, const PixelRect& r) {
  PixelRect all;
  for (const PixelRect& d : damage.Rects()) all = all.Union(d);
  return !r.Empty() && all.Contains(r);
}

TEST(FrameDiff, WhatChangedIsPaintedAgainAndNothingElse) {
  struct Case {
    const char* name;
    void (*change)(FrameRecord&);
    bool firstCube, secondCube, panel;  // must be painted again
  };
  // clang-format off
  const Case cases[] = {
      {"nothing", [](FrameRecord&) {}, false, false, false},
      {"a fade", [](FrameRecord& f) { f.draws[0].look.opacity = 0.5f; }, true, false, false},
      {"a move", [](FrameRecord& f) { f.draws[1].look.model[3].x += 0.3f; }, false, true, false},
      {"a colour", [](FrameRecord& f) { f.draws[0].look.diffuse = 0xFFFF7F50; }, true, false, false},
      {"new vertices", [](FrameRecord& f) { f.draws[1].look.meshStamp += 1; }, false, true, false},
      {"a quad's last corner", [](FrameRecord& f) { f.batch[3].r = 1; }, false, false, true},
      {"a cube gone",
       [](FrameRecord& f) {
         f.draws.pop_back();
         f.ops[0].end = 1;
       },
       false, true, false},
  };
  // clang-format on
  const FrameRecord before = Frame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameRecord now = Frame();
    c.change(now);
    FrameComparer::Prepare(now);
    FrameComparer comparer;
    Damage damage;
    ASSERT_TRUE(comparer.Compare(before, now, damage));
    const PixelRect panel = render::QuadBox(before.batch.data(), before);
    EXPECT_EQ(Covers(damage, before.draws[0].footprint), c.firstCube);
    EXPECT_EQ(Covers(damage, before.draws[1].footprint), c.secondCube);
    EXPECT_EQ(Covers(damage, panel), c.panel);
    if (!c.firstCube && !c.secondCube && !c.panel) {
      EXPECT_TRUE(damage.Empty());
    }
  }
}

TEST(FrameDiff, FramesThatCannotBeComparedArePaintedWhole) {
  struct Case {
    const char* name;
    void (*change)(FrameRecord&);
  };
  const Case cases[] = {
      {"another drawable size", [](FrameRecord& f) { f.drawableW = 300; }},
      {"another camera", [](FrameRecord& f) { f.ops[0].view.setup.eye.z += 1; }},
      {"one operation fewer", [](FrameRecord& f) { f.ops.pop_back(); }},
  };
  const FrameRecord before = Frame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameRecord now = Frame();
    c.change(now);
    FrameComparer comparer;
    Damage damage;
    EXPECT_FALSE(comparer.Compare(before, now, damage));
    ASSERT_EQ(damage.Rects().size(), 1u);
    EXPECT_EQ(damage.Rects().front(), (PixelRect{0, 0, now.drawableW, now.drawableH}));
  }
}

// Footprints come from the mesh's own bounds: the cube's box, on screen, inside the view.
TEST(FrameDiff, AFootprintHoldsItsMeshAndStaysInTheView) {
  const FrameRecord f = Frame();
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
