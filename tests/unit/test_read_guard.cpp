#include <gtest/gtest.h>

#include "render/read_guard.h"

namespace {

using render::PixelRect;
using render::ReadGuard;

// A frame at a size, the size the driver reports at its start, what it may read (asked before
// it is painted), and whether it was painted whole or in part.
struct Step {
  int w, h;
  bool paintedWhole;
  int driverW, driverH;
  PixelRect readable;
};

struct Case {
  const char* name;
  std::vector<Step> steps;
};

TEST(ReadGuard, ReadsOnlyAfterAWholeFrameAtASizeTheDriverConfirms) {
  const PixelRect all{0, 0, 345, 540};
  const Case cases[] = {
      {"first frame, then settled",
       {{345, 540, true, 345, 540, {}}, {345, 540, false, 345, 540, all}}},
      {"a new size waits for a whole frame at it",
       {{345, 540, true, 345, 540, {}},
        {345, 540, false, 345, 540, all},
        {800, 600, true, 800, 600, {}},
        {800, 600, false, 800, 600, {0, 0, 800, 600}}}},
      {"the driver still has the old size",
       {{345, 540, true, 345, 540, {}},
        {345, 540, false, 345, 540, all},
        {200, 100, true, 345, 540, {}},
        {200, 100, true, 345, 540, {}},
        {200, 100, true, 200, 100, {0, 0, 200, 100}}}},
      {"the driver already has a newer size",
       {{345, 540, true, 345, 540, {}}, {345, 540, false, 900, 540, {}}}},
      {"a frame painted in part at a new size does not settle it",
       {{345, 540, true, 345, 540, {}},
        {345, 540, false, 345, 540, all},
        {1, 1, false, 1, 1, {}},
        {1, 1, false, 1, 1, {}}}},
      // The driver keeps the old height: the frames must go on asking it, not read 345 x 600.
      {"a new height alone, which the driver never takes",
       {{345, 540, true, 345, 540, {}},
        {345, 540, false, 345, 540, all},
        {345, 600, true, 345, 540, {}},
        {345, 600, true, 345, 540, {}},
        {345, 600, true, 345, 540, {}}}},
      {"a new width alone, which the driver never takes",
       {{345, 540, true, 345, 540, {}},
        {345, 540, false, 345, 540, all},
        {400, 540, true, 345, 540, {}},
        {400, 540, true, 345, 540, {}}}},
      {"a size and back again: whole at the old size again first",
       {{345, 540, true, 345, 540, {}},
        {345, 540, false, 345, 540, all},
        {346, 540, true, 346, 540, {}},
        {345, 540, true, 345, 540, {}},
        {345, 540, false, 345, 540, all}}},
      {"an empty drawable never reads", {{0, 0, true, 0, 0, {}}, {0, 0, true, 0, 0, {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadGuard guard;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      SCOPED_TRACE(testing::Message() << "frame " << i);
      guard.BeginFrame(s.w, s.h);
      const PixelRect got = guard.Readable([&](int& w, int& h) {
        w = s.driverW;
        h = s.driverH;
        return true;
      });
      EXPECT_EQ(got, s.readable) << got.x0 << "," << got.y0 << "," << got.x1 << "," << got.y1;
      guard.FramePainted(s.paintedWhole);
    }
  }
}

// The driver is asked once after each change, not on every frame (a round trip to the window
// system); an expose or a map at the same size is a change.
TEST(ReadGuard, TheDriverIsAskedOnceAfterEachChange) {
  ReadGuard guard;
  int asked = 0;
  auto driver = [&](int& w, int& h) {
    ++asked;
    w = 345;
    h = 540;
    return true;
  };
  guard.BeginFrame(345, 540);
  EXPECT_TRUE(guard.Readable(driver).Empty());
  guard.FramePainted(true);
  for (int frame = 0; frame < 3; ++frame) {
    guard.BeginFrame(345, 540);
    EXPECT_EQ(guard.Readable(driver), (PixelRect{0, 0, 345, 540}));
    guard.FramePainted(false);
  }
  EXPECT_EQ(asked, 1);

  guard.WindowChanged();
  guard.BeginFrame(345, 540);
  EXPECT_FALSE(guard.MayRead());
  EXPECT_TRUE(guard.Readable(driver).Empty());
  guard.FramePainted(true);
  guard.BeginFrame(345, 540);
  EXPECT_EQ(guard.Readable(driver), (PixelRect{0, 0, 345, 540}));
  EXPECT_EQ(asked, 2);
}

// A driver that cannot tell leaves the events' size standing.
TEST(ReadGuard, WithoutTheDriversWordTheEventsSizeStands) {
  ReadGuard guard;
  auto silent = [](int&, int&) { return false; };
  guard.BeginFrame(345, 540);
  guard.FramePainted(true);
  guard.BeginFrame(345, 540);
  EXPECT_EQ(guard.Readable(silent), (PixelRect{0, 0, 345, 540}));
}

}  // namespace
