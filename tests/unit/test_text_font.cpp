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

// Without a font every user says so in one sentence that names the package to install, and
// nothing is drawn; once the font is back, the same calls succeed.
TEST(Font, MissingFontIsReportedEverywhere) {
  {
    FontOverride missing("/nonexistent");
    std::string error;
    EXPECT_TRUE(text::FindSansFontPath(&error).empty());
    EXPECT_NE(error.find("install fonts-dejavu-core."), std::string::npos) << error;

    error.clear();
    EXPECT_EQ(text::DefaultFont(&error), nullptr);
    EXPECT_EQ(error.rfind("No sans-serif font found", 0), 0u) << error;
    EXPECT_NE(error.find("install fonts-dejavu-core."), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);

    error.clear();
    text::Text3DMeshes meshes;
    EXPECT_FALSE(text::BuildText3D("Perdu :(", text::Text3DParams{}, meshes, &error));
    EXPECT_TRUE(meshes.front.indices.empty());
    EXPECT_NE(error.find("fonts-dejavu-core"), std::string::npos) << error;

    error.clear();
    text::GlyphAtlas atlas;
    EXPECT_FALSE(atlas.Init(&error));
    EXPECT_NE(error.find("fonts-dejavu-core"), std::string::npos) << error;
    text::TextLayout layout;
    atlas.Layout("Aide", 14, 0, false, layout);
    EXPECT_TRUE(layout.glyphs.empty());
  }
  EXPECT_NE(text::DefaultFont(), nullptr);
}

// A font without the game's letters (here one of nothing but digits) would draw blank buttons:
// it is refused as a missing font is, in one sentence.
TEST(Font, FontWithoutTheGamesLettersIsRefused) {
  const std::string digits = RINKADO_TEST_FIXTURES "/digits_only.ttf";
  ASSERT_TRUE(FileExists(digits));
  {
    FontOverride digitsOnly(digits.c_str());
    std::string error;
    EXPECT_EQ(text::DefaultFont(&error), nullptr);
    EXPECT_EQ(error.rfind("The font " + digits + " lacks the letters the game writes (U+0061", 0),
              0u)
        << error;
    EXPECT_NE(error.find("install fonts-dejavu-core."), std::string::npos) << error;
  }
  EXPECT_NE(text::DefaultFont(), nullptr);
}

// A file that exists but is not a font is refused too, rather than crashing later.
TEST(Font, UnreadableFontIsRefused) {
  const std::string path = testing::TempDir() + "rinkado_not_a_font.ttf";
  std::FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("not a font", f);
  std::fclose(f);
  {
    FontOverride notAFont(path.c_str());
    std::string error;
    EXPECT_EQ(text::DefaultFont(&error), nullptr);
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find("fonts-dejavu-core"), std::string::npos) << error;
  }
  std::remove(path.c_str());
}
