// The window's refusal to run without a display, and where data files are looked for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/assets.h"
#include "app/window.h"
#include "support/child_process.h"

namespace {

// Runs Window::Open in a child process with the given environment changes, so that SDL's state
// in this process is left alone. Returns "ok" or the error text.
std::string OpenInChild(void (*prepareEnvironment)()) {
  return testing_support::RunInChild([prepareEnvironment](int out) {
    prepareEnvironment();
    app::Window window;
    std::string error;
    const std::string result = window.Open("t", 64, 64, true, &error) ? "ok" : error;
    window.Close();
    testing_support::Say(out, result);
  });
}

}  // namespace

TEST(Window, RefusesToRunWithoutADisplay) {
  const std::string result = OpenInChild([] {
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
  });
  EXPECT_EQ(result, "No display found: run the game from a desktop session (or set DISPLAY).");
}

TEST(Window, OpensOffscreenWhenAskedByName) {
  const std::string result = OpenInChild([] {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
  });
  EXPECT_EQ(result, "ok");
}

// Lookup order: the RINKADO_ASSETS folder, the executable's folder, the install folder, then
// ./assets. The name is made up so that only the folders made here can hold it.
TEST(Assets, LookupOrder) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("rinkado-assets-" + std::to_string(getpid()));
  const std::string name = "lookup-probe.png";
  fs::create_directories(root / "env");
  fs::create_directories(root / "cwd" / "assets");
  std::ofstream(root / "env" / name) << "x";
  std::ofstream(root / "cwd" / "assets" / name) << "x";
  const fs::path oldCwd = fs::current_path();
  const char* oldEnv = std::getenv("RINKADO_ASSETS");
  const std::string savedEnv = oldEnv ? oldEnv : "";

  fs::current_path(root / "cwd");
  setenv("RINKADO_ASSETS", (root / "env").c_str(), 1);
  EXPECT_EQ(app::FindAsset(name), (root / "env" / name).string());
  // A folder without the file is passed over.
  setenv("RINKADO_ASSETS", root.c_str(), 1);
  EXPECT_EQ(fs::canonical(app::FindAsset(name)), fs::canonical(root / "cwd" / "assets" / name));
  unsetenv("RINKADO_ASSETS");
  EXPECT_EQ(fs::canonical(app::FindAsset(name)), fs::canonical(root / "cwd" / "assets" / name));
  EXPECT_EQ(app::FindAsset("no-such-file.png"), "");

  fs::current_path(oldCwd);
  if (oldEnv) setenv("RINKADO_ASSETS", savedEnv.c_str(), 1);
  fs::remove_all(root);
}
