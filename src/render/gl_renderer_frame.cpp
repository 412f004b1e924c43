// A frame from start to end: recorded as it is issued, compared with the last one, and painted
// where it changed. On a GPU every frame is painted whole, as the driver does not promise to keep
// the last one; on a software rasteriser that keeps it (checked, never assumed) only the
// rectangles around what moved are painted.
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/colour.h"
#include "render/gl_renderer.h"
#include "render/shader.h"

namespace render {

void GlRenderer::BeginFrame(int drawableW, int drawableH, float windowW, float windowH) {
  DeleteDeadObjects();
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
    previousValid_ = false;
    readGuard_.WindowChanged();
    return;
  }
  Upload2D();
  FrameComparer::Prepare(frame_);
  const bool overlayCached =
      !frame_.ops.empty() && !frame_.ops.back().scene && PrepareOverlay(frame_.ops.back());

  // A GPU paints every frame whole: comparing it with the last one would be wasted.
  bool comparable = false;
  damage_.Clear();
  if (software_ && msaaSamples_ == 0) {
    comparable = previousValid_ && comparer_.Compare(previous_, frame_, damage_);
    if (!comparable) {
      damage_.Clear();
      damage_.Add(whole, whole);
    }
  }

  // Painted whole when the last frame is not known to be there, or when most of it changed:
  // each rectangle is a pass over every draw, so then one pass costs less.
  long long changed = 0;
  for (const PixelRect& r : damage_.Rects()) changed += r.Area();
  if (!LastFrameKept(comparable) || changed * 2 > whole.Area()) {
    damage_.Clear();
    damage_.Add(whole, whole);
  }

  if (msaaSamples_ > 0) BindMsaaTarget(drawableW_, drawableH_);
  paintedPixels_ = 0;
  for (const PixelRect& rect : damage_.Rects()) {
    PaintFrame(rect, overlayCached);
    paintedPixels_ += rect.Area();
  }
  readGuard_.FramePainted(damage_.Rects().size() == 1 && damage_.Rects().front() == whole);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, drawableW_, drawableH_);
  if (msaaSamples_ > 0 && msaaFbo_) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, windowFramebuffer_);
    glBlitFramebuffer(0, 0, msaaW_, msaaH_, 0, 0, msaaW_, msaaH_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, windowFramebuffer_);
  }
  MarkFrame();
  // Hand the frame to the driver now: some presents (the offscreen driver's) never flush, and
  // a software rasteriser would then pile frames up and draw them in one long stall.
  glFlush();
  RENDER_CHECK_GL("frame");

  // This frame is the one the next is compared with.
  std::swap(frame_, previous_);
  previousValid_ = true;
}

// Is the last frame still in the back buffer, so that painting what changed is enough?
bool GlRenderer::LastFrameKept(bool comparable) {
  if (!software_ || msaaSamples_ > 0 || kept_.Distrusted()) return false;
  readable_ = ReadableNow();
  if (readable_.Empty()) return false;
  // Checked even for a frame that cannot be compared: the mark is the evidence.
  const bool kept = kept_.Check(ReadPixel(0, 0));
  return kept && comparable;
}

// After painting: this frame's mark in its first pixel, for the next frame to check.
void GlRenderer::MarkFrame() {
  firstPixelMarked_ = false;
  if (!software_ || msaaSamples_ > 0 || kept_.Distrusted() || readable_.Empty()) {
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


// ---------------------------------------------------------------------------------------------
// Scenes

void GlRenderer::SelectScene(const FrameOp& op) {
  scene_ = op.view.setup;
  viewProj_ = scene_.projection * scene_.view;
  viewX_ = op.view.x;
  viewY_ = op.view.y;
  viewW_ = op.view.width;
  viewH_ = op.view.height;
}

// The camera and light of the selected scene, for the mesh program.
void GlRenderer::SetSceneUniforms() {
  glUseProgram(meshProgram_);
  const auto& u = meshUniforms_;
  glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, &viewProj_[0][0]);
  glUniform3fv(u.eye, 1, &scene_.eye[0]);
  glUniform1i(u.lit, scene_.hasLight ? 1 : 0);
  const glm::vec3 toLight = -glm::normalize(scene_.lightDirection);
  glUniform3fv(u.toLight, 1, &toLight[0]);
  const Rgba light = Unpack(scene_.lightColor);
  glUniform3f(u.lightColor, light.r, light.g, light.b);
}

void GlRenderer::PaintScene(const FrameOp& op, const PixelRect& rect) {
  SelectScene(op);
  const PixelRect clip = rect.Intersection({viewX_, viewY_, viewX_ + viewW_, viewY_ + viewH_});
  if (clip.Empty()) return;
  glViewport(viewX_, viewY_, viewW_, viewH_);
  glEnable(GL_SCISSOR_TEST);
  glScissor(clip.x0, clip.y0, clip.x1 - clip.x0, clip.y1 - clip.y0);
  SetSceneUniforms();
  const Rgba clear = Unpack(scene_.clearColor);
  glClearColor(clear.r, clear.g, clear.b, clear.a);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  translucent_.clear();
  for (std::size_t i = op.begin; i < op.end; ++i) {
    const SceneDraw& d = frame_.draws[i];
    if (d.footprint.Intersection(clip).Empty()) continue;  // nothing of it here
    if (d.translucent)
      translucent_.push_back(&d);
    else
      Draw(d);
  }
  // Translucent draws last, farthest first, so each blends over everything behind it; equal
  // distances keep the order they came in.
  // (std::sort with the draws' places as the tie-break: stable_sort would allocate.)
  std::sort(translucent_.begin(), translucent_.end(), [](const SceneDraw* a, const SceneDraw* b) {
    if (a->distance2 != b->distance2) return a->distance2 > b->distance2;
    return a < b;
  });
  for (const SceneDraw* d : translucent_) Draw(*d);
  translucent_.clear();
  glDisable(GL_DEPTH_TEST);
  glViewport(0, 0, drawableW_, drawableH_);
  RENDER_CHECK_GL("scene");
}

// ---------------------------------------------------------------------------------------------
// Painting a rectangle of the frame: everything recorded, clipped to it.

void GlRenderer::PaintFrame(const PixelRect& rect, bool overlayCached) {
  glViewport(0, 0, drawableW_, drawableH_);
  glEnable(GL_SCISSOR_TEST);
  glScissor(rect.x0, rect.y0, rect.x1 - rect.x0, rect.y1 - rect.y0);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClearDepth(1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  for (std::size_t i = 0; i < frame_.ops.size(); ++i) {
    const FrameOp& op = frame_.ops[i];
    if (op.scene) {
      PaintScene(op, rect);
      glScissor(rect.x0, rect.y0, rect.x1 - rect.x0, rect.y1 - rect.y0);
    } else if (overlayCached && i + 1 == frame_.ops.size()) {
      DrawOverlayImage();
    } else {
      Draw2D(op.begin, op.end);
    }
  }
}

}  // namespace render
