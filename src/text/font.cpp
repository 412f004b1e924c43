// Finds the system's sans-serif font (font_lookup.h) and opens it once with FreeType. RINKADO_FONT
// (a file path) overrides the lookup. When no font can be had the one sentence says why, with
// advice that fits the cause: a package to install, a variable to correct, a file's rights.
#include "text/font.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>

#include "text/font_face.h"
#include "text/font_lookup.h"

namespace text {

namespace {

constexpr const char* kNamedHint = "name another font file in RINKADO_FONT, or unset it.";

// The letters the game writes (French): a font that lacks any would draw blank buttons. FreeType
// maps a missing one to glyph 0.
constexpr char32_t kNeededLetters[] =
    U"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789:()!'.,àâçéèêëîïôùûü";

// The first needed letter the face has no glyph for; 0 when it has them all. A face without a
// Unicode map (a symbol font's own encoding puts pictures at the letters' codes) has none.
char32_t MissingLetter(FT_Face face) {
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) return kNeededLetters[0];
  for (const char32_t* c = kNeededLetters; *c; ++c)
    if (FT_Get_Char_Index(face, *c) == 0) return *c;
  return 0;
}

std::string HexCode(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(c));
  return text;
}

bool IsRegularFile(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(path, error);
}

struct FontLocation {
  std::string path;
  int index = 0;       // face index inside a collection file
  bool named = false;  // the player's RINKADO_FONT, not the system's answer
};

// The advice fits whose choice the font was: the player's variable is theirs to change.
const char* Remedy(const FontLocation& at) { return at.named ? kNamedHint : SystemFontRemedy(); }

// Why a font file cannot be opened, when the system says why ("" when it opens): a file the
// player cannot read needs its rights changed, not a package installed.
std::string OpenProblem(const FontLocation& at) {
  errno = 0;
  if (std::FILE* file = std::fopen(at.path.c_str(), "rb")) {
    std::fclose(file);
    return {};
  }
  const int cause = errno;
  std::string text = "Cannot read the font " + at.path + ": " + std::strerror(cause) + ": ";
  if (cause == EACCES || cause == EPERM)
    return text + (at.named ? "make it readable, or unset RINKADO_FONT."
                            : "make it readable by every user.");
  return text + Remedy(at);
}

FontLocation Locate(std::string* error) {
  if (const char* forced = std::getenv("RINKADO_FONT"); forced && *forced) {
    if (IsRegularFile(forced)) return {forced, 0, true};
    if (error)
      *error =
          std::string("No font file at ") + forced + ", which RINKADO_FONT names: " + kNamedHint;
    return {};
  }

  SystemFont system = LookUpSystemFont(error);
  if (system.path.empty()) return {};
  return {system.path, system.index, false};
}

// Every font opened so far, by file, kept for the program's life with the one FreeType library.
struct FontRegistry {
  std::mutex mutex;
  FT_Library library = nullptr;
  bool libraryFailed = false;
  bool systemLookedUp = false;
  FontLocation system;  // the system's answer, asked once
  std::string systemError;
  std::map<std::string, std::unique_ptr<Font>> fonts;

  ~FontRegistry() {
    fonts.clear();  // faces before their library
    if (library) FT_Done_FreeType(library);
  }
};

FontRegistry& Registry() {
  static FontRegistry registry;
  return registry;
}

}  // namespace

bool Font::SetPixelSize(int pixelSize) {
  if (pixelSize < 1) pixelSize = 1;
  if (pixelSize == pixelSize_) return true;
  if (FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixelSize)) != 0) return false;
  pixelSize_ = pixelSize;
  return true;
}

std::string FindSansFontPath(std::string* error) { return Locate(error).path; }

Font* DefaultFont(std::string* error) {
  FontRegistry& reg = Registry();
  std::lock_guard<std::mutex> lock(reg.mutex);

  FontLocation location;
  if (const char* forced = std::getenv("RINKADO_FONT"); forced && *forced) {
    location = Locate(error);
    if (location.path.empty()) return nullptr;
  } else {
    if (!reg.systemLookedUp) {
      reg.system = Locate(&reg.systemError);
      reg.systemLookedUp = true;
    }
    if (reg.system.path.empty()) {
      if (error) *error = reg.systemError;
      return nullptr;
    }
    location = reg.system;
  }

  const std::string key = location.path + '#' + std::to_string(location.index);
  if (auto it = reg.fonts.find(key); it != reg.fonts.end()) return it->second.get();

  if (!reg.library && !reg.libraryFailed) reg.libraryFailed = FT_Init_FreeType(&reg.library) != 0;
  if (!reg.library) {
    if (error) *error = "Cannot start the FreeType font library: install libfreetype6.";
    return nullptr;
  }
  if (std::string problem = OpenProblem(location); !problem.empty()) {
    if (error) *error = problem;
    return nullptr;
  }
  FT_Face face = nullptr;
  if (FT_New_Face(reg.library, location.path.c_str(), location.index, &face) != 0 ||
      !FT_IS_SCALABLE(face)) {
    if (face) FT_Done_Face(face);
    if (error)
      *error = "The file " + location.path +
               " is not a font the game can draw with: " + Remedy(location);
    return nullptr;
  }
  if (const char32_t missing = MissingLetter(face); missing != 0) {
    FT_Done_Face(face);
    if (error)
      *error = "The font " + location.path + " lacks the letters the game writes (U+" +
               HexCode(missing) + " first): " + Remedy(location);
    return nullptr;
  }
  return (reg.fonts[key] = std::make_unique<Font>(face, location.path)).get();
}

}  // namespace text
