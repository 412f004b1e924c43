// Renders the game window offscreen in the middle of a rally and writes it as a PNG (the
// README's picture). Usage: screenshot [out.png]   (default docs/screenshot.png)
//
// The clock is stepped by hand and the generator seeded, so the same build draws the same
// picture: the puck in flight mid-table, the computer's paddle on its way, the player's paddle
// held a little off centre.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "game/principale.h"
#include "platform/animation.h"
#include "platform/png_image.h"
#include "platform/random.h"
#include "render/gl_renderer.h"

namespace {

constexpr int kWidth = 345;
constexpr int kHeight = 540;
constexpr std::uint64_t kSeed = 20240611;

}  // namespace

int main(int argc, char** argv) {
  const std::string out = argc > 1 ? argv[1] : "docs/screenshot.png";
  // No visible window: the picture is read back from the offscreen surface.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);

  double now = 1000.0;
  platform::RandSeed(kSeed);

  app::Application application;
  std::string error;
  if (!application.Open("Rinkado", kWidth, kHeight, &error)) {
    std::fprintf(stderr, "screenshot: %s\n", error.c_str());
    return 1;
  }
  auto stone = application.LoadImage("stone.png", &error);
  if (!stone) {
    std::fprintf(stderr, "screenshot: %s\n", error.c_str());
    return 1;
  }

  TfPrincipale form(stone);
  // The form's clock runs on our time before its first step; the main loop, started while the
  // form was made, counts its first step from this moment.
  auto& clock = form.Clock();
  clock.SetTimeSource([&now] { return now; });
  form.Caption = "Rinkado";
  form.SetClientSize(kWidth, kHeight);

  // One clock step of 10 ms; a paint after every other step, about the real loop's 60 per
  // second, since the paddles' rebound is tested while painting.
  int steps = 0;
  auto step = [&] {
    now += platform::AnimationClock::kStepInterval;
    clock.Step();
    if (++steps % 2 == 0) application.PaintNow(form);
  };

  // A moment of menu, then "Jouer".
  for (int i = 0; i < 30; ++i) step();
  form.MouseDown(core::TMouseButton::mbLeft, 0, 51, 520);
  form.MouseUp(core::TMouseButton::mbLeft, 0, 51, 520);

  // Take the player's paddle and hold it a little to the right.
  for (int i = 0; i < 20; ++i) step();
  form.MouseDown(core::TMouseButton::mbLeft, 0, 172.5f, 419);
  for (float x = 175; x <= 200; x += 5) {
    form.MouseMove(0, x, 419);
    step();
  }

  // Play on (at least 1.5 s after "Jouer") until the puck is fully shown in the middle part of
  // the table and the computer's paddle is away from its centre.
  auto* cpuPaddle = static_cast<platform::TControl3D*>(form.CPUAI->Parent());
  bool ready = false;
  for (int i = 0; i < 2000 && !ready; ++i) {
    step();
    const platform::TPoint3D puck = form.dmyPalet->Position.Point();
    ready = steps >= 180 && form.jeu == GameState::Partie && form.palet->IsShownInScene() &&
            form.dmyPalet->Opacity() >= 1 && std::fabs(puck.Y) < 10 &&
            std::fabs(cpuPaddle->Position.X()) > 1;
  }
  if (!ready) {
    std::fprintf(stderr, "screenshot: the rally never reached a mid-table moment\n");
    return 1;
  }

  // The picture of the state the last step left: a paint a whole step after it.
  now += platform::AnimationClock::kStepInterval;
  application.PaintNow(form);
  int w = 0, h = 0;
  const std::vector<std::uint8_t> pixels = application.Renderer().ReadPixels(w, h);
  const std::filesystem::path parent = std::filesystem::path(out).parent_path();
  std::error_code ignored;
  if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
  core::TBitmap picture;
  picture.width = w;
  picture.height = h;
  picture.rgba = std::move(pixels);
  // The picture is opaque: RGB keeps the file small.
  if (!platform::SavePngFile(out, picture, false, &error)) {
    std::fprintf(stderr, "screenshot: %s\n", error.c_str());
    return 1;
  }
  const platform::TPoint3D puck = form.dmyPalet->Position.Point();
  const platform::TPoint3D heading = form.dmyPalet->Position.DefaultValue;
  std::printf(
      "wrote %s (%d x %d) after %d steps: puck at (%.1f, %.1f) heading (%.2f, %.2f), "
      "computer's paddle at X %.1f, player's at X %.1f, score %d : %d\n",
      out.c_str(), w, h, steps, puck.X, puck.Y, heading.X, heading.Y, cpuPaddle->Position.X(),
      form.raquetteJoueur->Position.X(), form.scoreJoueur, form.scoreCPU);
  clock.SetTimeSource(nullptr);
  return 0;
}
