// render::FrameRecord: a frame as plain data, recorded as it is issued (frame_recorder.h) and
// painted at its end: its size, its operations in order (a 2D run or a scene), each scene's draws
// with everything that decides their pixels and the pixels they may cover, and the 2D vertices.
// Two records can be compared without a GPU (frame_diff.h); the painter reads one as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "core/mesh.h"
#include "platform/context.h"
#include "platform/material.h"
#include "render/damage.h"

namespace render {

// A frame's size: the drawable's pixels, the window units the 2D and the views are given in, and
// the pixels per unit.
struct FrameSize {
  int drawableW = 0, drawableH = 0;
  float windowW = 1, windowH = 1;
  float scale = 1;
  // Units are pixels where the window's size is not known.
  static FrameSize Of(int drawableW, int drawableH, float windowW, float windowH);
  PixelRect Whole() const { return {0, 0, drawableW, drawableH}; }
  bool operator==(const FrameSize&) const = default;
};

// Everything that decides a draw's pixels. Compared as a whole, so a field added here takes part
// in the frame comparison without anyone having to remember it.
struct DrawLook {
  const core::Mesh* mesh = nullptr;
  std::uint64_t meshStamp = 0;
  glm::mat4 model{1};
  const platform::TLightMaterialSource* material = nullptr;
  platform::TAlphaColor emissive = 0, ambient = 0, diffuse = 0, specular = 0;
  int shininess = 0;
  const core::TBitmap* texture = nullptr;
  std::uint64_t textureStamp = 0;
  platform::TAlphaColor lineColor = 0;
  float opacity = 1;
  bool lines = false;
  bool operator==(const DrawLook&) const = default;
};

// One mesh or line draw of a scene, and what the frame works out about it.
struct SceneDraw {
  DrawLook look;
  bool translucent = false;  // blended over what lies behind: drawn last, farthest first
  float distance2 = 0;       // from the eye, for that order
  PixelRect footprint;       // the window pixels it may cover; nothing of it is drawn outside
};

// Everything about a scene as a whole that its pixels depend on, compared as a whole too.
struct SceneView {
  platform::SceneSetup setup;
  PixelRect pixels;  // the view's pixels in the window (ViewPixels)
  bool operator==(const SceneView&) const = default;
};

// One corner of a 2D quad; the fragment shader works out the shape's coverage from it.
struct Vertex2D {
  float x, y;            // window units
  float localX, localY;  // from the shape's centre, window units
  float halfW, halfH, radius, thickness;
  float r, g, b, a;  // premultiplied
  float u, v;
  float kind;  // Shape2D
};
enum Shape2D { kFillRect = 0, kStrokeRect = 1, kEllipse = 2, kGlyph = 3 };

// A view rectangle in window units as pixels of the drawable, GL rows counted from the bottom.
PixelRect ViewPixels(const platform::TRectF& viewRect, const FrameSize& size);
// The pixels `count` 2D vertices from `first` reach into (GL rows from the bottom), unclipped:
// their quads' anti-aliased edges stay inside.
PixelRect QuadPixels(const Vertex2D* first, std::size_t count, const FrameSize& size);

// A 2D run or a scene, in the order they were issued.
struct FrameOp {
  bool scene = false;
  std::size_t begin = 0, end = 0;  // into the draws, or vertices of the batch
  SceneView view;                  // a scene's camera and pixels
};

struct FrameRecord {
  std::vector<FrameOp> ops;
  std::vector<SceneDraw> draws;
  std::vector<Vertex2D> batch;
  FrameSize size;

  // Steady frames allocate nothing: the lists keep their room from frame to frame.
  void Begin(const FrameSize& frameSize) {
    ops.clear();
    draws.clear();
    batch.clear();
    size = frameSize;
  }
  void Reserve() {
    ops.reserve(16);
    draws.reserve(64);
    batch.reserve(4096);
  }
};

}  // namespace render
