// Whether a window on the Wayland compositor named by WAYLAND_DISPLAY would get a title bar.
// SDL asks the compositor to draw one (xdg-decoration) and, where it draws none (weston,
// GNOME), draws its own with libdecor, whose look comes from a plugin packaged apart. Without
// either, the window can be neither moved nor closed with the mouse.
#pragma once

#include <string>

namespace app {

// Whether libdecor finds a plugin in `folder` (what it would load: any shared object there).
bool DecorationPluginIn(const std::string& folder);
// The folder libdecor loads its plugins from: LIBDECOR_PLUGIN_DIR, else its built-in one.
std::string DecorationPluginFolder();
// True only when the compositor answers, draws no title bars and no plugin is installed; any
// doubt (no compositor, a refused connection) says false, and SDL's own start decides.
bool WaylandTitleBarMissing();

}  // namespace app
