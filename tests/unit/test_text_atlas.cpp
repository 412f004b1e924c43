// 2D text: UTF-8 decoding, the glyph atlas and its cache, and line layout with word wrap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "text/font_face.h"
#include "text/glyph_atlas.h"

namespace {

// Sum of the coverage under a glyph's atlas rectangle.
long Ink(const text::GlyphAtlas& atlas, const text::Glyph& g) {
  const int size = atlas.Size();
  const int x0 = static_cast<int>(std::lround(g.u0 * size)),
            y0 = static_cast<int>(std::lround(g.v0 * size));
  long sum = 0;
  for (int y = y0; y < y0 + static_cast<int>(g.height); ++y)
    for (int x = x0; x < x0 + static_cast<int>(g.width); ++x) sum += atlas.Pixels()[y * size + x];
  return sum;
}

}  // namespace

TEST(DecodeUtf8, ValidAndInvalidSequences) {
  const struct {
    const char* name;
    std::string bytes;
    std::u32string expected;
  } cases[] = {
      {"ascii", "Jouer", U"Jouer"},
      {"two bytes", "Gagn\xC3\xA9", U"Gagné"},
      {"three bytes", "\xE2\x82\xAC", U"\u20AC"},
      {"four bytes", "a\xF0\x9F\x98\x80z", U"a\U0001F600z"},
      {"stray continuation", "a\x80z", U"a\uFFFDz"},
      {"never a lead byte", "\xFF\xFE", U"\uFFFD\uFFFD"},
      {"overlong", "\xC0\xAF", U"\uFFFD\uFFFD"},
      {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"truncated at the end", "ok\xE2\x82", U"ok\uFFFD"},
      {"truncated before ascii", "\xF0\x9F\x98(", U"\uFFFD("},
      {"empty", "", U""},
  };
  std::vector<char32_t> out{U'x'};  // stale contents must go
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    text::DecodeUtf8(c.bytes, out);
    EXPECT_EQ(std::u32string(out.begin(), out.end()), c.expected);
  }
}

class GlyphAtlasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(atlas.Init(&error)) << error;
  }
  text::GlyphAtlas atlas;
};

// A glyph is rasterised once per size: asking again returns the same entry; its bitmap is in
// the image; a new glyph marks the image for upload once.
TEST_F(GlyphAtlasTest, GlyphsAreCachedPerCharacterAndSize) {
  atlas.TakeDirty();
  const text::Glyph& a = atlas.GetGlyph(U'A', 16);
  EXPECT_TRUE(atlas.TakeDirty());
  EXPECT_FALSE(atlas.TakeDirty());
  EXPECT_EQ(&atlas.GetGlyph(U'A', 16), &a);
  EXPECT_FALSE(atlas.TakeDirty()) << "a cached glyph needs no upload";

  EXPECT_GT(a.width, 5);
  EXPECT_GT(a.height, 5);
  EXPECT_GT(a.advance, a.width / 2);
  EXPECT_GT(Ink(atlas, a), 255 * 10);
  EXPECT_NEAR(a.u1 - a.u0, a.width / atlas.Size(), 1e-6);
  EXPECT_NEAR(a.v1 - a.v0, a.height / atlas.Size(), 1e-6);

  const text::Glyph& big = atlas.GetGlyph(U'A', 32);
  EXPECT_NE(&big, &a);
  EXPECT_NEAR(big.height, 2 * a.height, 2);
  const text::Glyph& b = atlas.GetGlyph(U'B', 16);
  const bool overlapX = b.u0 < a.u1 && a.u0 < b.u1, overlapY = b.v0 < a.v1 && a.v0 < b.v1;
  EXPECT_FALSE(overlapX && overlapY) << "two glyphs packed on top of each other";

  // A space takes room but has no bitmap; a character the font lacks still shows something.
  EXPECT_GT(atlas.GetGlyph(U' ', 16).advance, 0);
  EXPECT_EQ(atlas.GetGlyph(U' ', 16).width, 0);
  const text::Glyph& missing = atlas.GetGlyph(U'\U0010FFFD', 16);
  EXPECT_GT(missing.width, 0);
  EXPECT_GT(missing.advance, 0);

  EXPECT_GT(atlas.LineHeight(16), 16 * 0.9f);
  EXPECT_LT(atlas.Ascender(16), atlas.LineHeight(16));
  EXPECT_GT(atlas.Ascender(16), 16 * 0.6f);
}

// A full image is cleared and packing starts over; glyphs packed before are packed again when
// next asked for, and a layout never points at glyphs whose bitmaps were wiped.
TEST(GlyphAtlas, FullImageStartsOver) {
  // Room for about sixteen capitals at this size: the alphabet cannot fit.
  text::GlyphAtlas atlas(128);
  ASSERT_TRUE(atlas.Init());
  const text::Glyph& first = atlas.GetGlyph(U'W', 40);
  ASSERT_GT(Ink(atlas, first), 0);
  const std::pair<float, float> firstPlace{first.u0, first.v0};
  bool reused = false;
  for (char c : std::string("ABCDEFGHIJKLMNOPQRSTUVXYZ")) {
    const text::Glyph& g = atlas.GetGlyph(static_cast<char32_t>(c), 40);
    ASSERT_GT(Ink(atlas, g), 0) << c;
    ASSERT_LE(g.u1, 1.0f);
    ASSERT_LE(g.v1, 1.0f);
    reused = reused || std::pair<float, float>{g.u0, g.v0} == firstPlace;
  }
  EXPECT_TRUE(reused) << "the image never started over";
  const text::Glyph& again = atlas.GetGlyph(U'W', 40);
  EXPECT_EQ(&again, &first);
  EXPECT_GT(Ink(atlas, again), 0);

  // Glyphs placed early in a layout must not be wiped by glyphs packed later in it.
  text::TextLayout layout;
  atlas.Layout("QXZWKM", 40, 0, false, layout);
  ASSERT_EQ(layout.glyphs.size(), 6u);
  std::set<std::pair<float, float>> places;
  for (const text::PlacedGlyph& p : layout.glyphs) {
    EXPECT_GT(Ink(atlas, *p.glyph), 0);
    places.insert({p.glyph->u0, p.glyph->v0});
  }
  EXPECT_EQ(places.size(), 6u);
}

