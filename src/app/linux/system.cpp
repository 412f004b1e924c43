// The seam on Linux: X11 and Wayland desktops, a POSIX process. The desktop's own parts are in
// this folder's x11_* and wayland_* files; here they are answered for the app.
#include "app/system.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "app/linux/cursor_theme.h"
#include "app/linux/system_limits.h"
#include "app/linux/wayland_display_lost.h"
#include "app/linux/wayland_title_bar.h"
#include "app/linux/x11_desktop_scale.h"
#include "app/linux/x11_fullscreen.h"
#include "app/linux/x11_watch.h"

namespace app {

namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

double CpuSeconds(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The process (the standard streams: standard_descriptors.cpp; the shortage: system_limits.cpp)

// stderr is where a failure is read: nothing more to show.
void ReportStartupFailure(const std::string&) {}

void PrepareEnvironment() {
  // The window's class is the desktop entry's id, so the desktop groups the running window with
  // its launcher and icon. SDL reads these from the environment when its video starts (X11 and
  // Wayland each have their own); a value the user set is kept.
  setenv("SDL_VIDEO_X11_WMCLASS", RINKADO_APP_ID, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", RINKADO_APP_ID, 0);
  // Mesa's software rasteriser compiles its shaders for 128-bit vectors markedly sooner than for
  // 256, which shortens a first start after an install or a driver update; it draws this game's
  // frames as fast and to the same pixels either way (docs/performance.md). Other drivers do not
  // read it; a value the user set is kept.
  setenv("LP_NATIVE_VECTOR_WIDTH", "128", 0);
  // Where the system refuses threads, it asks for only as many rasteriser threads as it can have.
  FitSoftwareRasteriser();
}

double ThreadCpuSeconds() { return CpuSeconds(CLOCK_THREAD_CPUTIME_ID); }

double ProcessCpuSeconds() { return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID); }

// ---------------------------------------------------------------------------------------------
// The display

VideoRequest AskedForVideo() {
  return {Variable("SDL_VIDEODRIVER"), Variable("DISPLAY"), Variable("WAYLAND_DISPLAY")};
}

bool PrepareVideo() {
  // Without any display to talk to, say so before SDL probes its drivers.
  if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    return false;
  // Without a session bus libdbus would launch one for SDL (dbus-launch --autolaunch, found
  // through PATH), and its daemon would outlive the game: a game starts no daemon. A bus the
  // session gives is used as always.
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
  return true;
}

VideoPlan PlanSystemVideo(const VideoRequest& request) { return PlanVideo(request, AskWayland); }

float DesktopScaleFor(std::string_view driver) {
  // X11 has no scale of its own: the game sizes and draws its window at the desktop's. Other
  // drivers measure windows in points already (Wayland) or have no desktop (offscreen).
  return driver == "x11" ? X11DesktopScale() : 1.0f;
}

void BeginDisplayWatch() { BeginX11Watch(); }
bool TakeDisplayError() { return TakeX11Error(); }
void WatchWindow(SDL_Window* window) { WatchX11Window(window); }
bool IsWindowDestroyed(const SDL_Event& event) { return IsX11WindowDestroyed(event); }
void EndDisplayWatch() { EndX11Watch(); }

bool IsWindowStateChange(const SDL_Event& event, SDL_Window* window, bool* fullscreen) {
  return IsX11StateChange(event, window, fullscreen);
}

// SDL's Wayland driver draws its system cursors from the cursor theme and shows one the theme
// lacks by reading through a null pointer; a system without a theme has only the few cursors
// built into the library, and no hand. X11 draws them without a theme.
bool CursorsFromTheme() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "wayland") == 0;
}

bool CursorThemeHas(std::string_view name) {
  return ThemeHasCursor(CursorThemeSearchFromEnvironment(), name);
}

bool DisplayLost(SDL_Window* window) { return WaylandDisplayLost(window); }

std::string DisplayLostText() { return WaylandDisplayLostText(); }

}  // namespace app
