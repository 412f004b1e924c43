// The system's sans-serif UI font, found through fontconfig and opened once with FreeType.
#pragma once

#include <memory>
#include <string>

namespace text {

class Font;

// Path of the system's sans-serif font file; empty (and *error set to one sentence) if none.
std::string FindSansFontPath(std::string* error);

// The one shared font of the program, opened on first use; nullptr (and *error) on failure.
Font* DefaultFont(std::string* error = nullptr);

}  // namespace text
