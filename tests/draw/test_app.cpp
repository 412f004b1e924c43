// The window's refusal to run without a display, where data files are looked for, and what the
// application keeps of a loaded image.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/assets.h"
#include "app/window.h"
#include "game/principale.h"
#include "render/gl_renderer.h"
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
  setenv("RINKADO_ASSETS", (root / "env").string().c_str(), 1);
  EXPECT_EQ(app::FindAsset(name), (root / "env" / name).string());
  // A folder without the file is passed over.
  setenv("RINKADO_ASSETS", root.string().c_str(), 1);
  EXPECT_EQ(fs::canonical(app::FindAsset(name)), fs::canonical(root / "cwd" / "assets" / name));
  unsetenv("RINKADO_ASSETS");
  EXPECT_EQ(fs::canonical(app::FindAsset(name)), fs::canonical(root / "cwd" / "assets" / name));
  EXPECT_EQ(app::FindAsset("no-such-file.png"), "");

  fs::current_path(oldCwd);
  if (oldEnv) setenv("RINKADO_ASSETS", savedEnv.c_str(), 1);
  fs::remove_all(root);
}

// The application lets go of a loaded image's pixels once its renderer holds an upload of it,
// and the table is drawn from that upload as before.
TEST(Application, LetsGoOfAnImageOnceUploadedAndStillDrawsIt) {
  const std::string result = testing_support::RunInChild([](int out) {
    app::Application application;
    std::string error;
    if (!application.Open("t", 345, 540, &error)) return testing_support::Say(out, error);
    auto stone = application.LoadImage("stone.png", &error);
    if (!stone) return testing_support::Say(out, error);
    const std::size_t bytes = stone->rgba.size();
    TfPrincipale form(stone);
    application.PaintNow(form);
    int w = 0, h = 0;
    const std::vector<std::uint8_t> first = application.Renderer().ReadPixels(w, h);
    // Painted whole again, now from the upload alone.
    application.Renderer().ForgetLastFrame();
    application.PaintNow(form);
    const std::vector<std::uint8_t> again = application.Renderer().ReadPixels(w, h);
    std::string said = "loaded " + std::to_string(bytes > 0) + ", kept " +
                       std::to_string(stone->rgba.size()) + ", size " +
                       std::to_string(stone->width) + "x" + std::to_string(stone->height) +
                       ", same picture " + std::to_string(first == again);
    testing_support::Say(out, said);
  });
  EXPECT_EQ(result, "loaded 1, kept 0, size 714x682, same picture 1");
}
