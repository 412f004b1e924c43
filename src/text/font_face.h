// The FreeType face behind text::Font. Only the text code includes this header, so the rest of the
// program never sees FreeType's types.
#pragma once

#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "text/font.h"

namespace text {

// One opened font file. Several users (3D outlines, 2D bitmaps) share the face, so whoever needs
// a scaled size sets it right before loading glyphs; outlines are loaded unscaled.
class Font {
 public:
  Font(FT_Face face, std::string path) : face_(face), path_(std::move(path)) {}
  ~Font() { FT_Done_Face(face_); }
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  FT_Face Face() const { return face_; }
  const std::string& Path() const { return path_; }
  // Makes pixelSize pixels per em the face's active size; false if the font cannot be scaled so.
  bool SetPixelSize(int pixelSize);

 private:
  FT_Face face_;
  std::string path_;
  int pixelSize_ = 0;  // the size last set, to skip redundant requests
};

}  // namespace text
