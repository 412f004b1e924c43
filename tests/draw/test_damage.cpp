// Painting only what changed: the rectangles a frame repaints, and frames painted that way looking
// exactly like frames painted whole. The frames painted whole come from a renderer that paints
// every frame whole and reads nothing back, as on a GPU: both ways give the same pictures.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "draw_support.h"
#include "moving_scene.h"
#include "platform/unit_meshes.h"
#include "render/damage.h"

using namespace draw_testing;
using render::Damage;
using render::PixelRect;
constexpr auto kAsOnAGpu = render::GlRenderer::PartialFrames::Never;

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
      if (std::none_of(damage.Rects().begin(), damage.Rects().end(), [&](const PixelRect& r) {
            return r.Contains({x, y, x + 1, y + 1});
          }))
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
      // The third joins the second; grown, it now reaches the first, which it did not before.
      {"a merge that reaches an earlier one merges again",
       {{0, 0, 10, 20}, {8, 10, 20, 20}, {8, 0, 20, 10}},
       1,
       400},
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

TEST_F(DrawTest, FramesPaintedWhereTheyChangedLookLikeFramesPaintedWhole) {
  MovingScene scene;
  constexpr int kFrames = 90;
  // The scene with the slab changing colour once, and a panel whose text changes now and then
  // with a dot moving on it.
  auto frameOf = [&](render::GlRenderer& r, int frame) {
    scene.slab->Diffuse = frame < 60 ? 0xFFFF7F50 : 0xFF6495ED;
    scene.Draw(r, frame);
    r.FillRect({0, 500, 345, 540}, 0xFF202830, 4);
    const float dot = 10.0f + 3.0f * static_cast<float>(frame % 50);
    r.FillEllipse({dot, 510, dot + 20, 530}, 0xC0FFFFFF);
    r.DrawText(std::to_string(frame / 10) + " : 0", {100, 505, 245, 535}, 14, 0xFFFFFFFF,
               platform::TTextAlign::Center, platform::TTextAlign::Center, false);
  };
  auto checked = [](int frame) { return frame % 6 == 5 || frame == kFrames - 1; };

  // Both renderers share the window, so the frames drawn whole come first and are kept.
  std::map<int, Image> whole;
  {
    render::GlRenderer painter(kAsOnAGpu);
    std::string error;
    ASSERT_TRUE(painter.Init(&error)) << error;
    for (int frame = 0; frame < kFrames; ++frame)
      if (checked(frame)) whole[frame] = DrawnWhole(painter, [&](auto& r) { frameOf(r, frame); });
    EXPECT_EQ(painter.LastBufferAge(), -1) << "the driver was asked";
    EXPECT_TRUE(painter.ReadablePixels().Empty()) << "the window was read";
  }

  render::GlRenderer painter;
  std::string error;
  ASSERT_TRUE(painter.Init(&error)) << error;
  int partialFrames = 0;
  for (int frame = 0; frame < kFrames; ++frame) {
    painter.BeginFrame(kWindowW, kWindowH, kWindowW, kWindowH);
    frameOf(painter, frame);
    painter.EndFrame();
    if (painter.PaintedPixels() < kWindowW * kWindowH / 2) ++partialFrames;
    if (!checked(frame)) continue;
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    Image image;
    image.rgba = painter.ReadPixels(image.w, image.h);
    EXPECT_TRUE(SamePicture(image, whole[frame]));
  }
  // The software rasteriser these tests run on keeps the last frame: once that is established
  // (a few dozen frames), frames paint only around what moved.
  EXPECT_GE(partialFrames, kFrames / 3);
}

