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
  batch_.clear();
  sceneDraws_.clear();
  ops_.clear();
  open2D_ = 0;
  inScene_ = false;
}

void GlRenderer::Close2D() {
  // Whole quads only: a run is drawn as quads.
  const std::size_t end = batch_.size() - batch_.size() % 4;
  if (end <= open2D_) return;
  FrameOp op;
  op.begin = open2D_;
  op.end = end;
  ops_.push_back(op);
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
  for (const FrameOp& op : ops_)
    if (op.scene) PrepareScene(op);
  const bool overlayCached = !ops_.empty() && !ops_.back().scene && PrepareOverlay(ops_.back());

  // A GPU paints every frame whole: comparing it with the last one would be wasted.
  bool comparable = false;
  if (software_ && msaaSamples_ == 0)
    ComputeDamage(comparable);
  else
    damage_.Clear();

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
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, msaaW_, msaaH_, 0, 0, msaaW_, msaaH_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  NoteKeptPixel();
  // Hand the frame to the driver now: some presents (the offscreen driver's) never flush, and
  // a software rasteriser would then pile frames up and draw them in one long stall.
  glFlush();
  RENDER_CHECK_GL("frame");

  // This frame is the one the next is compared with.
  ops_.swap(previousOps_);
  sceneDraws_.swap(previousDraws_);
  batch_.swap(previousBatch_);
  previousW_ = drawableW_;
  previousH_ = drawableH_;
  previousWindowW_ = windowW_;
  previousWindowH_ = windowH_;
  previousValid_ = true;
}

// Is the last frame still in the back buffer, so that painting what changed is enough? The
// pixel checked is one the last frame painted. Also reads, for the evidence, the row across the
// middle of the first rectangle this frame is to paint, before it is painted.
bool GlRenderer::LastFrameKept(bool comparable) {
  stripLength_ = 0;
  if (!software_ || msaaSamples_ > 0 || kept_.distrusted) return false;
  if (!comparable) {
    kept_.x = -1;
    return false;
  }
  readable_ = ReadableNow();
  if (readable_.Empty()) {
    kept_.x = -1;
    return false;
  }
  if (kept_.x >= 0 && ReadPixel(kept_.x, kept_.y) != kept_.value) {
    kept_.distrusted = true;
    return false;
  }
  if (!damage_.Empty()) {
    const PixelRect& r = damage_.Rects().front();
    stripX_ = r.x0;
    stripY_ = (r.y0 + r.y1) / 2;
    stripLength_ = std::min(r.x1 - r.x0, kStripLength);
    ReadRow(stripX_, stripY_, stripLength_, stripBefore_);
  }
  return kept_.trusted;
}

// After painting: the pixel the next frame checks, preferably one this frame changed, which is
// the evidence that the buffer is kept (a buffer handed back older would show it as it was).
void GlRenderer::NoteKeptPixel() {
  if (stripLength_ > 0) {
    ReadRow(stripX_, stripY_, stripLength_, stripAfter_);
    int changed = 0;
    while (changed < stripLength_ && stripAfter_[changed] == stripBefore_[changed]) ++changed;
    if (changed < stripLength_ && ++kept_.evidence >= kKeptEvidence) kept_.trusted = true;
    if (changed == stripLength_) changed = 0;
    kept_.x = stripX_ + changed;
    kept_.y = stripY_;
    kept_.value = stripAfter_[changed];
  } else if (kept_.x >= 0 && !kept_.distrusted && !readable_.Empty()) {
    kept_.value = ReadPixel(kept_.x, kept_.y);
  }
}

// What this frame may read of the window. The driver is first made to bring its buffers up to
// date for this frame with a draw call (a clear of one depth pixel, which every painted
// rectangle clears again), so that no read is the call that reallocates them; then it is asked
// the size it has.
PixelRect GlRenderer::ReadableNow() {
  if (!readGuard_.MayRead()) return {};
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 1, 1);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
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

