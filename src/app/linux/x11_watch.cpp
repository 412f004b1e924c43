// Xlib error handler and the watch for the window's destruction.
#include "app/linux/x11_watch.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <unistd.h>

#include <string>

#include "app/standard_streams.h"

namespace app {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

using XHandler = int (*)(Display*, XErrorEvent*);
using XIOHandler = int (*)(Display*);

XHandler previousHandler = nullptr;
XIOHandler previousIOHandler = nullptr;
bool installed = false;
bool errorSeen = false;
::Window watchedWindow = 0;

// Runs inside Xlib: it may call neither Xlib nor SDL. Posting an event from here would make
// SDL wake its wait by sending to the window, perhaps the very one that is gone.
int OnXError(Display*, XErrorEvent*) {
  errorSeen = true;
  return 0;
}

// The connection is gone (the X server was stopped or killed): Xlib would print its own dump and
// end the program. Say it in the game's words instead, and end at once: nothing that would still
// talk to the display (SDL's exit handlers) may run.
int OnXConnectionLost(Display* display) {
  const char* name = display ? DisplayString(display) : nullptr;
  const std::string line = "rinkado: The display " + VisibleText(name && *name ? name : "?") +
                           " went away: its X server closed the connection.\n";
  const ssize_t written = write(2, line.data(), line.size());
  (void)written;  // nothing more can be done about a failed last word
  _exit(1);
}

}  // namespace

void BeginX11Watch() {
  if (installed) return;
  previousHandler = XSetErrorHandler(OnXError);
  previousIOHandler = XSetIOErrorHandler(OnXConnectionLost);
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
  XSetIOErrorHandler(previousIOHandler);
  previousHandler = nullptr;
  previousIOHandler = nullptr;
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
