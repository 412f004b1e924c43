/*
 * Compares each frame's draws with the previous frame's to find those that have stopped changing,
 * and plans which of them a cached layer supplies. Plan first updates the steady counts, then
 * marks the opaque draws that have stayed long enough, and finally compares them with the layer's
 * list to choose between None, Reuse and Redraw. Counts and layer contents are kept apart, so
 * Forget drops the layer without restarting the counts.
 */
#include "render/steady_layer.h"

#include <algorithm>

namespace render {

bool SceneDraw::SameAs(const SceneDraw& o) const {
  return mesh == o.mesh && meshStamp == o.meshStamp && model == o.model &&
         material == o.material && emissive == o.emissive && ambient == o.ambient &&
         diffuse == o.diffuse && specular == o.specular && shininess == o.shininess &&
         texture == o.texture && textureStamp == o.textureStamp && lineColor == o.lineColor &&
         opacity == o.opacity && lines == o.lines && opaque == o.opaque;
}

bool LayerFrame::operator==(const LayerFrame& o) const {
  const platform::SceneSetup& a = setup;
  const platform::SceneSetup& b = o.setup;
  return x == o.x && y == o.y && width == o.width && height == o.height &&
         a.clearColor == b.clearColor && a.view == b.view && a.projection == b.projection &&
         a.eye == b.eye && a.hasLight == b.hasLight && a.lightDirection == b.lightDirection &&
         a.lightColor == b.lightColor;
}

SteadyLayer::SteadyLayer() {
  previous_.reserve(64);
  layer_.reserve(64);
  matched_.reserve(64);
  heldMatched_.reserve(64);
}

SteadyLayer::Use SteadyLayer::Plan(const LayerFrame& frame, std::span<SceneDraw> draws) {
  // A different camera, light or view rectangle changes every pixel: start counting again.
  const bool sameFrame = frame == layerFrame_;
  if (!sameFrame) previous_.clear();

  matched_.assign(previous_.size(), false);
  for (SceneDraw& draw : draws) {
    draw.steadyFrames = 0;
    draw.fromLayer = false;
    for (std::size_t i = 0; i < previous_.size(); ++i) {
      // Each earlier draw is claimed once, so repeated draws of one mesh pair up in order. A
      // changed draw still claims its partner and keeps a count of 0.
      if (matched_[i] || previous_[i].mesh != draw.mesh || previous_[i].lines != draw.lines)
        continue;
      matched_[i] = true;
      if (previous_[i].SameAs(draw)) draw.steadyFrames = previous_[i].steadyFrames + 1;
      break;
    }
  }
  previous_.assign(draws.begin(), draws.end());
  layerFrame_ = frame;

  // The layer holds the opaque draws that have stayed; anything drawn with blending must stay
  // in its place in the order, so it is always drawn on top.
  bool sameLayer = valid_ && sameFrame;
  std::size_t held = 0;
  for (SceneDraw& draw : draws) {
    // A draw first seen in frame 1 and unchanged since has a count of 8 in frame 9, when it joins.
    if (!draw.opaque || draw.steadyFrames < kSteadyFrames) continue;
    draw.fromLayer = true;
    sameLayer = sameLayer && held < layer_.size() && layer_[held].SameAs(draw);
    ++held;
  }
  if (held == 0) {
    Forget();
    return Use::None;
  }
  // The size check catches draws missing from the end: held A, B against a layer of A, B, C
  // matches twice, but 2 is not 3.
  if (sameLayer && held == layer_.size()) return Use::Reuse;
  // Only where draws joined or left do the layer's pixels change, unless it is new.
  redrawWhole_ = !(valid_ && sameFrame);
  redrawArea_ = {};
  if (!redrawWhole_) {
    heldMatched_.assign(layer_.size(), false);
    for (const SceneDraw& draw : draws) {
      if (!draw.fromLayer) continue;
      bool found = false;
      for (std::size_t i = 0; i < layer_.size() && !found; ++i) {
        if (heldMatched_[i] || !layer_[i].SameAs(draw)) continue;
        heldMatched_[i] = found = true;
      }
      if (!found) redrawArea_ = redrawArea_.Union(draw.footprint);
    }
    // Draws that left add their old footprint, since their pixels are still in the layer.
    for (std::size_t i = 0; i < layer_.size(); ++i)
      if (!heldMatched_[i]) redrawArea_ = redrawArea_.Union(layer_[i].footprint);
  }
  layer_.clear();
  for (const SceneDraw& draw : draws)
    if (draw.fromLayer) layer_.push_back(draw);
  // Set before anything is drawn, so a failed redraw must be followed by Forget.
  valid_ = true;
  return Use::Redraw;
}

void SteadyLayer::Forget() {
  valid_ = false;
  redrawWhole_ = true;
  layer_.clear();
}

}  // namespace render
