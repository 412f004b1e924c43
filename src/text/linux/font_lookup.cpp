// The system's font on Linux: fontconfig's answer for sans-serif, and Debian's package for it.
#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "text/font_lookup.h"

namespace text {

namespace {

constexpr const char* kInstallHint = "install fonts-dejavu-core.";

// A fontconfig set up by the player's own variables that finds no font says so, not "install":
// the fonts may well be there.
std::string NothingFound() {
  for (const char* variable : {"FONTCONFIG_FILE", "FONTCONFIG_PATH"}) {
    if (const char* value = std::getenv(variable); value && *value)
      return std::string("No sans-serif font found with the fontconfig set-up ") + variable +
             " gives (" + value + "): correct it or unset " + variable + ".";
  }
  return std::string("No sans-serif font found: ") + kInstallHint;
}

}  // namespace

const char* SystemFontRemedy() { return kInstallHint; }

SystemFont LookUpSystemFont(std::string* error) {
  SystemFont found;
  // A private configuration, destroyed afterwards, so the lookup leaves nothing behind.
  if (FcConfig* config = FcInitLoadConfigAndFonts()) {
    if (FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"))) {
      // 3D text needs outlines: a bitmap-only match would be of no use.
      FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
      FcConfigSubstitute(config, pattern, FcMatchPattern);
      FcDefaultSubstitute(pattern);
      FcResult result = FcResultNoMatch;
      if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
          found.path = reinterpret_cast<const char*>(file);
          int index = 0;
          if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) found.index = index;
        }
        FcPatternDestroy(match);
      }
      FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
  }
  std::error_code fileError;
  if (found.path.empty() || !std::filesystem::is_regular_file(found.path, fileError)) {
    if (error) *error = NothingFound();
    return {};
  }
  return found;
}

}  // namespace text
