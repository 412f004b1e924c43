// Whether an X11 window manager will take the window to fullscreen. SDL's desktop fullscreen is
// a request to one (the EWMH _NET_WM_STATE_FULLSCREEN state); on a bare X server nobody answers,
// yet SDL reports the screen's size as the window's, so the game lays out and draws for a screen
// the window never covers. There the window sizes itself instead (Window::SetFullscreen).
#pragma once

#include "app/system.h"

struct SDL_Window;
union SDL_Event;

namespace app {

// WindowManagerTakesFullscreen (app/system.h) is defined here: true where a running window
// manager on the window's screen says it supports the fullscreen state, and wherever the window
// is not an X11 one (SDL's other drivers take fullscreen themselves).

// Whether an event is the X server's word that the window's window-manager state changed, and
// then (*fullscreen) whether that state holds the window in fullscreen now. SDL keeps its own
// record of fullscreen, which a window manager leaving it by itself (its own key or menu) does
// not change.
bool IsX11StateChange(const SDL_Event& event, SDL_Window* window, bool* fullscreen);

}  // namespace app
