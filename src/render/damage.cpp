#include "render/damage.h"

#include <algorithm>

namespace render {

PixelRect PixelRect::Union(const PixelRect& r) const {
  if (Empty()) return r;
  if (r.Empty()) return *this;
  return {std::min(x0, r.x0), std::min(y0, r.y0), std::max(x1, r.x1), std::max(y1, r.y1)};
}

PixelRect PixelRect::Intersection(const PixelRect& r) const {
  const PixelRect i{std::max(x0, r.x0), std::max(y0, r.y0), std::min(x1, r.x1), std::min(y1, r.y1)};
  return i.Empty() ? PixelRect{} : i;
}

Damage::Damage() { rects_.reserve(kMaxRects + 1); }

void Damage::Add(const PixelRect& rect, const PixelRect& bounds) {
  PixelRect r = rect.Intersection(bounds);
  if (r.Empty()) return;
  // A rectangle that overlaps another is painted with it when that paints no more pixels than
  // painting both (their overlap would be painted twice).
  for (std::size_t i = 0; i < rects_.size();) {
    const PixelRect merged = rects_[i].Union(r);
    if (merged.Area() <= rects_[i].Area() + r.Area()) {
      r = merged;
      rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(i));
      i = 0;  // the grown rectangle may now reach others
    } else {
      ++i;
    }
  }
  rects_.push_back(r);
  if (static_cast<int>(rects_.size()) <= kMaxRects) return;
  // Too many: the two whose union grows least become one.
  std::size_t bestA = 0, bestB = 1;
  long long bestGrowth = -1;
  for (std::size_t a = 0; a < rects_.size(); ++a) {
    for (std::size_t b = a + 1; b < rects_.size(); ++b) {
      const long long growth =
          rects_[a].Union(rects_[b]).Area() - rects_[a].Area() - rects_[b].Area();
      if (bestGrowth < 0 || growth < bestGrowth) {
        bestGrowth = growth;
        bestA = a;
        bestB = b;
      }
    }
  }
  const PixelRect merged = rects_[bestA].Union(rects_[bestB]);
  rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(bestB));
  rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(bestA));
  Add(merged, bounds);
}

}  // namespace render
