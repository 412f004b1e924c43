// Painting only what changed: the rectangles a frame repaints, and frames painted that way looking
// exactly like frames painted whole.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "draw_support.h"
#include "platform/unit_meshes.h"
#include "render/damage.h"

using namespace draw_testing;
using render::Damage;
using render::PixelRect;

namespace {

long long Covered(const Damage& damage) {
  long long area = 0;
  for (const PixelRect& r : damage.Rects()) area += r.Area();
  return area;
}

bool Covers(const Damage& damage, const PixelRect& wanted) {
  // Every pixel of wanted lies in some rectangle (checked pixel by pixel: the cases are small).
  for (int y = wanted.y0; y < wanted.y1; ++y)
    for (int x = wanted.x0; x < wanted.x1; ++x)
      if (std::none_of(damage.Rects().begin(), damage.Rects().end(),
                       [&](const PixelRect& r) { return r.Contains({x, y, x + 1, y + 1}); }))
        return false;
  return true;
}

}  // namespace

TEST(Damage, RectanglesCoverWhatWasAddedWithoutPaintingAnyPixelTwice) {
  const PixelRect bounds{0, 0, 100, 100};
  struct Case {
    const char* name;
    std::vector<PixelRect> added;
    std::size_t rects;     // rectangles left
    long long maxCovered;  // pixels they cover at most
  };
  const std::vector<Case> cases = {
      {"apart stay apart", {{0, 0, 10, 10}, {50, 50, 60, 60}}, 2, 200},
      {"inside another vanishes", {{0, 0, 40, 40}, {10, 10, 20, 20}}, 1, 1600},
      {"around another swallows it", {{10, 10, 20, 20}, {0, 0, 40, 40}}, 1, 1600},
      // Two halves of a square overlapping by a strip: one square, 400 pixels, not 440.
      {"overlapping merge when that paints less", {{0, 0, 20, 11}, {0, 9, 20, 20}}, 1, 400},
      // A thin cross: merged it would be a 40 x 40 square, far more than the two bars.
      {"a cross stays two bars", {{0, 18, 40, 22}, {18, 0, 22, 40}}, 2, 320},
      {"clipped to the bounds", {{-10, -10, 10, 10}, {95, 95, 120, 120}}, 2, 125},
      {"nothing outside the bounds", {{100, 0, 120, 10}, {5, 5, 5, 9}}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Damage damage;
    for (const PixelRect& r : c.added) damage.Add(r, bounds);
    EXPECT_EQ(damage.Rects().size(), c.rects);
    EXPECT_LE(Covered(damage), c.maxCovered);
    for (const PixelRect& r : c.added) EXPECT_TRUE(Covers(damage, r.Intersection(bounds)));
  }
}

TEST(Damage, ManyRectanglesAreMergedIntoAFewThatStillCoverThem) {
  const PixelRect bounds{0, 0, 400, 400};
  Damage damage;
  std::vector<PixelRect> added;
  for (int i = 0; i < 12; ++i) {
    const PixelRect r{(i * 37) % 360, (i * 91) % 360, (i * 37) % 360 + 8, (i * 91) % 360 + 8};
    added.push_back(r);
    damage.Add(r, bounds);
    ASSERT_LE(static_cast<int>(damage.Rects().size()), Damage::kMaxRects);
  }
  for (const PixelRect& r : added) EXPECT_TRUE(Covers(damage, r));
}

// ---------------------------------------------------------------------------------------------
// Frames painted where they changed

namespace {

std::unique_ptr<platform::TLightMaterialSource> Lit(platform::TAlphaColor diffuse) {
  auto m = std::make_unique<platform::TLightMaterialSource>();
  m->Diffuse = diffuse;
  m->Ambient = 0xFF202020;
  m->Specular = 0xFF606060;
  m->Shininess = 20;
  return m;
}

}  // namespace

TEST_F(DrawTest, FramesPaintedWhereTheyChangedLookLikeFramesPaintedWhole) {
  auto slabColour = Lit(0xFFFF7F50);
  auto moverColour = Lit(0xFF7FFFD4);
  auto glassColour = Lit(0xFFFFFFFF);
  const platform::Mesh& cube = platform::UnitCubeMesh();
  constexpr int kFrames = 90;
  // A slab that stays (it changes colour once), a cube sweeping through it and back, a
  // translucent cube that stays, a panel whose text changes now and then and a dot moving on it.
  auto frameOf = [&](render::GlRenderer& r, int frame) {
    slabColour->Diffuse = frame < 60 ? 0xFFFF7F50 : 0xFF6495ED;
    r.BeginFrame(kWindowW, kWindowH, kWindowW, kWindowH);
    r.BeginScene(HandCamera());
    r.DrawMesh(cube, glm::scale(glm::mat4(1), glm::vec3(3, 2, 0.5f)), slabColour.get(), 1);
    // Off centre, so that a picture turned over would show.
    r.DrawMesh(cube, glm::scale(glm::translate(glm::mat4(1), glm::vec3(-1, -1.3f, -0.4f)), glm::vec3(0.4f)),
               glassColour.get(), 1);
    const float t = std::abs(std::fmod(static_cast<float>(frame) / 30.0f, 2.0f) - 1.0f);
    glm::mat4 mover = glm::translate(glm::mat4(1), glm::vec3(-1.5f + 3 * t, 0.3f, 0.8f - 1.6f * t));
    mover = glm::rotate(mover, 3.0f * t, glm::vec3(0.3f, 1, 0.2f));
    r.DrawMesh(cube, glm::scale(mover, glm::vec3(0.8f)), moverColour.get(), 1);
    r.DrawMesh(cube, glm::translate(glm::mat4(1), glm::vec3(0.8f, -0.8f, -1)), glassColour.get(),
               0.5f);
    r.EndScene();
    r.FillRect({0, 500, 345, 540}, 0xFF202830, 4);
    r.FillEllipse({10.0f + 3.0f * static_cast<float>(frame % 50), 510, 30.0f + 3.0f * static_cast<float>(frame % 50), 530},
                  0xC0FFFFFF);
    r.DrawText(std::to_string(frame / 10) + " : 0", {100, 505, 245, 535}, 14, 0xFFFFFFFF,
               platform::TTextAlign::Center, platform::TTextAlign::Center, false);
    r.EndFrame();
  };
  auto readBack = [](render::GlRenderer& r) {
    Image image;
    image.rgba = r.ReadPixels(image.w, image.h);
    return image;
  };
  auto checked = [](int frame) { return frame % 6 == 5 || frame == kFrames - 1; };

  // Both renderers share the window, so the frames drawn whole come first and are kept.
  std::map<int, Image> whole;
  {
    render::GlRenderer painter;
    std::string error;
    ASSERT_TRUE(painter.Init(&error)) << error;
    for (int frame = 0; frame < kFrames; ++frame) {
      // An empty scene first: nothing has stayed, so nothing comes from the steady layer.
      painter.BeginFrame(kWindowW, kWindowH, kWindowW, kWindowH);
      painter.BeginScene(HandCamera());
      painter.EndScene();
      painter.EndFrame();
      painter.ForgetLastFrame();
      frameOf(painter, frame);
      EXPECT_EQ(painter.PaintedPixels(), kWindowW * kWindowH);
      EXPECT_EQ(painter.DrawsFromLayer(), 0);
      if (checked(frame)) whole[frame] = readBack(painter);
    }
  }

  render::GlRenderer painter;
  std::string error;
  ASSERT_TRUE(painter.Init(&error)) << error;
  int partialFrames = 0;
  for (int frame = 0; frame < kFrames; ++frame) {
    frameOf(painter, frame);
    if (painter.PaintedPixels() < kWindowW * kWindowH / 2) ++partialFrames;
    if (!checked(frame)) continue;
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    const Image image = readBack(painter);
    const Image& expected = whole[frame];
    ASSERT_EQ(image.rgba.size(), expected.rgba.size());
    int differing = 0, largest = 0;
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
      int d = 0;
      for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(image.rgba[i + c] - expected.rgba[i + c]));
      largest = std::max(largest, d);
      if (d > 2) ++differing;
    }
    EXPECT_LE(differing, 20) << "largest difference " << largest;
  }
  // The software rasteriser these tests run on keeps the last frame: once that is established
  // (a few dozen frames), frames paint only around what moved.
  EXPECT_GE(partialFrames, kFrames / 3);
}

