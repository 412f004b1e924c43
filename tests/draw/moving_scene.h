// The scene of the tests of painting in part: a wide slab, a small cube off centre, a cube
// sweeping through the slab and back (in front, inside, behind) while it turns, and a
// translucent cube that must keep blending on top of whatever is painted again beneath it.
#pragma once

#include <cmath>
#include <memory>

#include "draw_support.h"
#include "platform/unit_meshes.h"

namespace draw_testing {

inline std::unique_ptr<platform::TLightMaterialSource> Lit(platform::TAlphaColor diffuse) {
  auto m = std::make_unique<platform::TLightMaterialSource>();
  m->Diffuse = diffuse;
  m->Ambient = 0xFF202020;
  m->Specular = 0xFF606060;
  m->Shininess = 20;
  return m;
}

struct MovingScene {
  std::unique_ptr<platform::TLightMaterialSource> slab = Lit(0xFFFF7F50);
  std::unique_ptr<platform::TLightMaterialSource> mover = Lit(0xFF7FFFD4);
  std::unique_ptr<platform::TLightMaterialSource> marker = Lit(0xFFFFD700);
  std::unique_ptr<platform::TLightMaterialSource> white = Lit(0xFFFFFFFF);
  glm::vec3 markerAt{-1, -1.3f, -0.4f};

  // One scene of the given frame (the sweep takes 30 frames each way).
  void Draw(render::GlRenderer& r, int frame) const {
    const core::Mesh& cube = platform::UnitCubeMesh();
    r.BeginScene(DrawTest::HandCamera());
    r.DrawMesh(cube, glm::scale(glm::mat4(1), glm::vec3(3, 2, 0.5f)), slab.get(), 1);
    r.DrawMesh(cube, glm::scale(glm::translate(glm::mat4(1), markerAt), glm::vec3(0.4f)),
               marker.get(), 1);
    const float t = std::abs(std::fmod(static_cast<float>(frame) / 30.0f, 2.0f) - 1.0f);
    glm::mat4 at = glm::translate(glm::mat4(1), glm::vec3(-1.5f + 3 * t, 0.3f, 0.8f - 1.6f * t));
    at = glm::rotate(at, 3.0f * t, glm::vec3(0.3f, 1, 0.2f));
    r.DrawMesh(cube, glm::scale(at, glm::vec3(0.8f)), mover.get(), 1);
    r.DrawMesh(cube, glm::translate(glm::mat4(1), glm::vec3(0.8f, -0.8f, -1)), white.get(), 0.5f);
    r.EndScene();
  }
};

// A frame drawn whole by a renderer, whatever it drew before.
template <typename Draw>
Image DrawnWhole(render::GlRenderer& r, const Draw& draw) {
  r.ForgetLastFrame();
  r.BeginFrame(kWindowW, kWindowH, kWindowW, kWindowH);
  draw(r);
  r.EndFrame();
  EXPECT_EQ(r.PaintedPixels(), kWindowW * kWindowH);
  Image image;
  image.rgba = r.ReadPixels(image.w, image.h);
  return image;
}

// The same pixels are expected; a few may differ by a level or two (the same triangles drawn
// with another scissor), never a surface: at most 20 pixels differ by more than 2 in a channel.
inline ::testing::AssertionResult SamePicture(const Image& actual, const Image& expected) {
  if (actual.rgba.size() != expected.rgba.size())
    return ::testing::AssertionFailure() << "sizes differ";
  int differing = 0, largest = 0;
  for (std::size_t i = 0; i < actual.rgba.size(); i += 4) {
    int d = 0;
    for (int c = 0; c < 3; ++c)
      d = std::max(d, std::abs(actual.rgba[i + c] - expected.rgba[i + c]));
    largest = std::max(largest, d);
    if (d > 2) ++differing;
  }
  if (differing <= 20) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differing << " pixels differ, by up to " << largest;
}

}  // namespace draw_testing
