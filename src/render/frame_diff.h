// What a frame covers on screen and where it differs from the last one, worked out on the CPU
// from the two frame records alone: this is what lets a software rasteriser that keeps the last
// frame paint only the rectangles around what changed.
#pragma once

#include <vector>

#include "render/damage.h"
#include "render/frame_record.h"

namespace render {

// The window pixels a draw may cover: its mesh's bounding box projected, a pixel of margin for
// rounding, clipped to the view. All of the view if the box reaches behind the eye.
PixelRect Footprint(const DrawLook& look, const glm::mat4& viewProj, const PixelRect& view);

// The pixels of a 2D quad (GL rows from the bottom), a pixel of margin for rounding.
PixelRect QuadBox(const Vertex2D* quad, const FrameSize& size);

class FrameComparer {
 public:
  // Where `now` differs from `before`, both as recorded. False when they cannot be compared
  // (another size, other operations, another camera): then `damage` is the whole drawable.
  bool Compare(const FrameRecord& before, const FrameRecord& now, Damage& damage);

 private:
  void DiffScenes(const FrameRecord& before, const FrameOp& was, const FrameRecord& now,
                  const FrameOp& is, Damage& damage);
  static void Diff2D(const FrameRecord& before, const FrameOp& was, const FrameRecord& now,
                     const FrameOp& is, Damage& damage);

  std::vector<char> matched_;  // the previous frame's draws already paired
};

}  // namespace render
