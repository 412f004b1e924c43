// The sentence for a video start-up that failed names what actually failed: the display that
// would not open, the compositor that did not answer, or the video driver SDL_VIDEODRIVER asked
// for, unknown or unable to start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/video_failure.h"

namespace {

const std::vector<std::string> kDrivers = {"x11", "wayland", "offscreen", "dummy"};

TEST(VideoFailure, BlamesTheDisplayOnlyWhenTheDriverCouldHaveOpenedIt) {
  struct Case {
    const char* name;
    app::VideoRequest request;  // SDL_VIDEODRIVER, DISPLAY, WAYLAND_DISPLAY
    std::string sentence;
  };
  const std::string unknown =
      "', which does not exist here: unset SDL_VIDEODRIVER or set it to one of x11, wayland, "
      "offscreen, dummy.";
  const Case cases[] = {
      {"nothing to talk to",
       {"", "", ""},
       "No display found: run the game from a desktop session (or set DISPLAY)."},
      {"X display that does not answer",
       {"", ":7", ""},
       "The display :7 could not be opened: run the game from a desktop session or set DISPLAY "
       "to a running one."},
      {"both displays named",
       {"", ":7", "wayland-1"},
       "The display :7 or wayland-1 could not be opened: run the game from a desktop session or "
       "set DISPLAY to a running one."},
      {"x11 asked for: its failure is the X display's",
       {"X11", ":7", "wayland-1"},
       "The display :7 could not be opened: run the game from a desktop session or set DISPLAY "
       "to a running one."},
      {"unknown driver, display fine",
       {"bogus", ":7", ""},
       "SDL_VIDEODRIVER names the video driver 'bogus" + unknown},
      {"unknown drivers only",
       {"bogus,,nothing", "", ""},
       "SDL_VIDEODRIVER names the video driver 'bogus,,nothing" + unknown},
      // Named as given: the sentence is escaped once, where it is printed.
      {"escape bytes in the name",
       {"\x1b[2J", ":7", ""},
       "SDL_VIDEODRIVER names the video driver '\x1b[2J" + unknown},
      {"wayland without a compositor",
       {"wayland", ":7", ""},
       "The video driver 'wayland' named by SDL_VIDEODRIVER could not start: unset "
       "SDL_VIDEODRIVER to play on the display :7."},
      {"wayland, no X display either",
       {"wayland", "", ""},
       "The video driver 'wayland' named by SDL_VIDEODRIVER could not start: unset "
       "SDL_VIDEODRIVER, or run the game from a desktop session."},
      {"a known driver among unknown ones",
       {"bogus,Wayland", ":7", ""},
       "The video driver 'bogus,Wayland' named by SDL_VIDEODRIVER could not start: unset "
       "SDL_VIDEODRIVER to play on the display :7."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(app::VideoFailure(c.request, kDrivers), c.sentence);
  }
}

// A Wayland display that was passed over for not answering is named as that, beside the X display
// that was tried after it; a player's SDL_VIDEODRIVER=wayland is told why it could not start.
TEST(VideoFailure, ASilentCompositorIsNamedAsWhatWasTried) {
  struct Case {
    const char* name;
    app::VideoRequest request;  // SDL_VIDEODRIVER, DISPLAY, WAYLAND_DISPLAY, passed over
    std::string sentence;
  };
  const Case cases[] = {
      {"silent, no X display",
       {"", "", "wayland-1", true},
       "The Wayland display wayland-1 does not answer as a compositor: run the game from a "
       "desktop session or set DISPLAY to a running one."},
      {"silent, and the X display failed",
       {"", ":7", "/tmp/.X11-unix/X0", true},
       "The display :7 could not be opened and the Wayland display /tmp/.X11-unix/X0 does not "
       "answer as a compositor: run the game from a desktop session or set DISPLAY to a running "
       "one."},
      {"the player's Wayland, silent",
       {"wayland", ":7", "wayland-1", true},
       "The video driver 'wayland' named by SDL_VIDEODRIVER could not start, as the Wayland "
       "display wayland-1 does not answer as a compositor: unset SDL_VIDEODRIVER to play on the "
       "display :7."},
      {"the player's Wayland, silent at libwayland's default",
       {"wayland", "", "", true},
       "The video driver 'wayland' named by SDL_VIDEODRIVER could not start, as the Wayland "
       "display wayland-0 does not answer as a compositor: unset SDL_VIDEODRIVER, or run the game "
       "from a desktop session."},
      {"the player's X11 fails: the compositor is not its business",
       {"x11", ":7", "wayland-1", true},
       "The display :7 could not be opened: run the game from a desktop session or set DISPLAY "
       "to a running one."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(app::VideoFailure(c.request, kDrivers), c.sentence);
  }
}

// Only a driver that draws nothing is blamed for a missing OpenGL; on any other the GL driver is.
TEST(VideoFailure, NoOpenGlBlamesTheDummyDriverNotMesa) {
  struct Case {
    app::VideoRequest request;
    const char* driver;
    const char* sentence;
  };
  const Case cases[] = {
      {{"", ":7", ""},
       "x11",
       "OpenGL 3.3 is not available: install Mesa (libgl1-mesa-dri) or a newer graphics driver."},
      {{"wayland", "", "wayland-0"},
       "wayland",
       "OpenGL 3.3 is not available: install Mesa (libgl1-mesa-dri) or a newer graphics driver."},
      {{"dummy", ":7", ""},
       "dummy",
       "The video driver 'dummy' named by SDL_VIDEODRIVER draws no OpenGL: unset "
       "SDL_VIDEODRIVER to play on the display :7."},
      {{"x11,DUMMY", "", ""},
       "DUMMY",
       "The video driver 'DUMMY' named by SDL_VIDEODRIVER draws no OpenGL: unset "
       "SDL_VIDEODRIVER, or run the game from a desktop session."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driver);
    EXPECT_EQ(app::NoOpenGlFailure(c.request, c.driver), c.sentence);
  }
}

TEST(VideoFailure, DriverRequestedReadsTheListAsSdlDoes) {
  struct Case {
    const char* drivers;
    const char* driver;
    bool requested;
  };
  const Case cases[] = {
      {"offscreen", "offscreen", true},     {"OFFSCREEN", "offscreen", true},
      {"x11,offscreen", "offscreen", true}, {"offscreen2", "offscreen", false},
      {"off", "offscreen", false},          {"", "offscreen", false},
      {"x11", "offscreen", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.drivers) + " / " + c.driver);
    EXPECT_EQ(app::DriverRequested(c.drivers, c.driver), c.requested);
  }
}

// Short of memory, descriptors or threads, the drivers fail as if the display or GL were
// missing: the sentence names the shortage and the limit to raise instead.
TEST(VideoFailure, ShortageNamesTheLimitToRaise) {
  using Kind = app::Shortage::Kind;
  struct Case {
    app::Shortage shortage;
    const char* sentence;
  };
  const Case cases[] = {
      {{Kind::None, 5}, ""},
      {{Kind::Memory, -1},
       "There is not enough memory to open the game's window: the system is out of memory or the "
       "process's limit (ulimit -v) is too low."},
      {{Kind::Files, 5},
       "Too many open files to open the game's window: the process may have 5 open at once; "
       "raise that limit (ulimit -n)."},
      {{Kind::Files, -1},
       "Too many open files to open the game's window: raise the limit on open files (ulimit "
       "-n)."},
      {{Kind::Threads, -1},
       "The system lets the game start no thread: raise the limit on processes (ulimit -u)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sentence);
    EXPECT_EQ(app::ShortageFailure(c.shortage), c.sentence);
  }
}

}  // namespace
