// An installed game finds its data relative to its own executable (../share/rinkado), so a
// prefix or DESTDIR install runs from any working folder; the override comes first and the
// source tree's assets last.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/assets.h"

namespace {

using Folders = std::vector<std::string>;

struct FolderCase {
  const char* name;
  const char* overrideDir;
  const char* exeDir;
  Folders data;
  Folders icons;
};

TEST(AssetFolders, FollowTheExecutableAndTheOverride) {
  // clang-format off
  const FolderCase cases[] = {
      {"installed under /usr", "", "/usr/bin/",
       {"/usr/bin", "/usr/share/rinkado", "./assets"},
       {"/usr/share/icons/hicolor/64x64/apps", "./assets/icons/64x64/apps"}},
      {"staged in a DESTDIR", "", "/tmp/stage/opt/r/bin/",
       {"/tmp/stage/opt/r/bin", "/tmp/stage/opt/r/share/rinkado", "./assets"},
       {"/tmp/stage/opt/r/share/icons/hicolor/64x64/apps", "./assets/icons/64x64/apps"}},
      {"override first", "/src/assets/", "/b/",
       {"/src/assets", "/b", "/share/rinkado", "./assets"},
       {"/src/assets/icons/64x64/apps", "/share/icons/hicolor/64x64/apps",
        "./assets/icons/64x64/apps"}},
      {"executable's folder unknown", "", "", {"./assets"}, {"./assets/icons/64x64/apps"}},
      {"relative executable folder", "", "out/bin",
       {"out/bin", "out/share/rinkado", "./assets"},
       {"out/share/icons/hicolor/64x64/apps", "./assets/icons/64x64/apps"}},
  };
  // clang-format on
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(app::DataFolders(c.overrideDir, c.exeDir), c.data);
    EXPECT_EQ(app::IconFolders(c.overrideDir, c.exeDir), c.icons);
  }
}

}  // namespace
