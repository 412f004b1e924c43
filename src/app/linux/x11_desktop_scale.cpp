// Reading an X11 desktop's scale: GDK_SCALE, else the resource database's Xft.dpi.
#include "app/linux/x11_desktop_scale.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace app {

namespace {

constexpr float kMaxScale = 4;

// A whole number from 1, the whole text; 0 otherwise.
long WholeFactor(const char* text) {
  if (!text || *text == '\0') return 0;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  return *end == '\0' && value >= 1 ? value : 0;
}

// Xft.dpi as the resource database resolves it (so "Xft*dpi" and later lines count as Xlib
// programs see them); 0 when missing or not a positive number.
double XftDpi(const char* resources) {
  if (!resources || *resources == '\0') return 0;
  XrmInitialize();
  XrmDatabase database = XrmGetStringDatabase(resources);
  if (!database) return 0;
  double dpi = 0;
  char* type = nullptr;
  XrmValue value{};
  if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
    char* end = nullptr;
    const double parsed = std::strtod(value.addr, &end);
    // Past a double's range strtod says infinity: a dpi larger than any, not a missing one.
    if (end != value.addr && parsed > 0) dpi = parsed;
  }
  XrmDestroyDatabase(database);
  return dpi;
}

}  // namespace

float DesktopScale(const char* resources, const char* gdkScale) {
  if (const long whole = WholeFactor(gdkScale); whole > 0)
    return static_cast<float>(std::min<long>(whole, static_cast<long>(kMaxScale)));
  const double dpi = XftDpi(resources);
  if (dpi <= 0) return 1;
  const double quarters = std::round(dpi / 96.0 * 4.0) / 4.0;
  return static_cast<float>(std::clamp(quarters, 1.0, static_cast<double>(kMaxScale)));
}

float X11DesktopScale() {
  const char* gdkScale = std::getenv("GDK_SCALE");
  if (WholeFactor(gdkScale) > 0) return DesktopScale(nullptr, gdkScale);
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  // Loaded from the root window's RESOURCE_MANAGER when the connection opened.
  const float scale = DesktopScale(XResourceManagerString(display), nullptr);
  XCloseDisplay(display);
  return scale;
}

}  // namespace app
