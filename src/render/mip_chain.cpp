/*
 * Counts the levels of a mip chain and makes one level from the one above it, averaging each 2 x 2
 * block channel by channel.
 */
#include "render/mip_chain.h"

#include <algorithm>
#include <cstddef>

namespace render {

int MipLevelCount(int w, int h) {
  // For 5 x 3 the longer side shifts to 2, 1, then 0, giving 3 levels.
  int levels = 1;
  while ((std::max(w, h) >> levels) > 0) ++levels;
  return levels;
}

void HalveImage(const std::vector<std::uint8_t>& from, int w, int h, std::vector<std::uint8_t>& to,
                int& tw, int& th) {
  tw = w > 1 ? w / 2 : 1;
  th = h > 1 ? h / 2 : 1;
  to.resize(static_cast<std::size_t>(tw) * th * 4);
  for (int y = 0; y < th; ++y) {
    // The clamp only acts on a side of 1, where both reads hit the same row.
    const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
    for (int x = 0; x < tw; ++x) {
      const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
      for (int c = 0; c < 4; ++c) {
        const auto at = [&](int px, int py) {
          return static_cast<unsigned>(from[(static_cast<std::size_t>(py) * w + px) * 4 + c]);
        };
        // Adding 2 before dividing rounds to nearest: a sum of 7 gives 2, not 1.
        const unsigned sum = at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1);
        to[(static_cast<std::size_t>(y) * tw + x) * 4 + c] =
            static_cast<std::uint8_t>((sum + 2) / 4);
      }
    }
  }
}

}  // namespace render
