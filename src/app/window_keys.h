// Keys that belong to the window rather than to the game: F11 toggles fullscreen, Escape leaves
// it, Ctrl+Q quits, M turns sound off and on (in every state of the game). They are taken before
// the form sees the key, so the game's own keys (the difficulty bar's, when focused) are never
// among them.
#pragma once

namespace app {

enum class WindowKeyAction { None, ToggleFullscreen, LeaveFullscreen, Quit, ToggleSound };

// keycode and modifiers are SDL's (SDL_Keycode, SDL_Keymod); repeat is a key held down.
WindowKeyAction WindowKeyFor(int keycode, int modifiers, bool repeat, bool fullscreen);

}  // namespace app