// Explicit line breaks, word wrap within the width, a long word overflowing on a line of its own,
// and no wrap when it is off.
TEST_F(GlyphAtlasTest, LayoutBreaksLines) {
  const float lineHeight = atlas.LineHeight(14);
  text::TextLayout out;

  atlas.Layout("Jouer", 14, 0, false, out);
  EXPECT_EQ(out.glyphs.size(), 5u);
  EXPECT_FLOAT_EQ(out.height, lineHeight);
  const float jouer = out.width;
  EXPECT_GT(jouer, 20);

  atlas.Layout("Jouer\nAide", 14, 0, false, out);
  EXPECT_EQ(out.glyphs.size(), 9u);
  EXPECT_FLOAT_EQ(out.height, 2 * lineHeight);
  EXPECT_FLOAT_EQ(out.width, jouer);
  EXPECT_GE(out.glyphs[5].y, lineHeight - 1) << "A starts the second line";
  EXPECT_LT(out.glyphs[5].x, out.glyphs[1].x);

  const std::string help = "Le premier joueur qui marque sept points gagne la partie.";
  atlas.Layout(help, 14, 0, true, out);
  const float oneLine = out.width;
  EXPECT_FLOAT_EQ(out.height, lineHeight) << "no width, no wrap";
  atlas.Layout(help, 14, 120, false, out);
  EXPECT_FLOAT_EQ(out.height, lineHeight) << "wrap off";

  atlas.Layout(help, 14, 120, true, out);
  EXPECT_LE(out.width, 120);
  const int lines = static_cast<int>(std::lround(out.height / lineHeight));
  EXPECT_GE(lines, static_cast<int>(std::ceil(oneLine / 120)));
  EXPECT_LE(lines, 8);
  std::vector<float> right(lines, 0);
  for (const text::PlacedGlyph& p : out.glyphs) {
    const int line = static_cast<int>((p.y + p.glyph->height / 2) / lineHeight);
    ASSERT_GE(line, 0);
    ASSERT_LT(line, lines);
    right[line] = std::max(right[line], p.x + p.glyph->width);
  }
  for (int i = 0; i < lines; ++i) {
    EXPECT_LE(right[i], 121) << "line " << i;
    EXPECT_GT(right[i], 0) << "line " << i << " is empty";
  }
  EXPECT_EQ(out.glyphs.size(), 48u) << "every non-space character is placed once";

  atlas.Layout("a Anticonstitutionnellement b", 14, 60, true, out);
  EXPECT_FLOAT_EQ(out.height, 3 * lineHeight);
  EXPECT_GT(out.width, 60) << "a word longer than the width overflows";
}

// Kerned pairs sit closer than their advances alone would put them.
TEST_F(GlyphAtlasTest, LayoutKerns) {
  FT_Face face = text::DefaultFont()->Face();
  FT_Vector kern{};
  FT_Get_Kerning(face, FT_Get_Char_Index(face, 'A'), FT_Get_Char_Index(face, 'V'),
                 FT_KERNING_UNSCALED, &kern);
  if (!FT_HAS_KERNING(face) || kern.x * 40 / face->units_per_EM > -2)
    GTEST_SKIP() << "the font does not kern A-V";
  text::TextLayout out;
  atlas.Layout("AV", 40, 0, false, out);
  ASSERT_EQ(out.glyphs.size(), 2u);
  const text::Glyph& a = atlas.GetGlyph(U'A', 40);
  const text::Glyph& v = atlas.GetGlyph(U'V', 40);
  const float unkerned = out.glyphs[0].x - a.bearingX + a.advance + v.bearingX;
  EXPECT_LT(out.glyphs[1].x, unkerned - 1);
}

// The paint path lays out the same text every frame: doing so reuses the output's storage and
// gives the same result.
TEST_F(GlyphAtlasTest, RelayoutReusesStorage) {
  text::TextLayout out;
  // An odd capacity that no fresh vector would grow to shows whether the storage was kept.
  out.glyphs.reserve(1000);
  const auto* data = out.glyphs.data();
  atlas.Layout("Score  3 : 5", 14, 0, false, out);
  const std::vector<text::PlacedGlyph> first = out.glyphs;
  atlas.Layout("Score  3 : 5", 14, 0, false, out);
  EXPECT_EQ(out.glyphs.data(), data);
  EXPECT_EQ(out.glyphs.capacity(), 1000u);
  ASSERT_EQ(out.glyphs.size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(out.glyphs[i].glyph, first[i].glyph);
    EXPECT_EQ(out.glyphs[i].x, first[i].x);
  }
  atlas.Layout("", 14, 0, false, out);
  EXPECT_TRUE(out.glyphs.empty());
  EXPECT_EQ(out.width, 0);
  EXPECT_EQ(out.height, 0);
}
