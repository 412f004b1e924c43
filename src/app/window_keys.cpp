// Which key press is the window's, and what it does.
#include "app/window_keys.h"

#include <SDL.h>

namespace app {

WindowKeyAction WindowKeyFor(int keycode, int modifiers, bool repeat, bool fullscreen) {
  // A held key would flicker the window between modes.
  if (repeat) return WindowKeyAction::None;
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  const bool otherModifier = (modifiers & (KMOD_SHIFT | KMOD_ALT | KMOD_GUI)) != 0;
  switch (keycode) {
    case SDLK_F11:
      return ctrl || otherModifier ? WindowKeyAction::None : WindowKeyAction::ToggleFullscreen;
    case SDLK_ESCAPE:
      // In a window, Escape stays the form's.
      return fullscreen && !ctrl && !otherModifier ? WindowKeyAction::LeaveFullscreen
                                                   : WindowKeyAction::None;
    case SDLK_q:
      return ctrl && !otherModifier ? WindowKeyAction::Quit : WindowKeyAction::None;
    case SDLK_m:
      // Shift is allowed: caps-style typing of M still mutes.
      return ctrl || (modifiers & (KMOD_ALT | KMOD_GUI)) != 0 ? WindowKeyAction::None
                                                              : WindowKeyAction::ToggleSound;
    default:
      return WindowKeyAction::None;
  }
}

}  // namespace app
