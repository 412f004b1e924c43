// Whether a Wayland client's cursor theme holds a cursor, found the way libwayland-cursor loads a
// theme: every folder of the search path, the themes it inherits, then "default", then the few
// cursors built into the library. Pure files and text, no SDL and no connection.
#pragma once

#include <string>
#include <string_view>

namespace app {

struct CursorThemeSearch {
  std::string path;   // folders separated by ':', "~" for home: XCURSOR_PATH or the library's
  std::string theme;  // XCURSOR_THEME, else "default"
  std::string home;   // HOME, for folders that begin with "~" (none without it)
};

// The search the environment sets up (XCURSOR_PATH, XDG_DATA_HOME, XCURSOR_THEME, HOME).
CursorThemeSearch CursorThemeSearchFromEnvironment();

// Whether the theme loaded for `search` has the cursor `name` (a file of the Xcursor format
// with an image in it, under a theme's "cursors" folder, or one of the library's own).
bool ThemeHasCursor(const CursorThemeSearch& search, std::string_view name);

}  // namespace app
