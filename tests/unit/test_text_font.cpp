// Finding and opening the UI font, and what each text user reports when there is none.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "text/font.h"
#include "text/glyph_atlas.h"
#include "text/text_mesh.h"

namespace {

// Points RINKADO_FONT somewhere for the life of the guard, then puts the old value back.
class FontOverride {
 public:
  explicit FontOverride(const char* path) {
    if (const char* old = std::getenv("RINKADO_FONT")) saved_ = old, hadOld_ = true;
    setenv("RINKADO_FONT", path, 1);
  }
  ~FontOverride() {
    if (hadOld_)
      setenv("RINKADO_FONT", saved_.c_str(), 1);
    else
      unsetenv("RINKADO_FONT");
  }

 private:
  std::string saved_;
  bool hadOld_ = false;
};

bool FileExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

TEST(Font, SystemSansFontIsFoundAndOpenedOnce) {
  std::string error;
  const std::string path = text::FindSansFontPath(&error);
  ASSERT_FALSE(path.empty()) << error;
  EXPECT_TRUE(FileExists(path)) << path;
  text::Font* font = text::DefaultFont(&error);
  ASSERT_NE(font, nullptr) << error;
  EXPECT_EQ(text::DefaultFont(), font);
}

// Without a font every user says so in the font's one sentence, and nothing is drawn; once the
// font is back, the same calls succeed.
TEST(Font, MissingFontIsReportedEverywhere) {
  {
    FontOverride missing("/nonexistent");
    std::string fontError;
    EXPECT_TRUE(text::FindSansFontPath(&fontError).empty());
    EXPECT_NE(fontError, "");

    std::string error;
    EXPECT_EQ(text::DefaultFont(&error), nullptr);
    EXPECT_EQ(error, fontError);
    EXPECT_EQ(error.find('\n'), std::string::npos);

    error.clear();
    text::Text3DMeshes meshes;
    EXPECT_FALSE(text::BuildText3D("Perdu :(", text::Text3DParams{}, meshes, &error));
    EXPECT_TRUE(meshes.front.indices.empty());
    EXPECT_NE(error.find(fontError), std::string::npos) << error;

    error.clear();
    text::GlyphAtlas atlas;
    EXPECT_FALSE(atlas.Init(&error));
    EXPECT_NE(error.find(fontError), std::string::npos) << error;
    text::TextLayout layout;
    atlas.Layout("Aide", 14, 0, false, layout);
    EXPECT_TRUE(layout.glyphs.empty());
  }
  EXPECT_NE(text::DefaultFont(), nullptr);
}

// A font the player named that cannot serve is refused in one sentence that sends them back to
// their variable: the system's fonts may be fine, so "install" would be the wrong advice. A font
// without the game's letters (one of nothing but digits) would draw blank buttons.
TEST(Font, UnusableNamedFontIsRefusedWithTheVariablesAdvice) {
  const std::string notAFont = testing::TempDir() + "rinkado_not_a_font.ttf";
  std::FILE* f = std::fopen(notAFont.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("not a font", f);
  std::fclose(f);
  const std::string digits = RINKADO_TEST_FIXTURES "/digits_only.ttf";
  ASSERT_TRUE(FileExists(digits));

  struct Case {
    std::string path;
    std::string sentence;  // what the refusal begins with
  } cases[] = {
      {"/nonexistent", "No font file at /nonexistent, which RINKADO_FONT names: "},
      {notAFont, "The file " + notAFont + " is not a font the game can draw with: "},
      {digits, "The font " + digits + " lacks the letters the game writes (U+0061 first): "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    FontOverride named(c.path.c_str());
    std::string error;
    EXPECT_EQ(text::DefaultFont(&error), nullptr);
    EXPECT_EQ(error, c.sentence + "name another font file in RINKADO_FONT, or unset it.");
  }
  std::remove(notAFont.c_str());
  EXPECT_NE(text::DefaultFont(), nullptr);
}

// A fontconfig set-up of the player's that finds nothing is named as the cause.
TEST(Font, FontconfigSetUpThatFindsNothingIsNamed) {
  const std::string config = testing::TempDir() + "rinkado_no_fonts.conf";
  std::FILE* f = std::fopen(config.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n", f);
  std::fclose(f);
  const char* old = std::getenv("FONTCONFIG_FILE");
  const std::string saved = old ? old : "";
  setenv("FONTCONFIG_FILE", config.c_str(), 1);
  std::string error;
  const std::string path = text::FindSansFontPath(&error);
  if (old)
    setenv("FONTCONFIG_FILE", saved.c_str(), 1);
  else
    unsetenv("FONTCONFIG_FILE");
  std::remove(config.c_str());
  EXPECT_EQ(path, "");
  EXPECT_EQ(error, "No sans-serif font found with the fontconfig set-up FONTCONFIG_FILE gives (" +
                       config + "): correct it or unset FONTCONFIG_FILE.");
}
