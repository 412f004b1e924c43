// Asking the X server whether a window manager that supports the fullscreen state is running.
#include "app/linux/x11_fullscreen.h"

#include <SDL.h>
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

namespace app {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

// The one window named by a WINDOW property, or 0.
::Window WindowProperty(Display* display, ::Window window, Atom property) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  ::Window value = 0;
  // A window that is gone answers BadWindow, which the error watch swallows (x11_watch.h).
  if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count,
                         &after, &data) == Success &&
      type == XA_WINDOW && format == 32 && count == 1)
    value = static_cast<::Window>(*reinterpret_cast<unsigned long*>(data));
  if (data) XFree(data);
  return value;
}

bool ListsAtom(Display* display, ::Window window, Atom property, Atom wanted) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(display, window, property, 0, 4096, False, XA_ATOM, &type, &format, &count,
                         &after, &data) == Success &&
      type == XA_ATOM && format == 32) {
    // Xlib hands 32-bit items as longs.
    const auto* atoms = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == wanted;
  }
  if (data) XFree(data);
  return found;
}

bool X11Info(SDL_Window* window, SDL_SysWMinfo* info) {
  SDL_VERSION(&info->version);
  return window && SDL_GetWindowWMInfo(window, info) && info->subsystem == SDL_SYSWM_X11;
}

}  // namespace

bool WindowManagerTakesFullscreen(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!X11Info(window, &info)) return true;
  Display* display = info.info.x11.display;
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, info.info.x11.window, &attributes)) return true;
  const ::Window root = attributes.root;
  // A running EWMH window manager names a window of its own on the root, which names itself
  // back; a name left behind by one that has gone points at nothing.
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  const ::Window manager = WindowProperty(display, root, check);
  if (manager == 0 || WindowProperty(display, manager, check) != manager) return false;
  return ListsAtom(display, root, XInternAtom(display, "_NET_SUPPORTED", False),
                   XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
}

bool IsX11StateChange(const SDL_Event& event, SDL_Window* window, bool* fullscreen) {
  if (event.type != SDL_SYSWMEVENT || !event.syswm.msg ||
      event.syswm.msg->subsystem != SDL_SYSWM_X11)
    return false;
  const XEvent& x = event.syswm.msg->msg.x11.event;
  SDL_SysWMinfo info;
  if (x.type != PropertyNotify || !X11Info(window, &info) ||
      x.xproperty.window != info.info.x11.window)
    return false;
  Display* display = info.info.x11.display;
  const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
  if (x.xproperty.atom != state) return false;
  // The state now, not as the event found it: a change that has been overtaken says nothing.
  *fullscreen = ListsAtom(display, info.info.x11.window, state,
                          XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
  return true;
}

#else

bool WindowManagerTakesFullscreen(SDL_Window*) { return true; }
bool IsX11StateChange(const SDL_Event&, SDL_Window*, bool*) { return false; }

#endif

}  // namespace app
