// 2D text: glyph coverage bitmaps of the UI font packed into one 8-bit atlas image that the
// drawing back end uploads as a texture, and the layout of UTF-8 text in lines (word wrap).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace text {

struct Glyph {
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas texture coordinates (0..1)
  float width = 0, height = 0;           // bitmap size in pixels
  float bearingX = 0, bearingY = 0;      // pen to bitmap left / baseline to bitmap top, pixels
  float advance = 0;                     // pen advance, pixels
};

struct PlacedGlyph {
  const Glyph* glyph = nullptr;
  float x = 0, y = 0;  // top-left of the glyph bitmap, pixels from the layout's top-left
};

struct TextLayout {
  std::vector<PlacedGlyph> glyphs;  // every visible glyph of every line
  float width = 0, height = 0;      // extent of the laid-out text, pixels
};

class GlyphAtlas {
 public:
  // 512 x 512 holds over a thousand glyphs at the panel's sizes (a few hundred at twice the
  // display scale) while the game uses about a hundred; 1024 x 1024 would cost 1.5 MB more
  // (this image and the renderer's copy of it).
  explicit GlyphAtlas(int size = 512);
  // Opens the default font; false and *error when there is none.
  bool Init(std::string* error = nullptr);

  // Rasterises on first use; a codepoint the font lacks gives its replacement glyph.
  const Glyph& GetGlyph(char32_t codepoint, int pixelSize);
  float LineHeight(int pixelSize);
  float Ascender(int pixelSize);

  // Lays out UTF-8 text: lines break at '\n', and with maxWidth > 0 and wordWrap also at spaces
  // so that no line is wider than maxWidth (a single longer word overflows). Reuses out's storage.
  void Layout(std::string_view utf8, int pixelSize, float maxWidth, bool wordWrap, TextLayout& out);

  int Size() const { return size_; }
  const std::vector<std::uint8_t>& Pixels() const { return pixels_; }  // size x size coverage
  // True once after new glyphs were added (the back end then uploads the image again).
  bool TakeDirty();

 private:
  struct Impl;
  int size_;
  std::vector<std::uint8_t> pixels_;
  bool dirty_ = true;
  Impl* impl_ = nullptr;  // owned; defined in the .cpp
 public:
  ~GlyphAtlas();
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;
};

// Decodes UTF-8 into codepoints; invalid bytes become U+FFFD.
void DecodeUtf8(std::string_view utf8, std::vector<char32_t>& out);

}  // namespace text
