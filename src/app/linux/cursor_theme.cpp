// The cursor names a theme gives, in the order and by the rules libwayland-cursor loads them.
#include "app/linux/cursor_theme.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>
#include <vector>

namespace app {

namespace {

// The cursors libwayland-cursor draws itself when no theme gives any.
// clang-format off
constexpr std::array<std::string_view, 13> kBuiltInCursors = {
    "bottom_left_corner", "bottom_right_corner", "bottom_side", "grabbing", "left_ptr",
    "left_side", "right_side", "top_left_corner", "top_right_corner", "top_side", "xterm",
    "hand1", "watch"};
// clang-format on

std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  for (;;) {
    const std::size_t at = text.find(separator);
    parts.emplace_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

std::uint32_t LittleEndian(const unsigned char* bytes) {
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// An Xcursor file with at least one image in its table of contents: one that has none (or is no
// Xcursor file at all) is passed over by the loader.
bool HoldsCursorImage(const std::filesystem::path& file) {
  constexpr std::uint32_t kImageChunk = 0xfffd0002;
  constexpr std::uint32_t kMostEntries = 0x10000;  // the loader's own cap
  std::ifstream in(file, std::ios::binary);
  unsigned char header[16];
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return false;
  if (std::string_view(reinterpret_cast<const char*>(header), 4) != "Xcur") return false;
  const std::uint32_t headerBytes = LittleEndian(header + 4);
  const std::uint32_t entries = LittleEndian(header + 12);
  if (headerBytes < sizeof header || entries > kMostEntries) return false;
  in.seekg(headerBytes);
  for (std::uint32_t i = 0; i < entries; ++i) {
    unsigned char entry[12];
    if (!in.read(reinterpret_cast<char*>(entry), sizeof entry)) return false;
    if (LittleEndian(entry) == kImageChunk) return true;
  }
  return false;
}

// The themes named by the first "Inherits" line of an index.theme, as the loader splits them.
std::vector<std::string> Inherited(const std::filesystem::path& indexFile, bool& found) {
  std::ifstream in(indexFile);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("Inherits", 0) != 0) continue;
    std::size_t at = line.find_first_not_of(' ', 8);
    if (at == std::string::npos || line[at] != '=') continue;
    found = true;
    std::vector<std::string> themes;
    std::string name;
    for (char c : line.substr(at + 1)) {
      if (c == ';' || c == ',' || c == ' ' || c == '\t') {
        if (!name.empty()) themes.push_back(std::move(name));
        name.clear();
      } else {
        name += c;
      }
    }
    if (!name.empty()) themes.push_back(std::move(name));
    return themes;
  }
  return {};
}

// Adds the cursors of `theme` and of the themes it inherits. The library itself would recurse
// for ever on a theme that inherits itself; here a theme is loaded once.
void LoadTheme(const CursorThemeSearch& search, const std::string& theme,
               std::set<std::string>& names, std::set<std::string>& loaded) {
  if (!loaded.insert(theme).second) return;
  // A theme's name ends at a colon, as a folder of the path does.
  const std::string themeName = theme.substr(0, theme.find(':'));
  std::vector<std::string> inherits;
  bool inheritsFound = false;
  for (const std::string& entry : Split(search.path, ':')) {
    std::string folder = entry;
    if (!folder.empty() && folder[0] == '~') {
      if (search.home.empty()) continue;
      folder = search.home + "/" + folder.substr(1);
    }
    const std::filesystem::path themeFolder = folder + "/" + themeName;
    std::error_code error;
    for (std::filesystem::directory_iterator it(themeFolder / "cursors", error), end;
         !error && it != end; it.increment(error)) {
      std::error_code kindError;
      const auto kind = it->symlink_status(kindError).type();
      if (kind != std::filesystem::file_type::regular &&
          kind != std::filesystem::file_type::symlink)
        continue;
      if (HoldsCursorImage(it->path())) names.insert(it->path().filename().string());
    }
    if (!inheritsFound) inherits = Inherited(themeFolder / "index.theme", inheritsFound);
  }
  for (const std::string& inherited : inherits) LoadTheme(search, inherited, names, loaded);
}

}  // namespace

CursorThemeSearch CursorThemeSearchFromEnvironment() {
  CursorThemeSearch search;
  const char* home = std::getenv("HOME");
  search.home = home ? home : "";
  const char* theme = std::getenv("XCURSOR_THEME");
  search.theme = theme ? theme : "default";
  if (const char* path = std::getenv("XCURSOR_PATH")) {
    search.path = path;
    return search;
  }
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  search.path = std::string(dataHome && dataHome[0] == '/' ? dataHome : "~/.local/share") +
                "/icons:~/.icons:/usr/share/icons:/usr/share/pixmaps:~/.cursors:"
                "/usr/share/cursors/xorg-x11:/usr/share/icons";
  return search;
}

bool ThemeHasCursor(const CursorThemeSearch& search, std::string_view name) {
  std::set<std::string> names, loaded;
  LoadTheme(search, search.theme, names, loaded);
  // A theme that gives nothing at all is replaced by "default", and that by the built-in set.
  if (names.empty()) {
    loaded.clear();
    LoadTheme(search, "default", names, loaded);
  }
  if (names.empty())
    return std::find(kBuiltInCursors.begin(), kBuiltInCursors.end(), name) != kBuiltInCursors.end();
  return names.count(std::string(name)) != 0;
}

}  // namespace app
