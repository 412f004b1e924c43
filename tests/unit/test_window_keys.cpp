// F11, Escape, Ctrl+Q and M belong to the window; every other key, and these with other
// modifiers, is left to the game.
#include <SDL.h>
#include <gtest/gtest.h>

#include "app/window_keys.h"

namespace {

using app::WindowKeyAction;

// Checks app::WindowKeyFor against a table of key presses. Each KeyCase row pairs the four
// arguments (key code, modifier bits, auto-repeat flag, fullscreen flag) with the action expected
// back, and one loop feeds the rows through. Rows share no state, so their order does not matter
// and a new rule needs only a new row.
struct KeyCase {
  const char* name;
  int keycode;
  int modifiers;
  bool repeat;
  bool fullscreen;
  WindowKeyAction expected;
};

// Near misses sit beside the hits, so a looser match fails. F11 ignores Num Lock but not Shift, M
// accepts Shift but not Ctrl, Alt or Super, and Ctrl+Q is refused once Shift or Alt joins it. Only
// Escape gives different answers by the fullscreen flag.
TEST(WindowKeys, TakesOnlyTheWindowsKeys) {
  // clang-format off
  const KeyCase cases[] = {
      {"F11 in a window", SDLK_F11, KMOD_NONE, false, false, WindowKeyAction::ToggleFullscreen},
      {"F11 in fullscreen", SDLK_F11, KMOD_NONE, false, true, WindowKeyAction::ToggleFullscreen},
      {"F11 with Num Lock on", SDLK_F11, KMOD_NUM, false, false, WindowKeyAction::ToggleFullscreen},
      {"F11 held down", SDLK_F11, KMOD_NONE, true, false, WindowKeyAction::None},
      {"Shift+F11", SDLK_F11, KMOD_LSHIFT, false, false, WindowKeyAction::None},
      {"Escape in fullscreen", SDLK_ESCAPE, KMOD_NONE, false, true, WindowKeyAction::LeaveFullscreen},
      {"Escape in a window stays the game's", SDLK_ESCAPE, KMOD_NONE, false, false,
       WindowKeyAction::None},
      {"Ctrl+Q", SDLK_q, KMOD_LCTRL, false, false, WindowKeyAction::Quit},
      {"right Ctrl+Q in fullscreen", SDLK_q, KMOD_RCTRL, false, true, WindowKeyAction::Quit},
      {"Q alone", SDLK_q, KMOD_NONE, false, false, WindowKeyAction::None},
      {"Ctrl+Shift+Q", SDLK_q, KMOD_LCTRL | KMOD_LSHIFT, false, false, WindowKeyAction::None},
      {"Ctrl+Alt+Q", SDLK_q, KMOD_LCTRL | KMOD_LALT, false, false, WindowKeyAction::None},
      {"the difficulty bar's Left", SDLK_LEFT, KMOD_NONE, false, true, WindowKeyAction::None},
      {"Tab", SDLK_TAB, KMOD_NONE, false, true, WindowKeyAction::None},
      {"F10", SDLK_F10, KMOD_NONE, false, false, WindowKeyAction::None},
      {"M", SDLK_m, KMOD_NONE, false, false, WindowKeyAction::ToggleSound},
      {"M in fullscreen", SDLK_m, KMOD_NONE, false, true, WindowKeyAction::ToggleSound},
      {"Shift+M (typed as a capital)", SDLK_m, KMOD_LSHIFT, false, false,
       WindowKeyAction::ToggleSound},
      {"M held down", SDLK_m, KMOD_NONE, true, false, WindowKeyAction::None},
      {"Ctrl+M", SDLK_m, KMOD_LCTRL, false, false, WindowKeyAction::None},
      {"Alt+M", SDLK_m, KMOD_LALT, false, false, WindowKeyAction::None},
      {"Super+M", SDLK_m, KMOD_LGUI, false, false, WindowKeyAction::None},
  };
  // clang-format on
  for (const KeyCase& c : cases) {
    // Adds the row's name to a failure message, since every row fails at the same source line.
    SCOPED_TRACE(c.name);
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch.
    EXPECT_EQ(app::WindowKeyFor(c.keycode, c.modifiers, c.repeat, c.fullscreen), c.expected);
  }
}

}  // namespace