void GlRenderer::ReadRow(int x, int y, int length, std::vector<std::uint32_t>& row) {
  row.assign(static_cast<std::size_t>(length), 0);
  const PixelRect span = PixelRect{x, y, x + length, y + 1}.Intersection(readable_);
  if (span.Empty()) return;
  glReadPixels(span.x0, y, span.x1 - span.x0, 1, GL_RGBA, GL_UNSIGNED_BYTE,
               row.data() + (span.x0 - x));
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

// What each draw of a scene covers on screen, and the translucent ones' distance from the eye.
void GlRenderer::PrepareScene(const FrameOp& op) {
  SelectScene(op);
  for (std::size_t i = op.begin; i < op.end; ++i) {
    SceneDraw& d = sceneDraws_[i];
    d.footprint = Footprint(d);
    if (d.translucent) {
      const glm::vec3 toCentre = glm::vec3(d.model[3]) - scene_.eye;
      d.distance2 = glm::dot(toCentre, toCentre);
    }
  }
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

// The window pixels a draw may cover: its mesh's bounding box projected, a pixel of margin for
// rounding, clipped to the view. All of the view if the box reaches behind the eye.
PixelRect GlRenderer::Footprint(const SceneDraw& d) {
  const PixelRect view{viewX_, viewY_, viewX_ + viewW_, viewY_ + viewH_};
  const GpuMesh* gpu = Upload(*d.mesh);
  if (!gpu) return {};
  const glm::mat4 mvp = viewProj_ * d.model;
  float left = 1, right = -1, bottom = 1, top = -1;  // normalised device coordinates
  for (int corner = 0; corner < 8; ++corner) {
    const glm::vec3 p((corner & 1) ? gpu->boundsMax.x : gpu->boundsMin.x,
                      (corner & 2) ? gpu->boundsMax.y : gpu->boundsMin.y,
                      (corner & 4) ? gpu->boundsMax.z : gpu->boundsMin.z);
    const glm::vec4 clip = mvp * glm::vec4(p, 1);
    if (!(clip.w > 1e-6f)) return view;
    left = std::min(left, clip.x / clip.w);
    right = std::max(right, clip.x / clip.w);
    bottom = std::min(bottom, clip.y / clip.w);
    top = std::max(top, clip.y / clip.w);
  }
  if (!(left <= right && bottom <= top)) return {};
  auto toPixel = [](float ndc, int origin, int size, float margin) {
    const float p = static_cast<float>(origin) + (ndc * 0.5f + 0.5f) * static_cast<float>(size);
    return static_cast<int>(std::clamp(std::floor(p + margin), static_cast<float>(origin),
                                       static_cast<float>(origin + size)));
  };
  const PixelRect box{toPixel(left, viewX_, viewW_, -1), toPixel(bottom, viewY_, viewH_, -1),
                      toPixel(right, viewX_, viewW_, 2), toPixel(top, viewY_, viewH_, 2)};
  return box.Intersection(view);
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
    const SceneDraw& d = sceneDraws_[i];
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
  for (std::size_t i = 0; i < ops_.size(); ++i) {
    const FrameOp& op = ops_[i];
    if (op.scene) {
      PaintScene(op, rect);
      glScissor(rect.x0, rect.y0, rect.x1 - rect.x0, rect.y1 - rect.y0);
    } else if (overlayCached && i + 1 == ops_.size()) {
      DrawOverlayImage();
    } else {
      Draw2D(op.begin, op.end);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// What changed since the last frame

void GlRenderer::ComputeDamage(bool& comparable) {
  const PixelRect whole{0, 0, drawableW_, drawableH_};
  damage_.Clear();
  comparable = previousValid_ && drawableW_ == previousW_ && drawableH_ == previousH_ &&
               windowW_ == previousWindowW_ && windowH_ == previousWindowH_ &&
               ops_.size() == previousOps_.size();
  for (std::size_t i = 0; comparable && i < ops_.size(); ++i) {
    const FrameOp& a = previousOps_[i];
    const FrameOp& b = ops_[i];
    comparable = a.scene == b.scene && (!a.scene || a.view == b.view);
  }
  if (!comparable) {
    damage_.Add(whole, whole);
    return;
  }
  for (std::size_t i = 0; i < ops_.size(); ++i) {
    if (ops_[i].scene)
      DiffScenes(previousOps_[i], ops_[i]);
    else
      Diff2D(previousOps_[i], ops_[i]);
  }
}

void GlRenderer::DiffScenes(const FrameOp& before, const FrameOp& now) {
  const PixelRect whole{0, 0, drawableW_, drawableH_};
  // Each draw is matched with the previous frame's first unmatched draw of the same mesh; a draw
  // that differs in anything paints its old and new places.
  const std::size_t count = before.end - before.begin;
  matched_.assign(count, 0);
  char* matched = matched_.data();
  for (std::size_t i = now.begin; i < now.end; ++i) {
    const SceneDraw& d = sceneDraws_[i];
    bool same = false, found = false;
    for (std::size_t j = 0; j < count; ++j) {
      const SceneDraw& old = previousDraws_[before.begin + j];
      if (matched[j] || old.mesh != d.mesh || old.lines != d.lines) continue;
      matched[j] = found = true;
      same = old.SameAs(d) && old.footprint == d.footprint;
      if (!same) damage_.Add(old.footprint, whole);
      break;
    }
    if (!found || !same) damage_.Add(d.footprint, whole);
  }
  for (std::size_t j = 0; j < count; ++j)
    if (!matched[j]) damage_.Add(previousDraws_[before.begin + j].footprint, whole);
}

PixelRect GlRenderer::QuadBox(const Vertex2D* quad) const {
  float left = quad[0].x, right = left, top = quad[0].y, bottom = top;
  for (int i = 1; i < 4; ++i) {
    left = std::min(left, quad[i].x);
    right = std::max(right, quad[i].x);
    top = std::min(top, quad[i].y);
    bottom = std::max(bottom, quad[i].y);
  }
  // The canvas maps the window's units onto the drawable; a pixel of margin for rounding.
  const float sx = static_cast<float>(drawableW_) / windowW_;
  const float sy = static_cast<float>(drawableH_) / windowH_;
  return {static_cast<int>(std::floor(left * sx)) - 1,
          drawableH_ - static_cast<int>(std::ceil(bottom * sy)) - 1,
          static_cast<int>(std::ceil(right * sx)) + 1,
          drawableH_ - static_cast<int>(std::floor(top * sy)) + 1};
}

void GlRenderer::Diff2D(const FrameOp& before, const FrameOp& now) {
  const PixelRect whole{0, 0, drawableW_, drawableH_};
  const Vertex2D* a = previousBatch_.data() + before.begin;
  const Vertex2D* b = batch_.data() + now.begin;
  const std::size_t countA = before.end - before.begin, countB = now.end - now.begin;
  if (countA == countB) {
    for (std::size_t q = 0; q < countB; q += 4) {
      if (std::memcmp(a + q, b + q, 4 * sizeof(Vertex2D)) == 0) continue;
      damage_.Add(QuadBox(a + q), whole);
      damage_.Add(QuadBox(b + q), whole);
    }
    return;
  }
  // Quads came or went: everything either run covers.
  PixelRect box;
  for (std::size_t q = 0; q < countA; q += 4) box = box.Union(QuadBox(a + q));
  for (std::size_t q = 0; q < countB; q += 4) box = box.Union(QuadBox(b + q));
  damage_.Add(box, whole);
}

}  // namespace render
