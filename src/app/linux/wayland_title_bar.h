// Whether a window on the Wayland compositor named by WAYLAND_DISPLAY would get a title bar.
// SDL asks the compositor to draw one (xdg-decoration) and, where it draws none (weston,
// GNOME), draws its own with libdecor, whose look comes from a plugin packaged apart. Without
// either, the window can be neither moved nor closed with the mouse.
#pragma once

#include <functional>
#include <string>

#include "app/linux/wayland_probe.h"
#include "app/video_driver.h"

namespace app {

// What libdecor would find in its plugin folder.
struct PluginSearch {
  std::string folder;
  bool found = false;      // a shared object there loads as a libdecor plugin
  std::string unreadable;  // why the folder, which is there, cannot be read; empty when it can
};

// Looks for a plugin as libdecor loads one: each shared object of `folder` is opened and asked
// for libdecor's plugin description. A plugin that loads but then fails inside libdecor (its
// drawing library refusing the compositor) cannot be known from here and counts as found.
PluginSearch DecorationPluginsIn(const std::string& folder);
// The folder libdecor loads its plugins from: LIBDECOR_PLUGIN_DIR, else its built-in one.
std::string DecorationPluginFolder();

// What the video plan needs to know of the compositor, from what the probe learned of it. The
// title bar is said missing only when the compositor answered, draws none and no plugin is found
// (`plugins` is asked only then): a compositor that never answered gets no verdict on it.
WaylandOffer OfferFrom(const WaylandProbe& probe, const std::function<PluginSearch()>& plugins);
// The compositor asked (at most half a second) and, where needed, the plugin folder searched.
WaylandOffer AskWayland();

}  // namespace app
