// The window's Wayland connection, asked for its error through SDL's window manager info.
#include "app/linux/wayland_display_lost.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdlib>

#if defined(RINKADO_WAYLAND_CLIENT) && defined(SDL_VIDEO_DRIVER_WAYLAND)
#include <wayland-client.h>
#endif

namespace app {

bool WaylandDisplayLost(SDL_Window* window) {
#if defined(RINKADO_WAYLAND_CLIENT) && defined(SDL_VIDEO_DRIVER_WAYLAND)
  if (!window) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND ||
      !info.info.wl.display)
    return false;
  // Set by libwayland once a read or a write on the socket failed (EPIPE for a closed one).
  return wl_display_get_error(info.info.wl.display) != 0;
#else
  (void)window;
  return false;
#endif
}

std::string WaylandDisplayLostText() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  return "The display " + std::string(name && *name ? name : "wayland-0") +
         " went away: its Wayland compositor closed the connection.";
}

}  // namespace app
