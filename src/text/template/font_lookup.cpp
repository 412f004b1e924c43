// The system's font for a system the game has not been ported to yet: the font shipped in the
// game's data (fonts/DejaVuSans.ttf under the working folder). A port asks the system for its
// user-interface font instead, or looks beside the executable as the Windows one does.
#include <filesystem>
#include <system_error>

#include "text/font_lookup.h"

namespace text {

const char* SystemFontRemedy() { return "put DejaVuSans.ttf in the game's fonts folder."; }

SystemFont LookUpSystemFont(std::string* error) {
  const std::filesystem::path shipped = std::filesystem::path("fonts") / "DejaVuSans.ttf";
  std::error_code fileError;
  if (std::filesystem::is_regular_file(shipped, fileError)) return {shipped.string(), 0};
  if (error) *error = std::string("No sans-serif font found: ") + SystemFontRemedy();
  return {};
}

}  // namespace text
