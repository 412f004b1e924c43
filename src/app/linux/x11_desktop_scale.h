// The scale an X11 desktop asks of its programs, so that a window opens at a size a player can
// read on a HiDPI screen. X11 has no scale of its own: desktops say it in GDK_SCALE (a whole
// factor, as GTK takes it) or in the X resources' Xft.dpi (96 is a scale of 1). Wayland says it
// per output, and SDL follows that itself.
#pragma once

namespace app {

// From the RESOURCE_MANAGER text and GDK_SCALE (either may be null). GDK_SCALE wins when it
// is a whole number from 1; otherwise Xft.dpi / 96 to the nearest quarter. Never below 1, never
// above 4, however large the value (a dpi past a double's range is the largest of all).
float DesktopScale(const char* resources, const char* gdkScale);

// The same for the X display named by DISPLAY, read over a short connection of its own; 1 when
// there is none.
float X11DesktopScale();

}  // namespace app
