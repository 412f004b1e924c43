// A frame from start to end: recorded as it is issued, compared with the frame the window's back
// buffer holds where frames may be painted in part, and painted where it changed. On a GPU
// every frame is painted whole, as the driver does not promise what the buffer holds; on a
// software rasteriser whose driver tells the buffer's age, or that is seen to keep the last frame
// (checked, never assumed), only the rectangles around what moved since are painted.
#include "render/gl_renderer.h"
#include "render/shader.h"

namespace render {

void GlRenderer::BeginFrame(int drawableW, int drawableH, float windowW, float windowH) {
  painter_.Cache().DeleteDead();
  recorder_.BeginFrame(FrameSize::Of(drawableW, drawableH, windowW, windowH));
  backBuffer_.BeginFrame(drawableW, drawableH);
}

void GlRenderer::EndFrame() {
  FrameRecord& frame = recorder_.EndFrame();
  const PixelRect whole = frame.size.Whole();
  if (!ready_ || whole.Empty()) {
    WindowChanged();
    return;
  }
  painter_.Prepare(frame, atlas_, surface_.Framebuffer());
  PlanPaint(frame);

  if (msaa_.Samples() > 0) msaa_.Bind(frame.size.drawableW, frame.size.drawableH);
  paintedPixels_ = 0;
  for (const PixelRect& rect : damage_.Rects()) {
    painter_.Paint(frame, rect);
    paintedPixels_ += rect.Area();
  }
  painter_.EndPaint(frame);
  msaa_.Resolve(surface_.Framebuffer());
  backBuffer_.EndFrame(damage_.Rects().size() == 1 && damage_.Rects().front() == whole);
  surface_.Flush();
  RENDER_CHECK_GL("frame");

  // This frame is on record for the next ones to compare with.
  history_.Push(frame);
}

void GlRenderer::PlanPaint(const FrameRecord& frame) {
  // What differs from the frame the back buffer holds is all there is to paint. A buffer an
  // age of N frames old missed the N - 1 frames since, so the comparison is with that frame,
  // not the last.
  damage_.Clear();
  const FrameRecord* held = paintInPart_ ? history_.Back(backBuffer_.HeldFrame()) : nullptr;
  const bool comparable = held && comparer_.Compare(*held, frame, damage_);

  // Painted whole when the frame the buffer holds is not known or not comparable, or when most
  // of it changed: each rectangle is a pass over every draw, so then one pass costs less.
  const PixelRect whole = frame.size.Whole();
  long long changed = 0;
  for (const PixelRect& r : damage_.Rects()) changed += r.Area();
  if (!comparable || changed * 2 > whole.Area()) {
    damage_.Clear();
    damage_.Add(whole, whole);
  }
}

}  // namespace render
