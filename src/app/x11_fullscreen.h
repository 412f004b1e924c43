// Whether an X11 window manager will take the window to fullscreen. SDL's desktop fullscreen is
// a request to one (the EWMH _NET_WM_STATE_FULLSCREEN state); on a bare X server nobody answers,
// yet SDL reports the screen's size as the window's, so the game lays out and draws for a screen
// the window never covers. There the window sizes itself instead (Window::SetFullscreen).
#pragma once

struct SDL_Window;

namespace app {

// True where a running window manager on the window's screen says it supports the fullscreen
// state, and wherever the window is not an X11 one (SDL's other drivers take fullscreen
// themselves).
bool WindowManagerTakesFullscreen(SDL_Window* window);

}  // namespace app
