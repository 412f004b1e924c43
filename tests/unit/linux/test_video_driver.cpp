// Which video drivers the window tries, in what order, what the compositor's answer and a missing
// title bar make the game say, and how libdecor's plugins are found.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/linux/wayland_title_bar.h"
#include "app/video_driver.h"

namespace {

using Reply = app::WaylandOffer::Reply;

app::WaylandOffer Offer(Reply reply, bool titleBarMissing = false) {
  app::WaylandOffer offer;
  offer.reply = reply;
  offer.titleBarMissing = titleBarMissing;
  return offer;
}

TEST(VideoDriver, WaylandFirstWhereAnAnsweringCompositorIsOffered) {
  using Drivers = std::vector<std::string>;
  const app::WaylandOffer fine = Offer(Reply::kCompositor);
  const app::WaylandOffer bare = Offer(Reply::kCompositor, true);
  const app::WaylandOffer silent = Offer(Reply::kSilent);
  const app::WaylandOffer nobody = Offer(Reply::kNobody);
  struct Case {
    const char* name;
    app::VideoRequest environment;  // SDL_VIDEODRIVER, DISPLAY, WAYLAND_DISPLAY
    app::WaylandOffer offer;
    Drivers drivers;
    bool asked;  // whether the compositor was asked
    bool nothingToTry;
    bool waylandSilent;
  };
  const Case cases[] = {
      {"X11 only: X11 alone", {"", ":0", ""}, fine, {"x11"}, false, false, false},
      {"nothing set: SDL's choice", {"", "", ""}, fine, {}, false, false, false},
      {"both: Wayland, then X11",
       {"", ":0", "wayland-0"},
       fine,
       {"wayland", "x11"},
       true,
       false,
       false},
      {"Wayland only", {"", "", "wayland-0"}, fine, {"wayland"}, true, false, false},
      {"the player's X11 wins", {"x11", ":0", "wayland-0"}, silent, {}, false, false, false},
      {"the player's Wayland, answering",
       {"wayland", ":0", "wayland-0"},
       bare,
       {},
       true,
       false,
       false},
      {"no title bar: X11 first",
       {"", ":0", "wayland-0"},
       bare,
       {"x11", "wayland"},
       true,
       false,
       false},
      {"no title bar, no X11", {"", "", "wayland-0"}, bare, {"wayland"}, true, false, false},
      // SDL's own start crashes or hangs on these: it is never given the compositor.
      {"silent compositor: X11 alone", {"", ":0", "w"}, silent, {"x11"}, true, false, true},
      {"silent compositor, no X11", {"", "", "w"}, silent, {}, true, true, true},
      {"no socket: X11 alone", {"", ":0", "w"}, nobody, {"x11"}, true, false, false},
      {"no socket, no X11", {"", "", "w"}, nobody, {}, true, true, false},
      {"the player's Wayland, silent", {"Wayland", ":0", "w"}, silent, {}, true, true, true},
      {"the player's list, Wayland struck off",
       {"wayland,x11,WAYLAND", ":0", "w"},
       silent,
       {"x11"},
       true,
       false,
       true},
      {"the player's Wayland, no WAYLAND_DISPLAY",
       {"wayland", "", ""},
       silent,
       {},
       true,
       true,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool asked = false;
    const app::VideoPlan plan = app::PlanVideo(c.environment, [&] {
      asked = true;
      return c.offer;
    });
    EXPECT_EQ(plan.drivers, c.drivers);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(plan.nothingToTry, c.nothingToTry);
    EXPECT_EQ(plan.waylandSilent, c.waylandSilent);
  }
}

TEST(VideoDriver, AMissingTitleBarIsSaidWhereverTheWindowOpens) {
  const app::VideoPlan fine =
      app::PlanVideo({"", ":0", "wayland-0"}, [] { return Offer(Reply::kCompositor); });
  EXPECT_EQ(fine.NoticeFor("wayland"), "");
  EXPECT_EQ(fine.NoticeFor("x11"), "");

  const app::VideoPlan bare =
      app::PlanVideo({"", ":0", "wayland-0"}, [] { return Offer(Reply::kCompositor, true); });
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

// A folder that is there but cannot be read holds plugins nobody can load: the notice says so
// and does not send the player to install what may well be installed.
TEST(VideoDriver, AnUnreadablePluginFolderIsNotAPluginToInstall) {
  app::WaylandOffer offer = Offer(Reply::kCompositor, true);
  offer.pluginFolder = "/opt/plugins";
  offer.pluginsUnreadable = "Permission denied";
  const app::VideoPlan plan = app::PlanVideo({"", ":0", "wayland-0"}, [&] { return offer; });
  EXPECT_EQ(plan.drivers, (std::vector<std::string>{"x11", "wayland"}));
  EXPECT_EQ(plan.NoticeFor("x11"),
            "libdecor's plugin folder /opt/plugins cannot be read (Permission denied), so a "
            "Wayland window would have no title bar here and the game plays through X11 instead.");
  EXPECT_EQ(plan.NoticeFor("wayland"),
            "libdecor's plugin folder /opt/plugins cannot be read (Permission denied), so the "
            "window has no title bar.");
}

TEST(VideoDriver, ASilentCompositorIsSaidWhenTheGamePlaysOnX11) {
  const app::VideoPlan silent =
      app::PlanVideo({"", ":0", "/tmp/.X11-unix/X0"}, [] { return Offer(Reply::kSilent); });
  EXPECT_EQ(silent.NoticeFor("x11"),
            "The Wayland display /tmp/.X11-unix/X0 does not answer as a compositor, so the game "
            "plays through X11.");
  // Nothing listening there is an unset desktop's usual state, not worth a word.
  const app::VideoPlan nobody =
      app::PlanVideo({"", ":0", "wayland-9"}, [] { return Offer(Reply::kNobody); });
  EXPECT_EQ(nobody.NoticeFor("x11"), "");
}

// --- What the compositor's answer says of the title bar ---------------------------------------

TEST(WaylandOffer, OnlyAnAnsweringCompositorGetsAVerdictOnItsTitleBar) {
  using Probe = app::WaylandProbe;
  struct Case {
    const char* name;
    Probe probe;  // reply, wl_compositor, decoration manager
    bool pluginFound;
    Reply reply;
    bool pluginsAsked;
    bool titleBarMissing;
  };
  const Case cases[] = {
      {"never answered, no plugin",
       {Probe::Reply::kNoAnswer, false, false},
       false,
       Reply::kSilent,
       false,
       false},
      {"nothing there, no plugin",
       {Probe::Reply::kNobody, false, false},
       false,
       Reply::kNobody,
       false,
       false},
      {"a connection handed over",
       {Probe::Reply::kNotAsked, false, false},
       false,
       Reply::kCompositor,
       false,
       false},
      {"answered without wl_compositor",
       {Probe::Reply::kAnswered, false, false},
       false,
       Reply::kSilent,
       false,
       false},
      {"draws its own title bars",
       {Probe::Reply::kAnswered, true, true},
       false,
       Reply::kCompositor,
       false,
       false},
      {"draws none, a plugin does",
       {Probe::Reply::kAnswered, true, false},
       true,
       Reply::kCompositor,
       true,
       false},
      {"draws none, no plugin",
       {Probe::Reply::kAnswered, true, false},
       false,
       Reply::kCompositor,
       true,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool asked = false;
    const app::WaylandOffer offer = app::OfferFrom(c.probe, [&] {
      asked = true;
      app::PluginSearch search;
      search.found = c.pluginFound;
      return search;
    });
    EXPECT_EQ(offer.reply, c.reply);
    EXPECT_EQ(asked, c.pluginsAsked);
    EXPECT_EQ(offer.titleBarMissing, c.titleBarMissing);
  }
}

// --- libdecor's plugin folder ------------------------------------------------------------------

// The shared object a symbol of this process comes from.
std::filesystem::path LibraryOf(void* symbol) {
  Dl_info info{};
  if (!dladdr(symbol, &info) || !info.dli_fname) return {};
  return info.dli_fname;
}

// libdecor loads the shared objects of its folder that describe themselves as its plugins; a file
// that only ends in .so, or a library of another kind, does not count.
TEST(VideoDriver, DecorationPluginFolder) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("rinkado-plugins-" + std::to_string(getpid()));
  unsetenv("LIBDECOR_PLUGIN_DIR");
  const fs::path installed = fs::path(app::DecorationPluginFolder()) / "libdecor-cairo.so";
  ASSERT_TRUE(fs::is_regular_file(installed))
      << installed << " is missing: run scripts/install-deps.sh (libdecor-0-plugin-1-cairo)";
  const fs::path other =
      LibraryOf(reinterpret_cast<void*>(static_cast<double (*)(double)>(&std::cos)));
  ASSERT_FALSE(other.empty());
  struct Case {
    const char* name;
    std::vector<std::string> files;  // a trailing '/' makes a folder; "name=path" copies a file
    bool found;
  };
  const Case cases[] = {
      {"missing folder", {}, false},
      {"empty folder", {"./"}, false},
      {"the installed plugin", {"libdecor-cairo.so=" + installed.string()}, true},
      {"other files only", {"README", "libdecor-cairo.so.txt"}, false},
      {"a text file named like a plugin", {"libdecor-cairo.so"}, false},
      {"a shared library that is no plugin", {"libdecor-fake.so=" + other.string()}, false},
      {"a plugin beside a library that is none",
       {"a.so=" + other.string(), "b.so=" + installed.string()},
       true},
      {"a folder named like a plugin", {"fake.so/"}, false},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder of its own each time: a plugin found stays loaded, and the loader would hand it
    // back for a later file at the same path.
    const fs::path folder = root / std::to_string(++number);
    for (const std::string& file : c.files) {
      const std::size_t copy = file.find('=');
      if (file.back() == '/') {
        fs::create_directories(folder / file);
      } else if (copy != std::string::npos) {
        fs::create_directories(folder);
        fs::copy_file(file.substr(copy + 1), folder / file.substr(0, copy));
      } else {
        fs::create_directories(folder);
        std::ofstream(folder / file) << "x";
      }
    }
    const app::PluginSearch search = app::DecorationPluginsIn(folder.string());
    EXPECT_EQ(search.found, c.found);
    EXPECT_EQ(search.unreadable, "");
  }
  fs::remove_all(root);
}

// A folder that is there but cannot be listed is not a missing plugin. (Root reads any folder
// whatever its mode: a loop of links, or a file where the folder should be, refuse root too.)
TEST(VideoDriver, DecorationPluginFolderThatCannotBeRead) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("rinkado-plugins-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  fs::create_symlink(root / "loop", root / "loop");
  std::ofstream(root / "file") << "x";
  for (const char* name : {"loop", "file"}) {
    SCOPED_TRACE(name);
    const app::PluginSearch search = app::DecorationPluginsIn((root / name).string());
    EXPECT_FALSE(search.found);
    EXPECT_NE(search.unreadable, "");
    EXPECT_EQ(search.folder, (root / name).string());
  }
  EXPECT_EQ(app::DecorationPluginsIn((root / "missing").string()).unreadable, "");
  fs::remove_all(root);
}

}  // namespace