TEST_F(DrawTest, AWindowThatLostTheLastFrameIsPaintedWholeFromThenOn) {
  auto colour = Lit(0xFF7FFFD4);
  const core::Mesh& cube = platform::UnitCubeMesh();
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

// The window's size as the events tell it may run ahead of or behind the driver's buffer while
// the window is resized: nothing is read back from it until a whole frame has been presented at
// a size the driver confirms, and then the frames look as if painted whole.
TEST_F(DrawTest, AWindowBeingResizedIsNotReadUntilItsSizeSettles) {
  MovingScene scene;
  render::GlRenderer painter;
  std::string error;
  ASSERT_TRUE(painter.Init(&error)) << error;
  const long long whole = static_cast<long long>(kWindowW) * kWindowH;
  auto frameAt = [&](int w, int h, int frame) {
    painter.BeginFrame(w, h, static_cast<float>(w), static_cast<float>(h));
    scene.Draw(painter, frame);
    painter.EndFrame();
  };
  int frame = 0;
  do {
    frameAt(kWindowW, kWindowH, frame++);
  } while (painter.PaintedPixels() >= whole && frame < 200);
  ASSERT_LT(painter.PaintedPixels(), whole) << "never trusted the window";
  EXPECT_EQ(painter.ReadablePixels(), (render::PixelRect{0, 0, kWindowW, kWindowH}));

  // Events say 300 x 500 while the surface stays 345 x 540: never settled, never read.
  for (int i = 0; i < 3; ++i, ++frame) {
    frameAt(300, 500, frame);
    EXPECT_TRUE(painter.ReadablePixels().Empty()) << "frame " << i << " at the new size";
    EXPECT_EQ(painter.PaintedPixels(), 300 * 500);
  }
  // Back to the surface's size: one whole frame unread, one whole frame that leaves the mark
  // the next finds, then painting in part again.
  frameAt(kWindowW, kWindowH, frame++);
  EXPECT_TRUE(painter.ReadablePixels().Empty());
  EXPECT_EQ(painter.PaintedPixels(), whole);
  frameAt(kWindowW, kWindowH, frame++);
  EXPECT_EQ(painter.ReadablePixels(), (render::PixelRect{0, 0, kWindowW, kWindowH}));
  EXPECT_EQ(painter.PaintedPixels(), whole);
  frameAt(kWindowW, kWindowH, frame++);
  EXPECT_LT(painter.PaintedPixels(), whole);

  // An expose or a map at the same size: the same wait.
  painter.WindowChanged();
  frameAt(kWindowW, kWindowH, frame++);
  EXPECT_TRUE(painter.ReadablePixels().Empty());
  EXPECT_EQ(painter.PaintedPixels(), whole);
  frameAt(kWindowW, kWindowH, frame++);
  EXPECT_FALSE(painter.ReadablePixels().Empty());

  // And what is on screen is the frame it should be.
  Image image;
  image.rgba = painter.ReadPixels(image.w, image.h);
  render::GlRenderer reference(kAsOnAGpu);
  ASSERT_TRUE(reference.Init(&error)) << error;
  const Image expected = DrawnWhole(reference, [&](auto& r) { scene.Draw(r, frame - 1); });
  EXPECT_TRUE(SamePicture(image, expected));
}

// A frame painted in part right after a change of size (over a buffer the driver says is older,
// holding a frame at this size) is no whole frame at this size: the window is still not read
// when the driver stops telling ages.
TEST_F(DrawTest, AFramePaintedInPartAfterAResizeDoesNotOpenTheWindowToReads) {
  GLuint framebuffer = 0, colour = 0, depth = 0;
  glGenFramebuffers(1, &framebuffer);
  glGenRenderbuffers(1, &colour);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWindowW, kWindowH);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kWindowW, kWindowH);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));

  MovingScene scene;
  render::GlRenderer painter;
  std::string error;
  ASSERT_TRUE(painter.Init(&error)) << error;
  auto frameAt = [&](int w, int h, int age) {
    painter.SetWindowFramebuffer(framebuffer, age);
    painter.BeginFrame(w, h, static_cast<float>(w), static_cast<float>(h));
    scene.Draw(painter, 0);
    painter.EndFrame();
  };
  const long long whole = static_cast<long long>(kWindowW) * kWindowH;
  frameAt(kWindowW, kWindowH, 0);
  frameAt(kWindowW, kWindowH, 1);
  frameAt(300, 500, 1);
  frameAt(kWindowW, kWindowH, 2);
  ASSERT_LT(painter.PaintedPixels(), whole) << "the frame two back was not compared";
  frameAt(kWindowW, kWindowH, -1);
  EXPECT_TRUE(painter.ReadablePixels().Empty());
  EXPECT_EQ(painter.PaintedPixels(), whole);
  // A whole frame at this size settles it.
  frameAt(kWindowW, kWindowH, -1);
  EXPECT_EQ(painter.ReadablePixels(), (PixelRect{0, 0, kWindowW, kWindowH}));

  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &framebuffer);
  glDeleteRenderbuffers(1, &colour);
  glDeleteRenderbuffers(1, &depth);
}

