// The text library's seam to the system: where the system keeps its sans-serif user-interface
// font, and what to advise, in the system's own words, when there is none to use. Each system
// answers in a folder of its own (linux/: fontconfig; windows/), chosen by CMakeLists.txt; a new
// port starts from template/.
#pragma once

#include <string>

namespace text {

struct SystemFont {
  std::string path;  // a regular file; empty when none was found
  int index = 0;     // face index inside a collection file
};

// The system's sans-serif font for the game's text. An empty path and *error (one sentence with
// the advice that fits the cause) when there is none.
SystemFont LookUpSystemFont(std::string* error);

// What to do when the system's font cannot be used (unreadable, not a font, lacking a letter the
// game writes): the end of a sentence, "install fonts-dejavu-core.".
const char* SystemFontRemedy();

}  // namespace text
