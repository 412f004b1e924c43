// The steady layer: which draws it takes (bookkeeping alone), and that frames built on it look
// exactly like frames drawn whole, with objects moving in front of, behind and through it.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "draw_support.h"
#include "render/steady_layer.h"
#include "steady_scene.h"

using namespace draw_testing;
using render::SceneDraw;
using render::SteadyLayer;

namespace {

// ---------------------------------------------------------------------------------------------
// The plan

platform::Mesh& TestMesh(int i) {
  static platform::Mesh meshes[4];
  return meshes[i];
}

SceneDraw Draw(int mesh, float x, bool opaque = true) {
  SceneDraw d;
  d.mesh = &TestMesh(mesh);
  d.meshStamp = TestMesh(mesh).Stamp();
  d.model = glm::translate(glm::mat4(1), glm::vec3(x, 0, 0));
  d.opaque = opaque;
  const int left = static_cast<int>(x * 10);
  d.footprint = {left, 0, left + 10, 10};
  return d;
}

render::LayerFrame View(float eyeZ = -5) {
  render::LayerFrame f;
  f.setup.eye = {0, 0, eyeZ};
  f.width = 100;
  f.height = 80;
  return f;
}

std::vector<bool> FromLayer(const std::vector<SceneDraw>& draws) {
  std::vector<bool> taken;
  for (const SceneDraw& d : draws) taken.push_back(d.fromLayer);
  return taken;
}

// The same frame until the layer forms.
SteadyLayer::Use Settle(SteadyLayer& layer, const render::LayerFrame& frame,
                        std::vector<SceneDraw>& draws) {
  auto use = SteadyLayer::Use::None;
  for (int i = 0; i <= SteadyLayer::kSteadyFrames + 1; ++i) use = layer.Plan(frame, draws);
  return use;
}

}  // namespace

TEST(SteadyLayer, DrawsThatStayJoinAfterAWhileAndMovingOnesNever) {
  SteadyLayer layer;
  std::vector<SceneDraw> draws;
  for (int frame = 0; frame < 3 * SteadyLayer::kSteadyFrames; ++frame) {
    draws = {Draw(0, 0), Draw(1, 0.01f * static_cast<float>(frame))};
    const SteadyLayer::Use use = layer.Plan(View(), draws);
    SCOPED_TRACE(frame);
    if (frame < SteadyLayer::kSteadyFrames) {
      EXPECT_EQ(use, SteadyLayer::Use::None);
      EXPECT_EQ(FromLayer(draws), (std::vector<bool>{false, false}));
    } else {
      EXPECT_EQ(use, frame == SteadyLayer::kSteadyFrames ? SteadyLayer::Use::Redraw
                                                         : SteadyLayer::Use::Reuse);
      EXPECT_EQ(FromLayer(draws), (std::vector<bool>{true, false}));
    }
  }
}

TEST(SteadyLayer, WhatChangesTheLayer) {
  struct Case {
    const char* name;
    // Applied to the settled frame {mesh 0 at 0, mesh 1 at 1, mesh 2 at 2 (moving or not)}.
    void (*change)(std::vector<SceneDraw>& draws, render::LayerFrame& frame);
    SteadyLayer::Use use;
    std::vector<bool> fromLayer;
    render::PixelRect redrawn{};  // for a Redraw: where the layer changes
  };
  const Case cases[] = {
      {"nothing", [](auto&, auto&) {}, SteadyLayer::Use::Reuse, {true, true, true}},
      {"a held draw moves: redrawn without it where it was",
       [](auto& d, auto&) { d[1].model[3].x += 0.5f; }, SteadyLayer::Use::Redraw,
       {true, false, true}, {10, 0, 20, 10}},
      {"a held draw's colour changes", [](auto& d, auto&) { d[0].diffuse = 0xFF00FF00; },
       SteadyLayer::Use::Redraw, {false, true, true}, {0, 0, 10, 10}},
      {"a held mesh is rebuilt", [](auto& d, auto&) { d[2].meshStamp += 1000; },
       SteadyLayer::Use::Redraw, {true, true, false}, {20, 0, 30, 10}},
      {"a held draw turns translucent: never held",
       [](auto& d, auto&) {
         d[0].opacity = 0.5f;
         d[0].opaque = false;
       },
       SteadyLayer::Use::Redraw, {false, true, true}, {0, 0, 10, 10}},
      {"a held draw disappears", [](auto& d, auto&) { d.erase(d.begin() + 1); },
       SteadyLayer::Use::Redraw, {true, true}, {10, 0, 20, 10}},
      {"a new draw appears: drawn on top until it settles",
       [](auto& d, auto&) { d.push_back(Draw(3, 3)); }, SteadyLayer::Use::Reuse,
       {true, true, true, false}},
      {"the camera moves: everything again", [](auto&, auto& f) { f.setup.eye.z = -6; },
       SteadyLayer::Use::None, {false, false, false}},
      {"the view is resized", [](auto&, auto& f) { f.width = 120; }, SteadyLayer::Use::None,
       {false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SteadyLayer layer;
    std::vector<SceneDraw> draws = {Draw(0, 0), Draw(1, 1), Draw(2, 2)};
    render::LayerFrame frame = View();
    ASSERT_EQ(Settle(layer, frame, draws), SteadyLayer::Use::Reuse);
    c.change(draws, frame);
    EXPECT_EQ(layer.Plan(frame, draws), c.use);
    EXPECT_EQ(FromLayer(draws), c.fromLayer);
    if (c.use == SteadyLayer::Use::Redraw) {
      EXPECT_FALSE(layer.RedrawWhole());
      EXPECT_EQ(layer.RedrawArea(), c.redrawn);
    }
  }
}

TEST(SteadyLayer, ForgottenLayerIsRedrawn) {
  SteadyLayer layer;
  std::vector<SceneDraw> draws = {Draw(0, 0)};
  ASSERT_EQ(Settle(layer, View(), draws), SteadyLayer::Use::Reuse);
  layer.Forget();
  EXPECT_EQ(layer.Plan(View(), draws), SteadyLayer::Use::Redraw);
  EXPECT_TRUE(layer.RedrawWhole());
  EXPECT_EQ(layer.Plan(View(), draws), SteadyLayer::Use::Reuse);
}

// ---------------------------------------------------------------------------------------------
// Frames built on the layer

TEST_F(DrawTest, FramesFromTheSteadyLayerLookLikeFramesDrawnWhole) {
  SteadyScene scene;
  render::GlRenderer whole;
  std::string error;
  ASSERT_TRUE(whole.Init(&error)) << error;
  int framesFromLayer = 0;
  for (int frame = 0; frame <= 44; ++frame) {
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    // Steady draws change: the layer must notice, where they were and where they are. The small
    // off-centre cube moves a little (redrawn in part, then joins again), later the slab changes
    // colour in place.
    if (frame == 12) scene.markerAt.x += 0.4f;
    if (frame == 28) scene.slab->Diffuse = 0xFF6495ED;
    const Image layered = Frame([&](render::GlRenderer& r) { scene.Draw(r, frame); });
    if (R().DrawsFromLayer() > 0) ++framesFromLayer;
    EXPECT_TRUE(SamePicture(layered, DrawnWhole(whole, [&](auto& r) { scene.Draw(r, frame); })));
    R().ForgetLastFrame();  // the reference drew over its frame
  }
  // The software rasteriser these tests run on takes the steady draws from the layer once they
  // settled, and again once they settled after their change.
  EXPECT_GE(framesFromLayer, 44 - 3 * SteadyLayer::kSteadyFrames);
}
