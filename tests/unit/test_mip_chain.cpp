// The mip levels made on the CPU: each level is the box-filtered half of the one above, and the
// chain has exactly the levels the texture's storage is made with (a missing or extra level
// leaves the texture incomplete, and it samples black).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "render/mip_chain.h"

namespace {

TEST(MipChain, EachLevelIsTheRoundedMeanOfFourTexels) {
  // A 2 x 2 image whose four texels differ in every channel; one output texel.
  const std::vector<std::uint8_t> image = {0, 10, 255, 1, 1,   20, 255, 2,
                                           2, 30, 0,   3, 255, 41, 0,   4};
  std::vector<std::uint8_t> half;
  int w = 0, h = 0;
  render::HalveImage(image, 2, 2, half, w, h);
  ASSERT_EQ(w, 1);
  ASSERT_EQ(h, 1);
  // (0+1+2+255)/4 = 64.5 -> 65 (nearest, halves up); (10+20+30+41)/4 = 25.25 -> 25;
  // 510/4 = 127.5 -> 128; 10/4 = 2.5 -> 3.
  EXPECT_EQ(half, (std::vector<std::uint8_t>{65, 25, 128, 3}));
}

TEST(MipChain, TheChainEndsAtOneTexelWithTheStoragesLevelCount) {
  struct Case {
    int w, h, levels;
  };
  const Case cases[] = {{1, 1, 1}, {2, 2, 2}, {256, 256, 9}, {300, 7, 9}, {1, 5, 3}, {7, 1, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    EXPECT_EQ(render::MipLevelCount(c.w, c.h), c.levels);
    const std::vector<std::uint8_t> image(static_cast<std::size_t>(c.w) * c.h * 4, 200);
    int calls = 0, lastW = c.w, lastH = c.h;
    render::ForEachMipLevel(image, c.w, c.h,
                            [&](int index, int w, int h, const std::vector<std::uint8_t>& pixels) {
                              ++calls;
                              EXPECT_EQ(index, calls);
                              EXPECT_EQ(w, lastW > 1 ? lastW / 2 : 1);
                              EXPECT_EQ(h, lastH > 1 ? lastH / 2 : 1);
                              ASSERT_EQ(pixels.size(), static_cast<std::size_t>(w) * h * 4);
                              // A flat image stays flat all the way down.
                              for (std::uint8_t v : pixels) ASSERT_EQ(v, 200);
                              lastW = w;
                              lastH = h;
                            });
    EXPECT_EQ(calls + 1, render::MipLevelCount(c.w, c.h));
    EXPECT_EQ(lastW, 1);
    EXPECT_EQ(lastH, 1);
  }
}

}  // namespace
