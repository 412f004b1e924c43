// Asking the compositor for its decoration protocol, and looking for libdecor's plugins.
#include "app/wayland_title_bar.h"

#if defined(RINKADO_WAYLAND_CLIENT)
#include <wayland-client.h>
#endif

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace app {

namespace {

#if defined(RINKADO_WAYLAND_CLIENT)

void OnGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
  if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0) *static_cast<bool*>(data) = true;
}

void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

constexpr wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

// Whether the compositor offers to draw title bars; false also when it cannot be asked.
bool CompositorDrawsTitleBars(bool& answered) {
  answered = false;
  wl_display* display = wl_display_connect(nullptr);
  if (!display) return false;
  bool offered = false;
  wl_registry* registry = wl_display_get_registry(display);
  if (registry) {
    wl_registry_add_listener(registry, &kRegistryListener, &offered);
    answered = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
  }
  wl_display_disconnect(display);
  return offered;
}

#else

bool CompositorDrawsTitleBars(bool& answered) {
  answered = false;
  return false;
}

#endif

}  // namespace

bool DecorationPluginIn(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const fs::path& path = it->path();
    if (path.extension() == ".so" && it->is_regular_file(error)) return true;
  }
  return false;
}

std::string DecorationPluginFolder() {
  const char* forced = std::getenv("LIBDECOR_PLUGIN_DIR");
  return forced && *forced ? forced : RINKADO_LIBDECOR_PLUGIN_DIR;
}

bool WaylandTitleBarMissing() {
  // The usual case costs a look at one folder; the compositor is asked only without a plugin.
  if (DecorationPluginIn(DecorationPluginFolder())) return false;
  bool answered = false;
  const bool drawn = CompositorDrawsTitleBars(answered);
  return answered && !drawn;
}

}  // namespace app