// A window that hands back its back buffers in turn, two or three of them, sometimes the same
// one again: each frame still shows exactly what it should, never a pixel of an older frame.
// Without the driver's word the frames' marks find the rotation out, and the window is painted
// whole from then on. With the buffers' ages reported, a buffer N frames old is painted where
// the frame differs from the one N frames back, from the first frame and all through the
// rotation; one older than the frames on record, or from before the window changed, is painted
// whole.
TEST_F(DrawTest, AWindowThatRotatesItsBuffersNeverShowsAStalePixel) {
  constexpr int kBuffers = 3;
  GLuint framebuffers[kBuffers], colours[kBuffers], depths[kBuffers];
  glGenFramebuffers(kBuffers, framebuffers);
  glGenRenderbuffers(kBuffers, colours);
  glGenRenderbuffers(kBuffers, depths);
  for (int i = 0; i < kBuffers; ++i) {
    glBindRenderbuffer(GL_RENDERBUFFER, colours[i]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWindowW, kWindowH);
    glBindRenderbuffer(GL_RENDERBUFFER, depths[i]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kWindowW, kWindowH);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[i]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colours[i]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depths[i]);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  // Kept for 40 frames (so the window earns trust), then two in turn, then three, then kept
  // again, except that a buffer last used long before comes back for a frame, and again ten
  // frames later for good: more frames old than are kept on record, and with the moving cube
  // in view where it was then.
  constexpr int kFrames = 120;
  auto bufferOf = [](int frame) {
    if (frame < 40) return 0;
    if (frame < 65) return frame % 2;
    if (frame < 90) return frame % 3;
    return frame == 105 || frame >= 115 ? 1 : 0;
  };
  // Its buffers may have been replaced here: this frame and the next, whose buffer holds the
  // frame before the change, are painted whole.
  constexpr int kWindowChangedAt = 50;
  struct Case {
    const char* name;
    bool agesReported;
    // Where frames are painted in part: in the first 10, on buffers 2 and on buffers 3 frames
    // old, and once the rotation has stopped.
    bool partialFirst10, partialAtAge2, partialAtAge3, partialAfterRotation;
  };
  const Case cases[] = {
      {"marks", false, false, false, false, false},
      {"buffer ages", true, true, true, true, true},
  };
  std::string error;
  render::GlRenderer reference(kAsOnAGpu);
  ASSERT_TRUE(reference.Init(&error)) << error;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MovingScene scene;
    render::GlRenderer painter;
    ASSERT_TRUE(painter.Init(&error)) << error;
    int lastUsed[kBuffers] = {-1, -1, -1};
    int stale = 0, partialFirst10 = 0, partial = 0, partialAfterRotation = 0;
    int partialAtAge[5] = {};
    for (int frame = 0; frame < kFrames; ++frame) {
      const int buffer = bufferOf(frame);
      const int age = lastUsed[buffer] < 0 ? 0 : frame - lastUsed[buffer];
      lastUsed[buffer] = frame;
      const GLuint target = framebuffers[buffer];
      glBindFramebuffer(GL_FRAMEBUFFER, target);
      painter.SetWindowFramebuffer(target, c.agesReported ? age : -1);
      if (frame == kWindowChangedAt) painter.WindowChanged();
      painter.BeginFrame(kWindowW, kWindowH, kWindowW, kWindowH);
      scene.Draw(painter, frame);
      painter.EndFrame();
      if (painter.PaintedPixels() < kWindowW * kWindowH) {
        ++partial;
        if (frame < 10) ++partialFirst10;
        if (frame >= 91) ++partialAfterRotation;
        ++partialAtAge[std::clamp(age, 0, 4)];
        EXPECT_TRUE(age == 1 || (c.agesReported && age > 1))
            << "frame " << frame << " painted in part on a buffer " << age << " frames old";
        EXPECT_FALSE(frame == kWindowChangedAt || frame == kWindowChangedAt + 1)
            << "frame " << frame << " painted in part over a buffer from before the change";
      }
      Image image;
      image.rgba = painter.ReadPixels(image.w, image.h);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      const Image expected = DrawnWhole(reference, [&](auto& r) { scene.Draw(r, frame); });
      if (!SamePicture(image, expected)) {
        ++stale;
        ADD_FAILURE() << "frame " << frame << " on buffer " << buffer << ", " << age
                      << " frames old, differs from the frame drawn whole";
      }
    }
    EXPECT_EQ(stale, 0);
    EXPECT_GT(partial, 0) << "the kept buffer was never painted in part";
    EXPECT_EQ(partialFirst10 > 0, c.partialFirst10);
    EXPECT_EQ(partialAtAge[2] > 0, c.partialAtAge2);
    EXPECT_EQ(partialAtAge[3] > 0, c.partialAtAge3);
    EXPECT_EQ(partialAfterRotation > 0, c.partialAfterRotation);
  }
  glDeleteFramebuffers(kBuffers, framebuffers);
  glDeleteRenderbuffers(kBuffers, colours);
  glDeleteRenderbuffers(kBuffers, depths);
}
