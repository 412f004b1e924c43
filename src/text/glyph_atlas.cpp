// 2D text: glyph bitmaps rasterised by FreeType and shelf-packed into one coverage image, and the
// layout of UTF-8 text into lines with word wrap. Laying out known text allocates nothing.
#include "text/glyph_atlas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "text/font_face.h"

namespace text {

// ---------------------------------------------------------------------------------------------
// UTF-8

void DecodeUtf8(std::string_view utf8, std::vector<char32_t>& out) {
  out.clear();
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t n = utf8.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char b = s[i];
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    // Sequence length and the allowed range of the second byte, which rules out overlong forms,
    // surrogates and values past U+10FFFF.
    int length = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    char32_t cp = 0;
    if (b >= 0xC2 && b <= 0xDF) {
      length = 2, cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3, cp = b & 0x0F;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4, cp = b & 0x07;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    }
    ++i;
    if (length == 0) {  // stray continuation byte or a byte that never starts a sequence
      out.push_back(0xFFFD);
      continue;
    }
    // A broken sequence yields one U+FFFD and decoding resumes at the byte that broke it.
    bool ok = true;
    for (int k = 1; k < length; ++k, ++i) {
      const unsigned char c = i < n ? s[i] : 0;
      const bool valid = i < n && (k == 1 ? (c >= lo && c <= hi) : (c >= 0x80 && c <= 0xBF));
      if (!valid) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (c & 0x3F);
    }
    out.push_back(ok ? cp : 0xFFFD);
  }
}

// ---------------------------------------------------------------------------------------------
// Atlas

struct GlyphAtlas::Impl {
  struct Entry {
    Glyph glyph;
    FT_UInt index = 0;
    std::uint32_t generation = 0;  // atlas contents the bitmap was packed into
  };
  struct Metrics {
    float lineHeight, ascender;
  };

  Font* font = nullptr;
  // Entries are never erased, so the Glyph pointers handed out in layouts stay valid.
  std::unordered_map<std::uint64_t, Entry> glyphs;
  std::unordered_map<int, Metrics> metrics;
  // Bumped each time the image is cleared; older entries are packed again on next use.
  std::uint32_t generation = 1;
  // Shelf packer: glyphs fill rows left to right; a row is as tall as its tallest glyph.
  int shelfY = 1, shelfHeight = 0, shelfX = 1;
  std::vector<char32_t> codepoints;  // layout scratch, kept to avoid reallocating each frame
};

namespace {

constexpr int kPadding = 1;  // empty pixels around each glyph so filtering never bleeds

std::uint64_t Key(char32_t codepoint, int pixelSize) {
  return (static_cast<std::uint64_t>(codepoint) << 32) | static_cast<std::uint32_t>(pixelSize);
}

}  // namespace

GlyphAtlas::GlyphAtlas(int size)
    : size_(std::max(size, 16)),
      pixels_(static_cast<std::size_t>(size_) * size_, 0),
      impl_(new Impl) {}

GlyphAtlas::~GlyphAtlas() { delete impl_; }

bool GlyphAtlas::Init(std::string* error) {
  if (!impl_->font) impl_->font = DefaultFont(error);
  return impl_->font != nullptr;
}

bool GlyphAtlas::TakeDirty() {
  const bool was = dirty_;
  dirty_ = false;
  return was;
}

float GlyphAtlas::LineHeight(int pixelSize) {
  pixelSize = std::max(pixelSize, 1);
  auto it = impl_->metrics.find(pixelSize);
  if (it == impl_->metrics.end()) {
    Impl::Metrics m{static_cast<float>(pixelSize), static_cast<float>(pixelSize)};
    if (Init() && impl_->font->SetPixelSize(pixelSize)) {
      const FT_Size_Metrics& sm = impl_->font->Face()->size->metrics;
      m = {sm.height / 64.0f, sm.ascender / 64.0f};
    }
    it = impl_->metrics.emplace(pixelSize, m).first;
  }
  return it->second.lineHeight;
}

float GlyphAtlas::Ascender(int pixelSize) {
  LineHeight(pixelSize);
  return impl_->metrics.find(std::max(pixelSize, 1))->second.ascender;
}

