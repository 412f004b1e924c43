// F11 and Escape presses reach the window as at most one change per settle interval, and the
// window ends in the mode the last press asked for, however fast the presses come.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/fullscreen_request.h"

namespace {

using app::FullscreenRequest;

// A window that takes whatever mode it is given, and a loop that turns every 10 ms. Its window
// manager can also take it out of fullscreen by itself (its own key or menu), which the game
// sees only as the window's mode changing underneath.
struct Outcome {
  bool fullscreen = false;
  std::vector<double> changes;  // when the window was told to change
};

// Presses ('F' for F11, 'E' for Escape, 'W' for the window manager leaving fullscreen) `gap`
// seconds apart from t = 0, then a second of turns.
Outcome Press(const std::string& keys, double gap, bool startFullscreen) {
  FullscreenRequest request;
  Outcome run;
  run.fullscreen = startFullscreen;
  std::size_t next = 0;
  const double end = static_cast<double>(keys.size()) * gap + 1.0;
  for (int turn = 0; turn * 0.01 < end; ++turn) {
    const double now = turn * 0.01;
    while (next < keys.size() && static_cast<double>(next) * gap <= now) {
      if (keys[next] == 'W')
        run.fullscreen = false;
      else if (keys[next] == 'F')
        request.Toggle(run.fullscreen);
      else if (request.Wanted(run.fullscreen))
        request.Want(false);
      ++next;
    }
    bool on = false;
    if (request.Due(now, run.fullscreen, &on)) {
      EXPECT_NE(on, run.fullscreen) << "told to change to the mode it is in";
      run.fullscreen = on;
      run.changes.push_back(now);
      request.Applied(now);
    }
  }
  return run;
}

TEST(FullscreenRequest, FloodsOfPressesEndInTheModeAskedForAtAPaceTheWindowFollows) {
  struct Case {
    const char* name;
    std::string keys;
    double gap;
    bool startFullscreen;
    bool expected;
  };
  const std::string f41(41, 'F'), f40(40, 'F');
  // clang-format off
  const Case cases[] = {
      {"one F11", "F", 0.01, false, true},
      {"41 F11 at 100 a second", f41, 0.01, false, true},
      {"40 F11 at 100 a second", f40, 0.01, false, false},
      {"41 F11 at 20 a second", f41, 0.05, false, true},
      {"40 F11 at 20 a second, from fullscreen", f40, 0.05, true, true},
      {"41 F11 then Escape", f41 + "E", 0.01, false, false},
      {"Escape pressed again and again in fullscreen", "EEEE", 0.01, true, false},
      {"F11 three times: the last two cancel out", "FFF", 0.01, false, true},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome run = Press(c.keys, c.gap, c.startFullscreen);
    EXPECT_EQ(run.fullscreen, c.expected);
    for (std::size_t i = 1; i < run.changes.size(); ++i)
      EXPECT_GE(run.changes[i] - run.changes[i - 1], FullscreenRequest::kSettleSeconds - 1e-9)
          << "change " << i << " followed the one before too soon";
    // 40 presses over 0.4 s: a handful of changes, not one per press.
    const double pressing = static_cast<double>(c.keys.size()) * c.gap;
    EXPECT_LE(run.changes.size(),
              static_cast<std::size_t>(pressing / FullscreenRequest::kSettleSeconds) + 2);
  }
}

TEST(FullscreenRequest, ALonePressChangesTheWindowAtOnce) {
  const Outcome run = Press("F", 0.01, false);
  ASSERT_EQ(run.changes.size(), 1u);
  EXPECT_EQ(run.changes[0], 0.0);
}

// A wish that has been handed to the window is spent: the window's own mode is the truth after
// it, so a fullscreen the window manager left is not forced back, and F11 then asks for
// fullscreen again rather than for the mode the window already has.
TEST(FullscreenRequest, AFullscreenLeftThroughTheWindowManagerIsNotForcedBack) {
  struct Case {
    const char* name;
    std::string keys;
    bool expected;
    std::size_t changes;
  };
  const Case cases[] = {
      {"F11, then the window manager leaves fullscreen", "FW", false, 1},
      {"the window manager leaves, then F11", "FWF", true, 2},
      {"the window manager leaves, then Escape", "FWE", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome run = Press(c.keys, 0.5, false);
    EXPECT_EQ(run.fullscreen, c.expected);
    EXPECT_EQ(run.changes.size(), c.changes);
  }
}

}  // namespace
