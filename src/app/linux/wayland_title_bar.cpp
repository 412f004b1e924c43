// The compositor's decorations and libdecor's plugins, judged for the video plan.
#include "app/linux/wayland_title_bar.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace app {

namespace {

// Long enough for a busy compositor's first answer (weston answers within a few milliseconds),
// short enough that a hung one delays the fallback to X11 by no more than a blink.
constexpr int kProbeMilliseconds = 500;

// The plugin API libdecor's plugins-1 folder holds; the description's first field says it.
constexpr int kPluginApiVersion = 1;

// Whether the shared object at `path` is a libdecor plugin: it loads with all its symbols
// resolved, as libdecor loads it, and describes itself as one.
bool LoadsAsPlugin(const std::string& path) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return false;
  const auto* description = static_cast<const int*>(dlsym(handle, "libdecor_plugin_description"));
  const bool plugin = description && *description == kPluginApiVersion;
  // A plugin stays loaded: libdecor opens the same file moments later, and then finds it there
  // instead of loading it and its drawing libraries a second time (5 to 10 ms).
  if (!plugin) dlclose(handle);
  return plugin;
}

}  // namespace

PluginSearch DecorationPluginsIn(const std::string& folder) {
  namespace fs = std::filesystem;
  PluginSearch search;
  search.folder = folder;
  std::error_code error;
  fs::directory_iterator it(folder, error), end;
  for (; !error && it != end; it.increment(error)) {
    const fs::path& path = it->path();
    std::error_code typeError;
    if (path.extension() == ".so" && it->is_regular_file(typeError) && LoadsAsPlugin(path)) {
      search.found = true;
      return search;
    }
  }
  // A folder that is not there holds no plugin; one that is there but cannot be read is not a
  // plugin to install.
  if (error && error != std::errc::no_such_file_or_directory) search.unreadable = error.message();
  return search;
}

std::string DecorationPluginFolder() {
  const char* forced = std::getenv("LIBDECOR_PLUGIN_DIR");
  return forced && *forced ? forced : RINKADO_LIBDECOR_PLUGIN_DIR;
}

WaylandOffer OfferFrom(const WaylandProbe& probe, const std::function<PluginSearch()>& plugins) {
  using Reply = WaylandProbe::Reply;
  WaylandOffer offer;
  switch (probe.reply) {
    case Reply::kNobody:
      return offer;
    case Reply::kNoAnswer:
      offer.reply = WaylandOffer::Reply::kSilent;
      return offer;
    case Reply::kNotAsked:
      // SDL's to find out: nothing is known of the title bar either.
      offer.reply = WaylandOffer::Reply::kCompositor;
      return offer;
    case Reply::kAnswered:
      break;
  }
  // A Wayland server that makes no surfaces is no compositor for a game.
  if (!probe.compositor) {
    offer.reply = WaylandOffer::Reply::kSilent;
    return offer;
  }
  offer.reply = WaylandOffer::Reply::kCompositor;
  if (probe.decorations || !plugins) return offer;
  const PluginSearch search = plugins();
  offer.titleBarMissing = !search.found;
  if (!search.found && !search.unreadable.empty()) {
    offer.pluginFolder = search.folder;
    offer.pluginsUnreadable = search.unreadable;
  }
  return offer;
}

WaylandOffer AskWayland() {
  return OfferFrom(ProbeWayland(kProbeMilliseconds),
                   [] { return DecorationPluginsIn(DecorationPluginFolder()); });
}

}  // namespace app
