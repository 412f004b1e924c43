// Xlib error handler and the watch for the window's destruction.
#include "app/x11_watch.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace app {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

using XHandler = int (*)(Display*, XErrorEvent*);

XHandler previousHandler = nullptr;
bool installed = false;
bool errorSeen = false;
::Window watchedWindow = 0;

// Runs inside Xlib: it may call neither Xlib nor SDL. Posting an event from here would make
// SDL wake its wait by sending to the window, perhaps the very one that is gone.
int OnXError(Display*, XErrorEvent*) {
  errorSeen = true;
  return 0;
}

}  // namespace

void BeginX11Watch() {
  if (installed) return;
  previousHandler = XSetErrorHandler(OnXError);
  installed = true;
  errorSeen = false;
}

bool TakeX11Error() {
  const bool seen = errorSeen;
  errorSeen = false;
  return seen;
}

void WatchX11Window(SDL_Window* window) {
  if (!window) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  watchedWindow = info.info.x11.window;
  // SDL itself ignores DestroyNotify; as a system event it reaches the loop.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool IsX11WindowDestroyed(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || watchedWindow == 0 || !event.syswm.msg) return false;
  if (event.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
  const XEvent& x = event.syswm.msg->msg.x11.event;
  return x.type == DestroyNotify && x.xdestroywindow.window == watchedWindow;
}

void EndX11Watch() {
  if (!installed) return;
  XSetErrorHandler(previousHandler);
  previousHandler = nullptr;
  installed = false;
  watchedWindow = 0;
  errorSeen = false;
}

#else

void BeginX11Watch() {}
bool TakeX11Error() { return false; }
void WatchX11Window(SDL_Window*) {}
bool IsX11WindowDestroyed(const SDL_Event&) { return false; }
void EndX11Watch() {}

#endif

}  // namespace app
