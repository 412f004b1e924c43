// When the panel's cached image may be copied instead of drawing its shapes: only while the run
// is the same, vertex for vertex, at the same window and drawable size. Decided on the CPU.
#include <gtest/gtest.h>

#include "render/overlay_image.h"

using render::FrameOp;
using render::FrameRecord;
using render::Vertex2D;

namespace {

FrameRecord Panel(int drawableW, float windowW) {
  FrameRecord f;
  f.Begin(render::FrameSize::Of(drawableW, 540, windowW, 540));
  for (int i = 0; i < 8; ++i)
    f.batch.push_back({float(i), 500, 0, 0, 10, 10, 0, 0, 1, 1, 1, 1, 0, 0, 0});
  FrameOp op;
  op.begin = 0;
  op.end = f.batch.size();
  f.ops.push_back(op);
  return f;
}

TEST(OverlayImage, TheSameRunAtTheSameSizeIsTheSameAsTheLast) {
  struct Case {
    const char* change;
    void (*apply)(FrameRecord&);
    bool same;
  };
  const Case cases[] = {
      {"nothing", [](FrameRecord&) {}, true},
      {"a colour in the last quad", [](FrameRecord& f) { f.batch.back().g = 0.5f; }, false},
      {"a quad fewer",
       [](FrameRecord& f) {
         f.batch.resize(4);
         f.ops.back().end = 4;
       },
       false},
      {"the window's size (same pixels)", [](FrameRecord& f) { f.size.windowW = 690; }, false},
      {"the drawable's size", [](FrameRecord& f) { f.size.drawableW = 690; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    render::OverlayImage image;
    const FrameRecord first = Panel(345, 345);
    EXPECT_FALSE(image.SameAsLast(first, first.ops.back())) << "nothing remembered yet";
    FrameRecord next = Panel(345, 345);
    c.apply(next);
    EXPECT_EQ(image.SameAsLast(next, next.ops.back()), c.same);
    EXPECT_FALSE(image.Valid()) << "no image was drawn";
    // What changed is remembered: the same run again is the same.
    EXPECT_TRUE(image.SameAsLast(next, next.ops.back()));
  }
}

TEST(OverlayImage, ForgettingMakesTheNextRunNew) {
  render::OverlayImage image;
  const FrameRecord f = Panel(345, 345);
  image.SameAsLast(f, f.ops.back());
  image.Forget();
  EXPECT_FALSE(image.SameAsLast(f, f.ops.back()));
}

}  // namespace
