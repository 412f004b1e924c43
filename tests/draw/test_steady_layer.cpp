// The steady layer: which draws it takes (bookkeeping alone), and that frames built on it look
// exactly like frames drawn whole, with objects moving in front of, behind and through it.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "draw_support.h"
#include "platform/unit_meshes.h"
#include "render/steady_layer.h"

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
  };
  const Case cases[] = {
      {"nothing", [](auto&, auto&) {}, SteadyLayer::Use::Reuse, {true, true, true}},
      {"a held draw moves: redrawn without it",
       [](auto& d, auto&) { d[1].model[3].x += 0.5f; }, SteadyLayer::Use::Redraw,
       {true, false, true}},
      {"a held draw's colour changes", [](auto& d, auto&) { d[0].diffuse = 0xFF00FF00; },
       SteadyLayer::Use::Redraw, {false, true, true}},
      {"a held mesh is rebuilt", [](auto& d, auto&) { d[2].meshStamp += 1000; },
       SteadyLayer::Use::Redraw, {true, true, false}},
      {"a held draw turns translucent: never held",
       [](auto& d, auto&) {
         d[0].opacity = 0.5f;
         d[0].opaque = false;
       },
       SteadyLayer::Use::Redraw, {false, true, true}},
      {"a held draw disappears", [](auto& d, auto&) { d.erase(d.begin() + 1); },
       SteadyLayer::Use::Redraw, {true, true}},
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
  }
}

TEST(SteadyLayer, ForgottenLayerIsRedrawn) {
  SteadyLayer layer;
  std::vector<SceneDraw> draws = {Draw(0, 0)};
  ASSERT_EQ(Settle(layer, View(), draws), SteadyLayer::Use::Reuse);
  layer.Forget();
  EXPECT_EQ(layer.Plan(View(), draws), SteadyLayer::Use::Redraw);
  EXPECT_EQ(layer.Plan(View(), draws), SteadyLayer::Use::Reuse);
}

// ---------------------------------------------------------------------------------------------
// Frames built on the layer

namespace {

std::unique_ptr<platform::TLightMaterialSource> Lit(platform::TAlphaColor diffuse) {
  auto m = std::make_unique<platform::TLightMaterialSource>();
  m->Diffuse = diffuse;
  m->Ambient = 0xFF202020;
  m->Specular = 0xFF606060;
  m->Shininess = 20;
  return m;
}

}  // namespace

TEST_F(DrawTest, FramesFromTheSteadyLayerLookLikeFramesDrawnWhole) {
  // A wide slab that stays, a small cube turning as it sweeps through it (in front, inside,
  // behind), and a translucent cube that stays but must keep blending on top.
  auto slabColour = Lit(0xFFFF7F50);
  auto moverColour = Lit(0xFF7FFFD4);
  auto glassColour = Lit(0xFFFFFFFF);
  const platform::Mesh& cube = platform::UnitCubeMesh();
  auto scene = [&](render::GlRenderer& r, int frame) {
    r.BeginScene(HandCamera());
    r.DrawMesh(cube, glm::scale(glm::mat4(1), glm::vec3(3, 2, 0.5f)), slabColour.get(), 1);
    // Off centre, so that a picture turned over would show.
    r.DrawMesh(cube, glm::scale(glm::translate(glm::mat4(1), glm::vec3(-1, -1.3f, -0.4f)), glm::vec3(0.4f)),
               glassColour.get(), 1);
    const float t = static_cast<float>(frame) / 24.0f;
    glm::mat4 mover = glm::translate(glm::mat4(1), glm::vec3(-1.5f + 3 * t, 0.3f, 0.8f - 1.6f * t));
    mover = glm::rotate(mover, 2.0f * t, glm::vec3(0.3f, 1, 0.2f));
    r.DrawMesh(cube, glm::scale(mover, glm::vec3(0.8f)), moverColour.get(), 1);
    r.DrawMesh(cube, glm::translate(glm::mat4(1), glm::vec3(0.8f, -0.8f, -1)), glassColour.get(),
               0.5f);
    r.EndScene();
  };

  // The reference: a renderer that saw nothing before each frame, so it draws the frame whole.
  render::GlRenderer whole;
  std::string error;
  ASSERT_TRUE(whole.Init(&error)) << error;
  auto reference = [&](int frame) {
    whole.BeginFrame(kWindowW, kWindowH, kWindowW, kWindowH);
    whole.BeginScene(HandCamera());
    whole.EndScene();
    whole.EndFrame();
    whole.BeginFrame(kWindowW, kWindowH, kWindowW, kWindowH);
    scene(whole, frame);
    EXPECT_EQ(whole.DrawsFromLayer(), 0);
    whole.EndFrame();
    Image image;
    image.rgba = whole.ReadPixels(image.w, image.h);
    return image;
  };

  int framesFromLayer = 0;
  for (int frame = 0; frame <= 24; ++frame) {
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    // Halfway the slab changes colour in place: the layer must notice.
    if (frame == 16) slabColour->Diffuse = 0xFF6495ED;
    const Image layered = Frame([&](render::GlRenderer& r) { scene(r, frame); });
    if (R().DrawsFromLayer() > 0) ++framesFromLayer;
    const Image drawn = reference(frame);
    R().ForgetLastFrame();  // the reference drew over its frame
    ASSERT_EQ(layered.rgba.size(), drawn.rgba.size());
    int differing = 0, largest = 0;
    for (std::size_t i = 0; i < drawn.rgba.size(); i += 4) {
      int d = 0;
      for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(layered.rgba[i + c] - drawn.rgba[i + c]));
      largest = std::max(largest, d);
      if (d > 2) ++differing;
    }
    // The same pixels; a driver whose framebuffers rasterise edges differently from its window
    // may shift a few edge pixels, never a surface.
    EXPECT_LE(differing, 20) << "largest difference " << largest;
  }
  // The software rasteriser these tests run on takes the slab from the layer once it settled
  // (it is redrawn at frame 16 and settles again).
  EXPECT_GE(framesFromLayer, 24 - 2 * SteadyLayer::kSteadyFrames);
}
