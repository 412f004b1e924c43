// An X11 desktop's scale, from GDK_SCALE and the resource database's Xft.dpi.
#include <gtest/gtest.h>

#include "app/linux/x11_desktop_scale.h"

// Each row pairs a resource text with a GDK_SCALE string, and nullptr stands for a source that is
// absent. The dpi rows expect dpi / 96, rounded to a quarter and held between 1 and 4: 120 gives
// 1.25, 100 gives 1.04 and so 1, 48 is raised to 1 and 100000 is cut to 4.
TEST(DesktopScale, FromResourcesAndGdkScale) {
  struct Case {
    const char* name;
    const char* resources;
    const char* gdkScale;
    float scale;
  };
  // GDK_SCALE overrides the dpi just where it is a whole number above zero. Otherwise the
  // resources still decide: "1.5" beside 192 dpi gives 2, and an empty string beside 144 dpi gives
  // 1.5.
  const Case cases[] = {
      {"no resources", nullptr, nullptr, 1},
      {"96 dpi", "Xft.dpi:\t96\n", nullptr, 1},
      {"192 dpi", "Xft.dpi:\t192\n", nullptr, 2},
      {"144 dpi (150 %)", "Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", nullptr, 1.5f},
      {"120 dpi (125 %)", "Xft.dpi: 120\n", nullptr, 1.25f},
      {"a near dpi rounds to a quarter", "Xft.dpi: 100\n", nullptr, 1},
      {"a wildcard entry", "Xft*dpi: 192\n", nullptr, 2},
      {"the last entry wins", "Xft.dpi: 96\nXft.dpi: 192\n", nullptr, 2},
      {"another program's dpi is not ours", "XTerm*dpi: 192\n", nullptr, 1},
      {"fewer than 96 dpi never shrinks", "Xft.dpi: 48\n", nullptr, 1},
      {"absurd dpi is capped", "Xft.dpi: 100000\n", nullptr, 4},
      {"a dpi past a double's range is the largest", "Xft.dpi: 1e999\n", nullptr, 4},
      {"an infinite dpi is the largest", "Xft.dpi: inf\n", nullptr, 4},
      {"not a number at all", "Xft.dpi: nan\n", nullptr, 1},
      {"not a number", "Xft.dpi: large\n", nullptr, 1},
      {"negative", "Xft.dpi: -192\n", nullptr, 1},
      {"GDK_SCALE wins", "Xft.dpi: 96\n", "2", 2},
      {"GDK_SCALE alone", nullptr, "3", 3},
      {"GDK_SCALE not whole is ignored", "Xft.dpi: 192\n", "1.5", 2},
      {"GDK_SCALE zero is ignored", nullptr, "0", 1},
      {"GDK_SCALE empty is ignored", "Xft.dpi: 144\n", "", 1.5f},
      {"GDK_SCALE capped", nullptr, "16", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FLOAT_EQ(app::DesktopScale(c.resources, c.gdkScale), c.scale);
  }
}
