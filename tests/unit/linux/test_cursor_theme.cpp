// The cursors a Wayland client's theme gives, looked up as libwayland-cursor loads them: a system
// without a theme has the library's few built-in cursors (an arrow, no hand), a theme that gives
// any cursor is all there is, and "default" stands in only for a theme that gives none.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/linux/cursor_theme.h"

namespace {

namespace fs = std::filesystem;

// A folder of cursor themes made for one test, gone with it.
class CursorFolders : public testing::Test {
 protected:
  void SetUp() override {
    root_ =
        fs::temp_directory_path() / ("rinkado-cursors-" + std::to_string(getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string Folder(const std::string& name) {
    fs::create_directories(root_ / name);
    return (root_ / name).string();
  }

  // A one-pixel cursor in the Xcursor format: header, one table entry, one image chunk.
  void Cursor(const std::string& folder, const std::string& theme, const std::string& name) {
    // clang-format off
    const std::vector<std::uint32_t> words = {
        0x72756358, 16, 0x10000, 1,                        // "Xcur", size, version, entries
        0xfffd0002, 1, 28,                                 // an image, at byte 28
        36, 0xfffd0002, 1, 1, 1, 1, 0, 0, 0, 0xff000000};  // its header, 1 x 1, and its pixel
    // clang-format on
    Write(folder, theme, name, words);
  }
  void Write(const std::string& folder, const std::string& theme, const std::string& name,
             const std::vector<std::uint32_t>& words) {
    const fs::path cursors = fs::path(folder) / theme / "cursors";
    fs::create_directories(cursors);
    std::ofstream out(cursors / name, std::ios::binary);
    for (std::uint32_t word : words)
      for (int shift = 0; shift < 32; shift += 8) out.put(static_cast<char>(word >> shift & 255));
  }
  void Index(const std::string& folder, const std::string& theme, const std::string& text) {
    fs::create_directories(fs::path(folder) / theme);
    std::ofstream(fs::path(folder) / theme / "index.theme") << text;
  }

  fs::path root_;
};

bool Has(const std::string& path, const std::string& theme, const char* name,
         const std::string& home = "") {
  return app::ThemeHasCursor({path, theme, home}, name);
}

TEST_F(CursorFolders, NoThemeGivesTheBuiltInArrowButNoHand) {
  const std::string empty = Folder("empty");
  for (const char* theme : {"default", "no-such-theme", ""}) {
    SCOPED_TRACE(theme);
    EXPECT_TRUE(Has(empty, theme, "left_ptr"));
    EXPECT_TRUE(Has(empty, theme, "hand1"));
    EXPECT_FALSE(Has(empty, theme, "hand2"));
  }
}

TEST_F(CursorFolders, AThemeThatGivesAnyCursorIsAllThereIs) {
  const std::string icons = Folder("icons");
  Cursor(icons, "default", "xterm");
  // Neither the built-in arrow nor its hand: SDL's default cursor and the hand are both missing.
  EXPECT_TRUE(Has(icons, "default", "xterm"));
  EXPECT_FALSE(Has(icons, "default", "left_ptr"));
  EXPECT_FALSE(Has(icons, "default", "hand2"));
  // A named theme that gives something hides "default" as well.
  Cursor(icons, "Named", "left_ptr");
  Cursor(icons, "default", "hand2");
  EXPECT_TRUE(Has(icons, "Named", "left_ptr"));
  EXPECT_FALSE(Has(icons, "Named", "hand2"));
}

TEST_F(CursorFolders, DefaultStandsInForAThemeThatGivesNothing) {
  const std::string icons = Folder("icons");
  Cursor(icons, "default", "hand2");
  fs::create_directories(fs::path(icons) / "Empty" / "cursors");
  for (const char* theme : {"no-such-theme", "Empty"}) {
    SCOPED_TRACE(theme);
    EXPECT_TRUE(Has(icons, theme, "hand2"));
    EXPECT_FALSE(Has(icons, theme, "left_ptr"));
  }
}

TEST_F(CursorFolders, EveryFolderOfThePathAndTheInheritedThemesCount) {
  const std::string first = Folder("first"), second = Folder("second"), home = Folder("home");
  Cursor(first, "Mine", "left_ptr");
  Cursor(second, "Mine", "hand2");
  const std::string path = first + ":" + Folder("missing-in-between") + ":" + second;
  EXPECT_TRUE(Has(path, "Mine", "left_ptr"));
  EXPECT_TRUE(Has(path, "Mine", "hand2"));
  EXPECT_FALSE(Has(first, "Mine", "hand2"));

  // "Inherits" is read from the first index.theme that has the line, split at ';', ',' and blanks.
  Index(first, "Child", "[Icon Theme]\nName=Child\n");
  Index(second, "Child", "[Icon Theme]\nInherits = Missing;Base, Other\n");
  Cursor(second, "Child", "xterm");
  Cursor(home + "/.icons", "Base", "hand2");
  const std::string withHome = first + ":" + second + ":~/.icons";
  EXPECT_TRUE(Has(withHome, "Child", "hand2", home));
  // "~" is nothing without a home.
  EXPECT_FALSE(Has(withHome, "Child", "hand2"));
  // A theme that inherits itself is looked at once.
  Index(first, "Loop", "[Icon Theme]\nInherits=Loop\n");
  Cursor(first, "Loop", "hand2");
  EXPECT_TRUE(Has(first, "Loop", "hand2"));
}

TEST_F(CursorFolders, OnlyAnXcursorFileWithAnImageIsACursor) {
  const std::string icons = Folder("icons");
  Cursor(icons, "Theme", "xterm");
  std::ofstream(fs::path(icons) / "Theme" / "cursors" / "left_ptr") << "not a cursor\n";
  // An Xcursor file whose only entry is a comment.
  Write(icons, "Theme", "hand2", {0x72756358, 16, 0x10000, 1, 0xfffe0001, 1, 28});
  fs::create_directories(fs::path(icons) / "Theme" / "cursors" / "watch");
  EXPECT_TRUE(Has(icons, "Theme", "xterm"));
  for (const char* name : {"left_ptr", "hand2", "watch"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(Has(icons, "Theme", name));
  }
  // A link to a cursor is one.
  fs::create_symlink(fs::path(icons) / "Theme" / "cursors" / "xterm",
                     fs::path(icons) / "Theme" / "cursors" / "hand1");
  EXPECT_TRUE(Has(icons, "Theme", "hand1"));
}

// The environment's search: XCURSOR_PATH as it is, else the library's folders under the data
// home; XCURSOR_THEME, else "default".
TEST(CursorThemeSearch, ComesFromTheEnvironment) {
  struct Saved {
    const char* name;
    std::string value;
    bool set;
  };
  std::vector<Saved> saved;
  for (const char* name : {"XCURSOR_PATH", "XCURSOR_THEME", "XDG_DATA_HOME", "HOME"}) {
    const char* value = std::getenv(name);
    saved.push_back({name, value ? value : "", value != nullptr});
  }
  setenv("HOME", "/home/player", 1);
  unsetenv("XCURSOR_PATH");
  unsetenv("XCURSOR_THEME");
  unsetenv("XDG_DATA_HOME");
  const std::string rest =
      "/icons:~/.icons:/usr/share/icons:/usr/share/pixmaps:~/.cursors:/usr/share/cursors/xorg-x11:"
      "/usr/share/icons";
  app::CursorThemeSearch search = app::CursorThemeSearchFromEnvironment();
  EXPECT_EQ(search.path, "~/.local/share" + rest);
  EXPECT_EQ(search.theme, "default");
  EXPECT_EQ(search.home, "/home/player");
  setenv("XDG_DATA_HOME", "relative/data", 1);
  EXPECT_EQ(app::CursorThemeSearchFromEnvironment().path, "~/.local/share" + rest);
  setenv("XDG_DATA_HOME", "/data", 1);
  EXPECT_EQ(app::CursorThemeSearchFromEnvironment().path, "/data" + rest);
  setenv("XCURSOR_PATH", "/cursors:~/mine", 1);
  setenv("XCURSOR_THEME", "Mine", 1);
  search = app::CursorThemeSearchFromEnvironment();
  EXPECT_EQ(search.path, "/cursors:~/mine");
  EXPECT_EQ(search.theme, "Mine");
  for (const Saved& s : saved) {
    if (s.set)
      setenv(s.name, s.value.c_str(), 1);
    else
      unsetenv(s.name);
  }
}

}  // namespace
