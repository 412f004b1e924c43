// The scale a window opens at on a screen too small for the desktop's.
#include "app/desktop_scale.h"

#include <algorithm>
#include <cmath>

namespace app {

float ScaleThatFits(float scale, float width, float height, int usableWidth, int usableHeight) {
  if (usableWidth <= 0 || usableHeight <= 0 || !(width > 0) || !(height > 0)) return scale;
  const double fit = std::min(usableWidth / static_cast<double>(width),
                              usableHeight / static_cast<double>(height));
  // Quarters, as the desktop's own scale comes: down, so that the window fits.
  const double quarters = std::floor(fit * 4.0) / 4.0;
  return static_cast<float>(std::max(1.0, std::min(static_cast<double>(scale), quarters)));
}

}  // namespace app
