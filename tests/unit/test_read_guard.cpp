#include <gtest/gtest.h>

#include "render/read_guard.h"

namespace {

using render::PixelRect;
using render::ReadGuard;

// A frame at a size, painted whole or in part, followed by the size the driver reports at the
// next frame's start and what that frame may read.
struct Step {
  int w, h;
  bool paintedWhole;
  int driverW, driverH;
  PixelRect readable;  // asked before this frame is painted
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
      const PixelRect got = guard.Readable(s.driverW, s.driverH);
      EXPECT_EQ(got, s.readable) << got.x0 << "," << got.y0 << "," << got.x1 << "," << got.y1;
      guard.FramePainted(s.paintedWhole);
    }
  }
}

TEST(ReadGuard, AWindowEventStopsReadsUntilTheNextWholeFrame) {
  ReadGuard guard;
  guard.BeginFrame(345, 540);
  guard.FramePainted(true);
  guard.BeginFrame(345, 540);
  ASSERT_FALSE(guard.Readable(345, 540).Empty());
  guard.FramePainted(false);

  EXPECT_TRUE(guard.Confirmed());  // the driver need not be asked again...
  guard.WindowChanged();           // ...until an expose or a map at the same size
  EXPECT_FALSE(guard.Confirmed());
  guard.BeginFrame(345, 540);
  EXPECT_FALSE(guard.MayRead());
  EXPECT_TRUE(guard.Readable(345, 540).Empty());
  guard.FramePainted(true);
  guard.BeginFrame(345, 540);
  EXPECT_EQ(guard.Readable(345, 540), (PixelRect{0, 0, 345, 540}));
}

}  // namespace
