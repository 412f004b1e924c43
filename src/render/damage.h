// render::Damage: the parts of the window a frame must paint again, as a few rectangles. A
// software rasteriser keeps the last frame in the window's back buffer, so a frame in which
// only the puck and a paddle moved repaints their old and new places and nothing else.
#pragma once

#include <vector>

namespace render {

// Pixels [x0, x1) x [y0, y1), GL rows counted from the bottom.
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x1 <= x0 || y1 <= y0; }
  int Width() const { return x1 - x0; }
  int Height() const { return y1 - y0; }
  long long Area() const { return Empty() ? 0 : static_cast<long long>(x1 - x0) * (y1 - y0); }
  bool Contains(const PixelRect& r) const {
    return r.x0 >= x0 && r.y0 >= y0 && r.x1 <= x1 && r.y1 <= y1;
  }
  PixelRect Union(const PixelRect& r) const;
  PixelRect Intersection(const PixelRect& r) const;
  bool operator==(const PixelRect&) const = default;
};

class Damage {
 public:
  // Beyond this many rectangles the two whose union grows least are merged: each rectangle
  // costs a pass over the frame's draw calls.
  static constexpr int kMaxRects = 4;

  Damage();
  void Clear() { rects_.clear(); }
  // Adds r clipped to bounds.
  void Add(const PixelRect& r, const PixelRect& bounds);
  bool Empty() const { return rects_.empty(); }
  const std::vector<PixelRect>& Rects() const { return rects_; }

 private:
  std::vector<PixelRect> rects_;
};

}  // namespace render
