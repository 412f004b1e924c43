// app::PointScale: the one conversion between the game's window units ("points", what the form
// lays out, hit-tests and keeps its rules in) and the window system's pixels. SDL converts by
// itself on Wayland (its window units are points there), so the factor is 1 except where the
// game scales the window itself: X11 on a desktop that asks for a scale (desktop_scale.h).
#pragma once

#include <cmath>

namespace app {

class PointScale {
 public:
  PointScale() = default;
  // Factors below 1 or not finite mean "no scale": the game is never drawn smaller than designed.
  explicit PointScale(float pixelsPerPoint)
      : factor_(std::isfinite(pixelsPerPoint) && pixelsPerPoint > 1 ? pixelsPerPoint : 1) {}

  float PixelsPerPoint() const { return factor_; }
  float ToPoints(float pixels) const { return pixels / factor_; }
  float ToPoints(int pixels) const { return static_cast<float>(pixels) / factor_; }
  // Nearest pixel: a size asked for.
  int ToPixels(float points) const { return static_cast<int>(std::lround(points * factor_)); }
  // Whole pixels that hold at least `points`: a minimum that must not cut anything off.
  int ToPixelsAtLeast(float points) const {
    // The small allowance keeps a product like 172.5 * 2 from rounding up past its value.
    return static_cast<int>(std::ceil(points * factor_ - 1e-3f));
  }

 private:
  float factor_ = 1;
};

}  // namespace app
