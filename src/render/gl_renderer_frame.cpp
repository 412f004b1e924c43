// A frame from start to end: recorded as it is issued, compared with the frame the window's back
// buffer holds, and painted where it changed. On a GPU every frame is painted whole, as the
// driver does not promise what the buffer holds; on a software rasteriser whose driver tells the
// buffer's age, or that is seen to keep the last frame (checked, never assumed), only the
// rectangles around what moved since are painted.
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/gl_renderer.h"
#include "render/shader.h"

namespace render {

void GlRenderer::BeginFrame(int drawableW, int drawableH, float windowW, float windowH) {
  painter_.Cache().DeleteDead();
  drawableW_ = drawableW;
  drawableH_ = drawableH;
  windowW_ = windowW > 0 ? windowW : static_cast<float>(drawableW);
  windowH_ = windowH > 0 ? windowH : static_cast<float>(drawableH);
  scale_ = windowW_ > 0 && drawableW > 0 ? static_cast<float>(drawableW) / windowW_ : 1.0f;
  readGuard_.BeginFrame(drawableW, drawableH);
  readable_ = {};
  frame_.Begin(drawableW_, drawableH_, windowW_, windowH_);
  open2D_ = 0;
  inScene_ = false;
}

void GlRenderer::Close2D() {
  // Whole quads only: a run is drawn as quads.
  const std::size_t end = frame_.batch.size() - frame_.batch.size() % 4;
  if (end <= open2D_) return;
  FrameOp op;
  op.begin = open2D_;
  op.end = end;
  frame_.ops.push_back(op);
  open2D_ = end;
}

void GlRenderer::EndFrame() {
  if (inScene_) EndScene();
  Close2D();
  const PixelRect whole{0, 0, drawableW_, drawableH_};
  if (!ready_ || whole.Empty()) {
    history_.Forget();
    readGuard_.WindowChanged();
    return;
  }
  painter_.Prepare(frame_, atlas_, windowFramebuffer_);
  FrameComparer::Prepare(frame_);

  // What differs from the frame the back buffer holds is all there is to paint. A buffer an
  // age of N frames old missed the N - 1 frames since, so the comparison is with that frame,
  // not the last. (A GPU's buffer is never known: it is not compared at all.)
  damage_.Clear();
  const FrameRecord* held = history_.Back(HeldFrame());
  const bool comparable = held && comparer_.Compare(*held, frame_, damage_);

  // Painted whole when the frame the buffer holds is not known or not comparable, or when most
  // of it changed: each rectangle is a pass over every draw, so then one pass costs less.
  long long changed = 0;
  for (const PixelRect& r : damage_.Rects()) changed += r.Area();
  if (!comparable || changed * 2 > whole.Area()) {
    damage_.Clear();
    damage_.Add(whole, whole);
  }

  if (msaa_.Samples() > 0) msaa_.Bind(drawableW_, drawableH_);
  paintedPixels_ = 0;
  for (const PixelRect& rect : damage_.Rects()) {
    painter_.Paint(frame_, rect);
    paintedPixels_ += rect.Area();
  }
  readGuard_.FramePainted(damage_.Rects().size() == 1 && damage_.Rects().front() == whole);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, drawableW_, drawableH_);
  msaa_.Resolve(windowFramebuffer_);
  MarkFrame();
  // Hand the frame to the driver now: some presents (the offscreen driver's) never flush, and
  // a software rasteriser would then pile frames up and draw them in one long stall.
  glFlush();
  RENDER_CHECK_GL("frame");

  // This frame is on record for the next ones to compare with.
  history_.Push(frame_);
}

// How many frames ago the frame in the back buffer was presented (1: the last one), so that
// painting what changed since is enough; 0 when that is not known.
int GlRenderer::HeldFrame() {
  bufferAge_ = -1;
  if (!software_ || msaa_.Samples() > 0) return 0;
  // Where the driver tells the back buffer's age, its word settles it: nothing is read or marked.
  bufferAge_ = windowFramebuffer_ != 0 ? windowBufferAge_ : driverSurface_.BufferAge();
  if (bufferAge_ >= 0) return bufferAge_;
  if (kept_.Distrusted()) return 0;
  readable_ = ReadableNow();
  if (readable_.Empty()) return 0;
  // Checked on every frame, whether or not it can be compared: the mark is the evidence.
  return kept_.Check(ReadPixel(0, 0)) ? 1 : 0;
}

// After painting: this frame's mark in its first pixel, for the next frame to check.
void GlRenderer::MarkFrame() {
  firstPixelMarked_ = false;
  if (!software_ || msaa_.Samples() > 0 || bufferAge_ >= 0 || kept_.Distrusted() ||
      readable_.Empty()) {
    kept_.Unmarked();
    return;
  }
  firstPixelPainted_ = ReadPixel(0, 0);
  firstPixelMarked_ = true;
  const std::uint32_t marked = kept_.Mark(firstPixelPainted_);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 1, 1);
  glClearColor(static_cast<float>(marked & 0xFF) / 255.0f,
               static_cast<float>((marked >> 8) & 0xFF) / 255.0f,
               static_cast<float>((marked >> 16) & 0xFF) / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}

// What this frame may read of the window: nothing until the guard allows it, and the driver is
// asked the size it has once after each change. (A draw call before the read, to make the driver
// bring its buffers up to date first, was tried: with the window destroyed by another program
// it made the driver's next present crash.)
PixelRect GlRenderer::ReadableNow() {
  if (!readGuard_.MayRead()) return {};
  if (readGuard_.Confirmed()) return readGuard_.ReadableConfirmed();
  int w = drawableW_, h = drawableH_;
  driverSurface_.Size(w, h);  // without an answer, the events' size stands
  return readGuard_.Readable(w, h);
}

std::uint32_t GlRenderer::ReadPixel(int x, int y) {
  std::uint32_t value = 0;
  if (readable_.Contains({x, y, x + 1, y + 1}))
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &value);
  return value;
}

}  // namespace render
