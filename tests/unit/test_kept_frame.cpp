// The check that a window's back buffer still holds the last frame, on a window simulated on the
// CPU: a few buffers, each holding only the first pixel, handed out in a given order.
#include <gtest/gtest.h>

#include <vector>

#include "render/kept_frame.h"

namespace {

// Runs frames on buffers picked in turn from `order` (indices into three buffers); returns for
// each frame whether the probe let it paint in part.
std::vector<bool> RunFrames(render::KeptFrameProbe& probe, const std::vector<int>& order,
                            int frames) {
  std::uint32_t buffers[3] = {0xFF000000u, 0xFF000000u, 0xFF000000u};  // opaque black
  std::vector<bool> kept;
  for (int f = 0; f < frames; ++f) {
    std::uint32_t& buffer = buffers[order[static_cast<std::size_t>(f) % order.size()]];
    kept.push_back(probe.Check(buffer));
    const std::uint32_t painted = 0xFF203040u + static_cast<std::uint32_t>(f % 3);  // the frame
    buffer = probe.Mark(painted);
    EXPECT_EQ(buffer & ~(0x7u << 16), painted & ~(0x7u << 16))
        << "the mark touches only blue's low bits";
  }
  return kept;
}

int Count(const std::vector<bool>& v, std::size_t from = 0) {
  int n = 0;
  for (std::size_t i = from; i < v.size(); ++i) n += v[i];
  return n;
}

TEST(KeptFrame, OnlyTheLastFramesBufferIsPaintedInPart) {
  struct Case {
    const char* name;
    std::vector<int> order;  // buffers handed out, in turn
    bool trusted;            // after 90 frames
  };
  const Case cases[] = {
      {"one buffer kept", {0}, true},
      {"two in turn", {0, 1}, false},
      {"three in turn", {0, 1, 2}, false},
      {"two, then three", {0, 1, 0, 1, 2, 0, 1, 2}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    render::KeptFrameProbe probe;
    const std::vector<bool> kept = RunFrames(probe, c.order, 90);
    EXPECT_EQ(probe.Trusted(), c.trusted);
    if (c.trusted) {
      // Whole until the evidence is in, in part after it.
      EXPECT_EQ(Count(kept), 90 - render::KeptFrameProbe::kEvidence);
    } else {
      EXPECT_EQ(Count(kept), 0);
    }
  }
}

// A window trusted for a while that starts handing out older buffers is found out at once, and
// for good; one that was drawn into by someone else earns trust again.
TEST(KeptFrame, AnOlderBufferIsFoundOutAndForgettingStartsAgain) {
  render::KeptFrameProbe probe;
  std::uint32_t a = 0xFF000000u, b = 0xFF000000u;
  for (int f = 0; f < 40; ++f) {
    probe.Check(a);
    a = probe.Mark(0xFF102030u);
  }
  ASSERT_TRUE(probe.Trusted());
  probe.Forget();
  EXPECT_FALSE(probe.Trusted());
  EXPECT_FALSE(probe.Check(a));  // nothing known after someone else drew
  a = probe.Mark(0xFF102030u);
  EXPECT_FALSE(probe.Distrusted());

  for (int f = 0; f < 40; ++f) {
    probe.Check(a);
    a = probe.Mark(0xFF102030u);
  }
  ASSERT_TRUE(probe.Trusted());
  b = a;  // a second buffer with last frame's picture, then one frame on in the first
  probe.Check(a);
  a = probe.Mark(0xFF102030u);
  EXPECT_FALSE(probe.Check(b));  // two frames old
  EXPECT_TRUE(probe.Distrusted());
  b = probe.Mark(0xFF102030u);
  EXPECT_FALSE(probe.Check(b));  // for good
}

}  // namespace