TEST_F(DrawTest, AWindowThatLostTheLastFrameIsPaintedWholeFromThenOn) {
  auto colour = Lit(0xFF7FFFD4);
  const platform::Mesh& cube = platform::UnitCubeMesh();
  auto frameOf = [&](render::GlRenderer& r, int frame) {
    r.BeginFrame(kWindowW, kWindowH, kWindowW, kWindowH);
    r.BeginScene(HandCamera());
    const float x = -1.5f + 0.05f * static_cast<float>(frame % 60);
    r.DrawMesh(cube, glm::translate(glm::mat4(1), glm::vec3(x, 0, 0)), colour.get(), 1);
    r.EndScene();
    r.EndFrame();
  };
  render::GlRenderer painter;
  std::string error;
  ASSERT_TRUE(painter.Init(&error)) << error;
  int frame = 0;
  do {
    frameOf(painter, frame++);
  } while (painter.PaintedPixels() >= kWindowW * kWindowH && frame < 200);
  ASSERT_LT(painter.PaintedPixels(), kWindowW * kWindowH) << "never trusted the window";

  // Someone else paints the window red, unknown to the painter (as a driver that hands back
  // another buffer would).
  render::GlRenderer other;
  ASSERT_TRUE(other.Init(&error)) << error;
  other.BeginFrame(kWindowW, kWindowH, kWindowW, kWindowH);
  other.FillRect({0, 0, kWindowW, kWindowH}, 0xFFFF0000);
  other.EndFrame();

  for (int i = 0; i < 3; ++i, ++frame) {
    SCOPED_TRACE(testing::Message() << "frame " << i << " after");
    frameOf(painter, frame);
    EXPECT_EQ(painter.PaintedPixels(), kWindowW * kWindowH);
    Image image;
    image.rgba = painter.ReadPixels(image.w, image.h);
    int red = 0;
    for (std::size_t p = 0; p < image.rgba.size(); p += 4)
      red += image.rgba[p] == 255 && image.rgba[p + 1] == 0 && image.rgba[p + 2] == 0;
    EXPECT_EQ(red, 0);
  }
}
