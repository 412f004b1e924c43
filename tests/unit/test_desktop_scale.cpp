// The desktop's scale fitted to the work area, and the window's conversion between points and
// pixels that it sets.
#include <gtest/gtest.h>

#include "app/desktop_scale.h"
#include "app/point_scale.h"

// The game's window is 345 x 540 points.
TEST(DesktopScale, NeverOpensTheWindowLargerThanTheWorkArea) {
  struct Case {
    const char* name;
    float scale;
    int usableWidth, usableHeight;
    float expected;
  };
  const Case cases[] = {
      {"scale 1 on a 1080-line screen", 1, 1920, 1080, 1},
      {"scale 2 fits 1080 lines exactly", 2, 1920, 1080, 2},
      {"scale 4 on 1080 lines: 2", 4, 1920, 1080, 2},
      {"scale 4 above a 30-pixel panel: a quarter less", 4, 1920, 1050, 1.75f},
      {"scale 2 on 1200 lines keeps its room", 2, 1920, 1200, 2},
      {"scale 1.5 on 1080 lines", 1.5f, 1920, 1080, 1.5f},
      {"scale 2 on a 1366 x 768 laptop", 2, 1366, 768, 1.25f},
      {"scale 4 on a portrait 1080 x 1920: the width decides", 4, 1080, 1920, 3},
      {"scale 2 on 800 x 600: no room for any", 2, 800, 600, 1},
      {"scale 1 on a screen smaller than the window stays 1", 1, 640, 480, 1},
      {"no work area known", 2, 0, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float scale = app::ScaleThatFits(c.scale, 345, 540, c.usableWidth, c.usableHeight);
    EXPECT_FLOAT_EQ(scale, c.expected);
    // The window's pixels, as it is opened with them, inside the work area once it has room.
    const app::PointScale points(scale);
    if (scale > 1 && c.usableWidth > 0) {
      EXPECT_LE(points.ToPixels(345.0f), c.usableWidth);
      EXPECT_LE(points.ToPixels(540.0f), c.usableHeight);
    }
  }
}

TEST(PointScale, ConvertsBothWays) {
  struct Case {
    float factor;
    float points;
    int pixels, pixelsAtLeast;
  };
  const Case cases[] = {
      {1, 345, 345, 345},       {2, 345, 690, 690},    {1.5f, 345, 518, 518},
      {1.5f, 172.3f, 258, 259}, {0.5f, 345, 345, 345},  // below 1: no scale
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factor);
    const app::PointScale scale(c.factor);
    EXPECT_EQ(scale.ToPixels(c.points), c.pixels);
    EXPECT_EQ(scale.ToPixelsAtLeast(c.points), c.pixelsAtLeast);
    // The pixels a minimum asks for hold at least its points.
    EXPECT_GE(scale.ToPoints(c.pixelsAtLeast), c.points - 1e-3f);
  }
}
