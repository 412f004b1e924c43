// Shared set-up of the drawing tests: one 345 x 540 window with the real renderer, opened on
// first use through SDL's offscreen driver, and helpers to render a frame and probe its pixels.
// With RINKADO_DRAW_WHOLE_FRAMES=1 (the "whole_frames." run of the tests) the shared renderer
// paints every frame whole and reads nothing back, as on a GPU.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "app/window.h"
#include "platform/context.h"
#include "render/gl_renderer.h"

namespace draw_testing {

constexpr int kWindowW = 345;
constexpr int kWindowH = 540;

struct Rgb {
  int r = 0, g = 0, b = 0;
};

inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

inline Rgb FromArgb(platform::TAlphaColor c) {
  return {static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF),
          static_cast<int>(c & 0xFF)};
}

// A read-back frame, rows top to bottom.
struct Image {
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgba;
  Rgb At(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h) return {-1, -1, -1};
    const std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * w + x) * 4;
    return {p[0], p[1], p[2]};
  }
  Rgb At(float x, float y) const { return At(static_cast<int>(x), static_cast<int>(y)); }
};

inline ::testing::AssertionResult Near(const Rgb& actual, const Rgb& expected, int tolerance) {
  if (std::abs(actual.r - expected.r) <= tolerance &&
      std::abs(actual.g - expected.g) <= tolerance && std::abs(actual.b - expected.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "pixel " << actual << ", expected " << expected << " within " << tolerance;
}

// The paddles' aquamarine, lit or in the shade of the far end: strong green, blue well above red.
inline bool Aquamarineish(const Rgb& c) { return c.g > 150 && c.b > c.r + 30 && c.g > c.r + 40; }

// The window and renderer live for the whole test program; the renderer goes first so its GL
// objects are freed while the context exists.
class DrawEnvironment {
 public:
  static render::GlRenderer::PartialFrames SharedPartialFrames() {
    const char* whole = std::getenv("RINKADO_DRAW_WHOLE_FRAMES");
    return whole && std::string(whole) == "1" ? render::GlRenderer::PartialFrames::Never
                                              : render::GlRenderer::PartialFrames::Auto;
  }
  static DrawEnvironment& Get() {
    static DrawEnvironment env;
    return env;
  }
  bool Ok() const { return ok_; }
  const std::string& Error() const { return error_; }
  app::Window& Window() { return window_; }
  render::GlRenderer& Renderer() { return *renderer_; }

 private:
  DrawEnvironment() {
    // The window refuses SDL's invisible driver unless it is named explicitly.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ok_ = window_.Open("draw tests", kWindowW, kWindowH, true, &error_);
    if (!ok_) return;
    renderer_ = std::make_unique<render::GlRenderer>(SharedPartialFrames());
    ok_ = renderer_->Init(&error_);
  }
  ~DrawEnvironment() {
    renderer_.reset();
    window_.Close();
  }
  app::Window window_;
  std::unique_ptr<render::GlRenderer> renderer_;
  bool ok_ = false;
  std::string error_;
};

class DrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DrawEnvironment& env = DrawEnvironment::Get();
    ASSERT_TRUE(env.Ok()) << env.Error();
    ASSERT_EQ(env.Window().DrawableWidth(), kWindowW);
    ASSERT_EQ(env.Window().DrawableHeight(), kWindowH);
    // Each test starts from a frame painted whole, whatever the last one left in the window.
    env.Renderer().ForgetLastFrame();
  }

  render::GlRenderer& R() { return DrawEnvironment::Get().Renderer(); }

  // One frame at one pixel per window unit: draw() issues the calls, the result is read back.
  Image Frame(const std::function<void(render::GlRenderer&)>& draw) {
    return FrameAt(kWindowW, kWindowH, draw);
  }
  // The same with a window of windowW x windowH units over the drawable (scale = 345/windowW).
  Image FrameAt(float windowW, float windowH,
                const std::function<void(render::GlRenderer&)>& draw) {
    render::GlRenderer& r = R();
    r.BeginFrame(kWindowW, kWindowH, windowW, windowH);
    draw(r);
    r.EndFrame();
    Image image;
    image.rgba = r.ReadPixels(image.w, image.h);
    return image;
  }


 public:
  // A camera at (0, 0, -5) looking at the origin, screen Y down (as the game's scene frame),
  // over the whole window.
  static platform::SceneSetup HandCamera() {
    platform::SceneSetup s;
    s.viewRect = {0, 0, static_cast<float>(kWindowW), static_cast<float>(kWindowH)};
    s.clearColor = platform::TAlphaColors::Black;
    s.eye = {0, 0, -5};
    s.view = glm::lookAt(s.eye, glm::vec3(0), glm::vec3(0, -1, 0));
    s.projection = glm::perspective(glm::radians(45.0f), static_cast<float>(kWindowW) / kWindowH,
                                    1.0f, 100.0f);
    s.hasLight = true;
    s.lightDirection = {0, 0, 1};  // from behind the camera, straight onto faces towards it
    s.lightColor = platform::TAlphaColors::White;
    return s;
  }
};

}  // namespace draw_testing
