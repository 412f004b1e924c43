// The mip levels of an RGBA8 image, made on the CPU: a software GL compiles a blit program for
// glGenerateMipmap, which costs the first frame about a tenth of a second.
#pragma once

#include <cstdint>
#include <vector>

namespace render {

// Halves an RGBA8 image with a 2 x 2 box filter, rounding to nearest. An odd side leaves out its
// last row or column; a side of 1 is read twice and stays 1.
void HalveImage(const std::vector<std::uint8_t>& from, int w, int h, std::vector<std::uint8_t>& to,
                int& tw, int& th);

// Levels of a full chain for a w x h image, the image itself included (1 x 1 has one).
int MipLevelCount(int w, int h);

// Calls level(index, w, h, pixels) for each level below the image, from 1 down to 1 x 1.
template <typename Level>
void ForEachMipLevel(const std::vector<std::uint8_t>& image, int w, int h, Level&& level) {
  std::vector<std::uint8_t> current, next;
  for (int index = 1; w > 1 || h > 1; ++index) {
    int nw = 0, nh = 0;
    // The first halving reads the image itself rather than a copy of it.
    HalveImage(index == 1 ? image : current, w, h, next, nw, nh);
    level(index, nw, nh, next);
    current.swap(next);
    w = nw;
    h = nh;
  }
}

}  // namespace render
