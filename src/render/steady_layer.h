// render::SteadyLayer: decides which of a scene's draws come from a cached picture. In play the
// table, its cushions and the camera stay put while the puck and paddles move; a software
// rasteriser would shade the whole table again every frame. Draws that have been the same for a
// few frames are drawn once into a layer (colour and depth), and each frame starts from a copy of
// it; only the rest is drawn on top. The depth copy lets moving objects pass behind steady ones.
// Pure bookkeeping, no GL: the renderer draws what the plan says.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "platform/context.h"
#include "platform/material.h"
#include "platform/mesh.h"
#include "render/damage.h"

namespace render {

// One mesh or line draw of a scene, with everything that decides its pixels.
struct SceneDraw {
  const platform::Mesh* mesh = nullptr;
  std::uint64_t meshStamp = 0;
  glm::mat4 model{1};
  const platform::TLightMaterialSource* material = nullptr;
  platform::TAlphaColor emissive = 0, ambient = 0, diffuse = 0, specular = 0;
  int shininess = 0;
  const platform::TBitmap* texture = nullptr;
  std::uint64_t textureStamp = 0;
  platform::TAlphaColor lineColor = 0;
  float opacity = 1;
  bool lines = false;
  // Set by the renderer: the draw covers what lies behind it (no blending needed), so drawing it
  // before or after other opaque draws gives the same picture under the depth test.
  bool opaque = false;
  bool translucent = false;  // blended over what lies behind: drawn last, farthest first
  float distance2 = 0;       // from the eye, for that order
  PixelRect footprint;       // the window pixels it may cover

  // Bookkeeping of the plan.
  int steadyFrames = 0;    // consecutive earlier frames with this very draw
  bool fromLayer = false;  // this frame takes it from the layer

  // Same pixels: same mesh contents, placement, material and colour.
  bool SameAs(const SceneDraw& other) const;
};

// Everything about the scene as a whole that the layer's pixels depend on.
struct LayerFrame {
  platform::SceneSetup setup;
  int x = 0, y = 0, width = 0, height = 0;  // the view's pixels in the window, GL rows
  bool operator==(const LayerFrame& other) const;
};

class SteadyLayer {
 public:
  // Frames a draw must stay the same before it joins the layer: a paddle at rest for a moment
  // should not make the layer be redrawn at every pause.
  static constexpr int kSteadyFrames = 8;

  enum class Use {
    None,    // draw everything as usual
    Reuse,   // copy the layer, then draw the draws not marked fromLayer
    Redraw,  // draw the fromLayer draws into the layer first, then as Reuse
  };

  SteadyLayer();

  // Plans this frame: counts how long each draw has stayed the same (matching draws of the same
  // mesh in the previous frame), marks the draws the layer holds and says what to do.
  Use Plan(const LayerFrame& frame, std::span<SceneDraw> draws);
  // After a Redraw: whether the whole layer is to be drawn again, or only RedrawArea() (window
  // pixels), where draws joined or left it; elsewhere its pixels are still right.
  bool RedrawWhole() const { return redrawWhole_; }
  const PixelRect& RedrawArea() const { return redrawArea_; }
  // The layer's pixels are lost (resized, released, failed): the next plan redraws it.
  void Forget();

 private:
  std::vector<SceneDraw> previous_;
  std::vector<SceneDraw> layer_;  // the draws the layer's pixels hold, in order
  std::vector<bool> matched_, heldMatched_;
  LayerFrame layerFrame_;
  bool valid_ = false;
  bool redrawWhole_ = true;
  PixelRect redrawArea_;
};

}  // namespace render
