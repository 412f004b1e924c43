// Which video drivers the window tries, in what order, and what a missing title bar makes the
// game say.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/video_driver.h"
#include "app/wayland_title_bar.h"

// Each row pairs an environment with the drivers expected, in the order they are to be tried.
TEST(VideoDriver, WaylandFirstWhereItIsOffered) {
  using Drivers = std::vector<std::string>;
  struct Case {
    const char* name;
    app::VideoRequest environment;  // SDL_VIDEODRIVER, DISPLAY, WAYLAND_DISPLAY
    // The answer the callback gives if asked. In the row where the player names Wayland it is
    // true, yet the list stays empty, because a named driver settles the matter first.
    bool titleBarMissing;
    // Empty means the choice is left to SDL.
    Drivers drivers;
    bool asked;  // whether the title bar was looked into
  };
  const Case cases[] = {
      {"X11 only: SDL's choice", {"", ":0", ""}, false, {}, false},
      {"nothing set: SDL's choice", {"", "", ""}, false, {}, false},
      {"both: Wayland, then X11", {"", ":0", "wayland-0"}, false, {"wayland", "x11"}, true},
      {"Wayland only", {"", "", "wayland-0"}, false, {"wayland"}, true},
      {"the player's driver wins", {"x11", ":0", "wayland-0"}, false, {}, false},
      {"the player's Wayland too", {"wayland", ":0", "wayland-0"}, true, {}, false},
      {"no title bar: X11 first", {"", ":0", "wayland-0"}, true, {"x11", "wayland"}, true},
      {"no title bar, no X11", {"", "", "wayland-0"}, true, {"wayland"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool asked = false;
    // The callback notes that it ran, so a row can also check that the title bar is looked into
    // only when the answer could matter.
    const app::VideoPlan plan = app::PlanVideo(c.environment, [&] {
      asked = true;
      return c.titleBarMissing;
    });
    EXPECT_EQ(plan.drivers, c.drivers);
    EXPECT_EQ(asked, c.asked);
  }
}

// The notice depends on the driver that finally opened, not on the first one planned.
TEST(VideoDriver, AMissingTitleBarIsSaidWhereverTheWindowOpens) {
  const app::VideoPlan fine = app::PlanVideo({"", ":0", "wayland-0"}, [] { return false; });
  EXPECT_EQ(fine.NoticeFor("wayland"), "");
  EXPECT_EQ(fine.NoticeFor("x11"), "");

  const app::VideoPlan bare = app::PlanVideo({"", ":0", "wayland-0"}, [] { return true; });
  EXPECT_NE(bare.NoticeFor("x11").find("plays through X11"), std::string::npos);
  EXPECT_NE(bare.NoticeFor("wayland").find("has no title bar"), std::string::npos);
  for (const char* driver : {"x11", "wayland"}) {
    const std::string notice = bare.NoticeFor(driver);
    EXPECT_NE(notice.find("libdecor-0-plugin-1-cairo"), std::string::npos) << notice;
    // One sentence.
    EXPECT_EQ(notice.find('\n'), std::string::npos);
    EXPECT_EQ(notice.back(), '.');
  }
}

// libdecor loads every shared object of its folder; anything else there does not count.
TEST(VideoDriver, DecorationPluginFolder) {
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time out of each other's folder.
  const fs::path root = fs::temp_directory_path() / ("rinkado-plugins-" + std::to_string(getpid()));
  struct Case {
    const char* name;
    std::vector<std::string> files;  // a trailing '/' makes a folder
    bool found;
  };
  const Case cases[] = {
      {"missing folder", {}, false},
      {"empty folder", {"./"}, false},
      {"a plugin", {"libdecor-cairo.so"}, true},
      {"other files only", {"README", "libdecor-cairo.so.txt"}, false},
      {"a folder named like a plugin", {"fake.so/"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from no folder keeps one row's files out of the next, and leaves the row without
    // files with a folder that does not exist.
    fs::remove_all(root);
    for (const std::string& file : c.files) {
      if (file.back() == '/') {
        // "./" creates just the root, giving the empty folder; "fake.so/" creates a subfolder as
        // well.
        fs::create_directories(root / file);
      } else {
        // An ofstream creates no folders, so the root has to exist first.
        fs::create_directories(root);
        // The temporary stream closes at the end of this statement, so the file is written before
        // the check. Its single letter is no loadable library: a plugin is recognised without
        // being loaded.
        std::ofstream(root / file) << "x";
      }
    }
    EXPECT_EQ(app::DecorationPluginIn(root.string()), c.found);
  }
  fs::remove_all(root);
}
