// Draws the game's icon with the game's own renderer, offscreen: the puck beside the player's
// paddle at the near end of the coral table, seen from above at an angle. Every size is drawn at
// that size (the small ones from closer in, so the puck and paddle stay readable), not scaled
// down. Usage: make_icon <folder> [app id]; writes <folder>/<N>x<N>/apps/<app id>.png.
//
// Nothing moves and nothing random is drawn, and the pixels are always Mesa's software
// rasteriser's with the same instructions (no AVX or FMA, whose rounding differs), so the same
// sources write the same files on any x86-64 machine with the same Mesa: the icons are committed,
// and the `icons_reproduce` test redraws and compares them.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "app/application.h"
#include "game/principale.h"
#include "platform/png_image.h"
#include "render/gl_renderer.h"

namespace {

constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256, 512};

// Where the board frame sits for one icon: its tilt away from the viewer (degrees about X;
// the game's own view is 70), its offset in view units, its scale and the puck's.
struct View {
  float tiltDegrees;
  float x, y, z;
  float scale;
  float puckScale;  // the game's is 0.7
  float puckY;      // board units; the paddle is at 17.5
};

View ViewFor(int size) {
  // Below 48 px the whole table would leave the puck a pixel or two across: come close to it.
  if (size < 48) return {35, 0, -6, 6, 0.8f, 1.6f, 11};
  return {45, 0, -2.5f, 6, 0.62f, 0.8f, 13.2f};
}

bool DrawIcon(int size, const std::string& path, std::string* error) {
  app::Application application;
  if (!application.Open("Rinkado", size, size, error)) return false;
  if (!application.Renderer().Software()) {
    *error = "the icons are drawn by Mesa's software rasteriser, which this context is not.";
    return false;
  }
  auto stone = application.LoadImage("stone.png", error);
  if (!stone) return false;

  TfPrincipale form(stone);
  form.SetClientSize(static_cast<float>(size), static_cast<float>(size));
  // Only the table, the puck and the player's paddle: no panel, no text, a clear background.
  form.pnlAction->SetVisible(false);
  form.txtGagne->SetVisible(false);

  const View view = ViewFor(size);
  const float half = glm::radians(view.tiltDegrees) / 2;
  glm::quat tilt;
  tilt.x = -std::sin(half);
  tilt.y = 0;
  tilt.z = 0;
  tilt.w = std::cos(half);
  form.dmyPrincipal->LoadOrientation(tilt);
  form.dmyPrincipal->Position.SetPoint({view.x, view.y, view.z});
  form.dmyPrincipal->Scale.SetPoint({view.scale, view.scale, view.scale});
  // The puck just ahead of the paddle, a little to its left, as if just struck.
  form.raquetteJoueur->Position.SetPoint({1.2f, 17.5f, 0.5f});
  form.dmyPalet->Position.SetPoint({-2.2f, view.puckY, 0.5f});
  form.dmyPalet->SetOpacity(1);
  form.dmyPalet->SetVisible(true);
  form.palet->SetVisible(true);
  form.palet->Scale.SetPoint({view.puckScale, view.puckScale, view.puckScale});

  // The background is cleared opaque; drawn once on black and once on white, a pixel that
  // lets a part (1 - a) of the background through reads a*C on black and a*C + (1 - a)*255 on
  // white, which gives its coverage a and colour C back (edges stay smooth).
  int w = 0, h = 0;
  form.affichage3D->Color = 0xFF000000;
  application.PaintNow(form);
  const std::vector<std::uint8_t> onBlack = application.Renderer().ReadPixels(w, h);
  form.affichage3D->Color = 0xFFFFFFFF;
  application.PaintNow(form);
  const std::vector<std::uint8_t> onWhite = application.Renderer().ReadPixels(w, h);
  core::TBitmap picture;
  picture.width = w;
  picture.height = h;
  picture.rgba.resize(onBlack.size());
  for (std::size_t p = 0; p + 3 < onBlack.size(); p += 4) {
    int through = 0;  // the largest channel difference: how much white came through
    for (int c = 0; c < 3; ++c) through = std::max(through, onWhite[p + c] - onBlack[p + c]);
    const int alpha = 255 - std::clamp(through, 0, 255);
    for (int c = 0; c < 3; ++c)
      picture.rgba[p + c] =
          alpha == 0 ? 0 : static_cast<std::uint8_t>(std::min(255, onBlack[p + c] * 255 / alpha));
    picture.rgba[p + 3] = static_cast<std::uint8_t>(alpha);
  }
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  return platform::SavePngFile(path, picture, true, error);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: make_icon <folder> [app id]\n");
    return 2;
  }
  const std::string folder = argv[1];
  const std::string appId = argc > 2 ? argv[2] : "io.github.rinkado.Rinkado";
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // llvmpipe, whatever GPU the machine has, compiling for SSE4.1 at 128-bit vectors: AVX and FMA
  // round differently, and they decide pixels at the icons' edges.
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  setenv("GALLIUM_DRIVER", "llvmpipe", 1);
  setenv("GALLIUM_OVERRIDE_CPU_CAPS", "sse4.1", 1);
  setenv("LP_NATIVE_VECTOR_WIDTH", "128", 1);
  const char* mesaVendor = "/usr/share/glvnd/egl_vendor.d/50_mesa.json";
  if (std::filesystem::exists(mesaVendor)) setenv("__EGL_VENDOR_LIBRARY_FILENAMES", mesaVendor, 1);
  for (int size : kSizes) {
    const std::string dim = std::to_string(size);
    const std::string path = folder + "/" + dim + "x" + dim + "/apps/" + appId + ".png";
    std::string error;
    if (!DrawIcon(size, path, &error)) {
      std::fprintf(stderr, "make_icon: %s\n", error.c_str());
      return 1;
    }
    std::printf("wrote %s\n", path.c_str());
  }
  return 0;
}