const Glyph& GlyphAtlas::GetGlyph(char32_t codepoint, int pixelSize) {
  static const Glyph kNone;
  pixelSize = std::max(pixelSize, 1);
  Impl& im = *impl_;
  auto it = im.glyphs.find(Key(codepoint, pixelSize));
  if (it != im.glyphs.end() && it->second.generation == im.generation) return it->second.glyph;
  if (!Init()) return kNone;

  Impl::Entry& entry = im.glyphs[Key(codepoint, pixelSize)];
  entry.generation = im.generation;
  entry.glyph = Glyph{};
  FT_Face face = im.font->Face();
  // A codepoint the font lacks maps to glyph 0, the font's own "missing" box.
  entry.index = FT_Get_Char_Index(face, codepoint);
  if (!im.font->SetPixelSize(pixelSize)) return entry.glyph;
  if (FT_Load_Glyph(face, entry.index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) {
    entry.index = 0;
    if (FT_Load_Glyph(face, 0, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return entry.glyph;
  }
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  Glyph& g = entry.glyph;
  g.advance = slot->advance.x / 64.0f;
  g.bearingX = static_cast<float>(slot->bitmap_left);
  g.bearingY = static_cast<float>(slot->bitmap_top);
  const int w = static_cast<int>(bitmap.width), h = static_cast<int>(bitmap.rows);
  if (w == 0 || h == 0) return g;  // a space: nothing to pack

  // Shelf packing; when the image is full it is cleared and every glyph is packed again on its
  // next use, rather than failing.
  auto allocate = [&](int& x, int& y) {
    if (im.shelfX + w + kPadding > size_) {
      im.shelfY += im.shelfHeight + kPadding;
      im.shelfX = kPadding;
      im.shelfHeight = 0;
    }
    if (im.shelfX + w + kPadding > size_ || im.shelfY + h + kPadding > size_) return false;
    x = im.shelfX;
    y = im.shelfY;
    im.shelfX += w + kPadding;
    im.shelfHeight = std::max(im.shelfHeight, h);
    return true;
  };
  int x = 0, y = 0;
  if (!allocate(x, y)) {
    std::fill(pixels_.begin(), pixels_.end(), 0);
    im.shelfX = im.shelfY = kPadding;
    im.shelfHeight = 0;
    entry.generation = ++im.generation;
    dirty_ = true;
    if (!allocate(x, y)) return g;  // larger than the whole image: drawn as blank
  }

  for (int row = 0; row < h; ++row) {
    const unsigned char* src = bitmap.pitch >= 0 ? bitmap.buffer + row * bitmap.pitch
                                                 : bitmap.buffer + (h - 1 - row) * -bitmap.pitch;
    std::uint8_t* dst = pixels_.data() + static_cast<std::size_t>(y + row) * size_ + x;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
      for (int col = 0; col < w; ++col) dst[col] = (src[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0;
    } else {
      std::memcpy(dst, src, static_cast<std::size_t>(w));
    }
  }
  g.width = static_cast<float>(w);
  g.height = static_cast<float>(h);
  const float inv = 1.0f / static_cast<float>(size_);
  g.u0 = x * inv;
  g.v0 = y * inv;
  g.u1 = (x + w) * inv;
  g.v1 = (y + h) * inv;
  dirty_ = true;
  return g;
}

// ---------------------------------------------------------------------------------------------
// Layout

void GlyphAtlas::Layout(std::string_view utf8, int pixelSize, float maxWidth, bool wordWrap,
                        TextLayout& out) {
  out.glyphs.clear();
  out.width = out.height = 0;
  if (!Init()) return;
  pixelSize = std::max(pixelSize, 1);
  Impl& im = *impl_;
  DecodeUtf8(utf8, im.codepoints);
  const std::vector<char32_t>& cps = im.codepoints;
  if (cps.empty()) return;

  FT_Face face = im.font->Face();
  const bool kerning = FT_HAS_KERNING(face);
  // Unscaled kerning does not depend on the face's current size, which other users change.
  const float kernScale = static_cast<float>(pixelSize) / face->units_per_EM;
  auto kern = [&](FT_UInt left, FT_UInt right) {
    FT_Vector delta;
    if (!kerning || !left || !right ||
        FT_Get_Kerning(face, left, right, FT_KERNING_UNSCALED, &delta) != 0)
      return 0.0f;
    return delta.x * kernScale;
  };
  auto entry = [&](char32_t cp) -> const Impl::Entry& {
    const Glyph& g = GetGlyph(cp, pixelSize);
    auto it = im.glyphs.find(Key(cp, pixelSize));
    static const Impl::Entry kNone;
    return it != im.glyphs.end() && &it->second.glyph == &g ? it->second : kNone;
  };
  auto isBreak = [](char32_t cp) { return cp == U' ' || cp == U'\n'; };

  const float lineHeight = LineHeight(pixelSize);
  const float ascender = Ascender(pixelSize);
  const bool wrap = wordWrap && maxWidth > 0;

  // Packing a glyph may clear the image and stale the glyphs placed before it; then the layout
  // is made again over the fresh image (once: a text too big for the image stays as it is).
  for (int attempt = 0; attempt < 2; ++attempt) {
    const std::uint32_t generation = im.generation;
    out.glyphs.clear();
    float penX = 0, lineEnd = 0, widest = 0;
    int line = 0;
    bool lineHasWord = false;
    FT_UInt previous = 0;

    auto newLine = [&] {
      widest = std::max(widest, lineEnd);
      ++line;
      penX = lineEnd = 0;
      previous = 0;
      lineHasWord = false;
    };
    auto place = [&](char32_t cp) {
      if (cp < 0x20) return;  // other control characters take no room
      const Impl::Entry& e = entry(cp);
      penX += kern(previous, e.index);
      previous = e.index;
      const Glyph& g = e.glyph;
      if (g.width > 0 && g.height > 0) {
        const float baseline = line * lineHeight + ascender;
        out.glyphs.push_back(
            {&g, std::round(penX + g.bearingX), std::round(baseline - g.bearingY)});
      }
      penX += g.advance;
    };

    std::size_t i = 0;
    while (i < cps.size()) {
      const char32_t cp = cps[i];
      if (cp == U'\n') {
        newLine();
        ++i;
        continue;
      }
      if (cp == U' ') {
        place(cp);  // counted only if a word follows on the same line
        ++i;
        continue;
      }
      std::size_t end = i;
      while (end < cps.size() && !isBreak(cps[end])) ++end;
      if (wrap && lineHasWord) {
        float width = penX;
        FT_UInt prev = previous;
        for (std::size_t k = i; k < end; ++k) {
          if (cps[k] < 0x20) continue;
          const Impl::Entry& e = entry(cps[k]);
          width += kern(prev, e.index) + e.glyph.advance;
          prev = e.index;
        }
        if (width > maxWidth) newLine();  // the spaces before the word vanish with the break
      }
      for (std::size_t k = i; k < end; ++k) place(cps[k]);
      lineEnd = penX;
      lineHasWord = true;
      i = end;
    }
    widest = std::max(widest, lineEnd);
    out.width = widest;
    out.height = static_cast<float>(line + 1) * lineHeight;
    if (generation == im.generation) break;
  }
}

}  // namespace text
