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

// Sets an environment variable for the life of the guard, then puts the old value back.
class VariableOverride {
 public:
  VariableOverride(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old, hadOld_ = true;
    setenv(name, value.c_str(), 1);
  }
  ~VariableOverride() {
    if (hadOld_)
      setenv(name_, saved_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::string saved_;
  bool hadOld_ = false;
};

struct FontOverride : VariableOverride {
  explicit FontOverride(const std::string& path) : VariableOverride("RINKADO_FONT", path) {}
};

// A file of the test's own in the temporary folder; empty path if it cannot be written.
std::string WriteTempFile(const std::string& name, const char* text) {
  const std::string path = testing::TempDir() + name;
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return {};
  std::fputs(text, f);
  std::fclose(f);
  return path;
}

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
  const std::string notAFont = WriteTempFile("rinkado_not_a_font.ttf", "not a font");
  ASSERT_NE(notAFont, "");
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
    FontOverride named(c.path);
    std::string error;
    EXPECT_EQ(text::DefaultFont(&error), nullptr);
    EXPECT_EQ(error, c.sentence + "name another font file in RINKADO_FONT, or unset it.");
  }
  std::remove(notAFont.c_str());
  EXPECT_NE(text::DefaultFont(), nullptr);
}

// A fontconfig set-up of the player's that finds nothing is named as the cause.
TEST(Font, FontconfigSetUpThatFindsNothingIsNamed) {
  const std::string config = WriteTempFile("rinkado_no_fonts.conf",
                                           "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
  ASSERT_NE(config, "");
  std::string error, path;
  {
    VariableOverride noFonts("FONTCONFIG_FILE", config);
    path = text::FindSansFontPath(&error);
  }
  std::remove(config.c_str());
  EXPECT_EQ(path, "");
  EXPECT_EQ(error, "No sans-serif font found with the fontconfig set-up FONTCONFIG_FILE gives (" +
                       config + "): correct it or unset FONTCONFIG_FILE.");
}
