// The pixels a frame's views and 2D quads cover, worked out one way for everyone who needs them.
#include "render/frame_record.h"

#include <algorithm>
#include <cmath>

namespace render {

FrameSize FrameSize::Of(int drawableW, int drawableH, float windowW, float windowH) {
  FrameSize size;
  size.drawableW = drawableW;
  size.drawableH = drawableH;
  size.windowW = windowW > 0 ? windowW : static_cast<float>(drawableW);
  size.windowH = windowH > 0 ? windowH : static_cast<float>(drawableH);
  size.scale =
      size.windowW > 0 && drawableW > 0 ? static_cast<float>(drawableW) / size.windowW : 1.0f;
  return size;
}

PixelRect ViewPixels(const platform::TRectF& viewRect, const FrameSize& size) {
  const int x0 = static_cast<int>(std::lround(viewRect.Left * size.scale));
  const int y0 = static_cast<int>(std::lround(viewRect.Top * size.scale));
  const int x1 = static_cast<int>(std::lround(viewRect.Right * size.scale));
  const int y1 = static_cast<int>(std::lround(viewRect.Bottom * size.scale));
  // An inverted rectangle is an empty one where it starts, never a negative viewport.
  const int bottom = size.drawableH - y1;
  return {x0, bottom, x0 + std::max(0, x1 - x0), bottom + std::max(0, y1 - y0)};
}

PixelRect QuadPixels(const Vertex2D* first, std::size_t count, const FrameSize& size) {
  if (count == 0) return {};
  float left = first->x, right = left, top = first->y, bottom = top;
  for (std::size_t i = 1; i < count; ++i) {
    left = std::min(left, first[i].x);
    right = std::max(right, first[i].x);
    top = std::min(top, first[i].y);
    bottom = std::max(bottom, first[i].y);
  }
  // The canvas maps the window's units onto the drawable, each axis on its own.
  const float sx = static_cast<float>(size.drawableW) / size.windowW;
  const float sy = static_cast<float>(size.drawableH) / size.windowH;
  return {static_cast<int>(std::floor(left * sx)),
          size.drawableH - static_cast<int>(std::ceil(bottom * sy)),
          static_cast<int>(std::ceil(right * sx)),
          size.drawableH - static_cast<int>(std::floor(top * sy))};
}

}  // namespace render
