// The 2D canvas: shapes and text recorded as quads over the frame, each quad's coverage worked
// out per pixel by the canvas shader; and on a software rasteriser, the cached image of the 2D
// drawn last (the panel).
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/colour.h"
#include "render/gl_renderer.h"
#include "render/shader.h"

namespace render {

using platform::TAlphaColor;
using platform::TRectF;
using platform::TTextAlign;

// ---------------------------------------------------------------------------------------------
// 2D canvas

void GlRenderer::AddQuad(float x0, float y0, float x1, float y1, float cx, float cy, float halfW,
                         float halfH, float radius, float thickness, const float rgba[4],
                         float u0, float v0, float u1, float v1, Shape2D kind) {
  const float k = static_cast<float>(kind);
  const float xs[4] = {x0, x1, x1, x0};
  const float ys[4] = {y0, y0, y1, y1};
  const float us[4] = {u0, u1, u1, u0};
  const float vs[4] = {v0, v0, v1, v1};
  for (int i = 0; i < 4; ++i) {
    frame_.batch.push_back({xs[i], ys[i], xs[i] - cx, ys[i] - cy, halfW, halfH, radius, thickness,
                      rgba[0], rgba[1], rgba[2], rgba[3], us[i], vs[i], k});
  }
}

void GlRenderer::AddShape(const TRectF& r, TAlphaColor color, Shape2D kind, float radius,
                          float thickness) {
  if ((color >> 24) == 0 || r.Width() <= 0 || r.Height() <= 0) return;
  const Rgba c = Unpack(color);
  const float rgba[4] = {c.r * c.a, c.g * c.a, c.b * c.a, c.a};
  // One pixel of margin so the anti-aliased edge has room outside the shape.
  const float m = 1.0f / scale_;
  const float cx = (r.Left + r.Right) * 0.5f, cy = (r.Top + r.Bottom) * 0.5f;
  AddQuad(r.Left - m, r.Top - m, r.Right + m, r.Bottom + m, cx, cy, r.Width() * 0.5f,
          r.Height() * 0.5f, radius, thickness, rgba, 0, 0, 0, 0, kind);
}

void GlRenderer::FillRect(const TRectF& r, TAlphaColor color, float cornerRadius) {
  AddShape(r, color, kFillRect, cornerRadius, 0);
}

void GlRenderer::StrokeRect(const TRectF& r, TAlphaColor color, float thickness,
                            float cornerRadius) {
  if (thickness <= 0) return;
  AddShape(r, color, kStrokeRect, cornerRadius, thickness);
}

void GlRenderer::FillEllipse(const TRectF& r, TAlphaColor color) {
  AddShape(r, color, kEllipse, 0, 0);
}

int GlRenderer::PixelSize(float fontSize) const {
  return std::max(1, static_cast<int>(std::lround(fontSize * scale_)));
}

void GlRenderer::DrawText(std::string_view utf8, const TRectF& r, float fontSize,
                          TAlphaColor color, TTextAlign horz, TTextAlign vert, bool wordWrap) {
  if (!ready_ || utf8.empty() || (color >> 24) == 0) return;
  // Glyphs are rasterised at device pixels and placed on whole pixels so text stays crisp.
  const int pixelSize = PixelSize(fontSize);
  const float boxW = r.Width() * scale_, boxH = r.Height() * scale_;
  atlas_.Layout(utf8, pixelSize, wordWrap ? boxW : 0, wordWrap, layout_);
  if (layout_.glyphs.empty()) return;

  float top = r.Top * scale_;
  if (vert == TTextAlign::Center) top += (boxH - layout_.height) * 0.5f;
  if (vert == TTextAlign::Trailing) top += boxH - layout_.height;
  top = std::round(top);

  const Rgba c = Unpack(color);
  const float rgba[4] = {c.r * c.a, c.g * c.a, c.b * c.a, c.a};
  const float inv = 1.0f / scale_;
  const auto& glyphs = layout_.glyphs;
  // Lines are runs of glyphs on the same baseline; each is aligned on its own.
  std::size_t first = 0;
  while (first < glyphs.size()) {
    auto baseline = [&](std::size_t i) { return glyphs[i].y + glyphs[i].glyph->bearingY; };
    std::size_t last = first + 1;
    while (last < glyphs.size() && std::fabs(baseline(last) - baseline(first)) < 0.5f) ++last;
    const text::PlacedGlyph& a = glyphs[first];
    const text::PlacedGlyph& b = glyphs[last - 1];
    const float penStart = a.x - a.glyph->bearingX;
    const float lineW = b.x - b.glyph->bearingX + b.glyph->advance - penStart;
    float left = r.Left * scale_;
    if (horz == TTextAlign::Center) left += (boxW - lineW) * 0.5f - penStart;
    if (horz == TTextAlign::Trailing) left += boxW - lineW - penStart;
    left = std::round(left);
    for (std::size_t i = first; i < last; ++i) {
      const text::Glyph& g = *glyphs[i].glyph;
      if (g.width <= 0 || g.height <= 0) continue;
      const float x0 = (left + glyphs[i].x) * inv, y0 = (top + glyphs[i].y) * inv;
      const float x1 = x0 + g.width * inv, y1 = y0 + g.height * inv;
      AddQuad(x0, y0, x1, y1, 0, 0, 0, 0, 0, 0, rgba, g.u0, g.v0, g.u1, g.v1, kGlyph);
    }
    first = last;
  }
}

float GlRenderer::MeasureTextHeight(std::string_view utf8, float width, float fontSize,
                                    bool wordWrap) {
  if (!ready_) return 0;
  atlas_.Layout(utf8, PixelSize(fontSize), wordWrap ? width * scale_ : 0, wordWrap, layout_);
  return layout_.height / scale_;
}

void GlRenderer::Upload2D() {
  if (frame_.batch.empty()) return;
  const std::size_t quads = frame_.batch.size() / 4;
  glBindVertexArray(canvasVao_);
  glBindBuffer(GL_ARRAY_BUFFER, canvasVbo_);
  if (frame_.batch.size() > canvasVboCapacity_) {
    canvasVboCapacity_ = std::max(frame_.batch.size(), canvasVboCapacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(canvasVboCapacity_ * sizeof(Vertex2D)),
                 nullptr, GL_DYNAMIC_DRAW);
  }
  const auto bytes = static_cast<GLsizeiptr>(frame_.batch.size() * sizeof(Vertex2D));
  glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, frame_.batch.data());
  if (quads > canvasIboQuads_) {
    canvasIboQuads_ = std::max(quads, canvasIboQuads_ * 2);
    quadIndices_.clear();
    for (std::uint32_t q = 0; q < canvasIboQuads_; ++q) {
      const std::uint32_t b = q * 4;
      quadIndices_.insert(quadIndices_.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(quadIndices_.size() * sizeof(std::uint32_t)),
                 quadIndices_.data(), GL_STATIC_DRAW);
  }
  glBindVertexArray(0);
  if (atlas_.TakeDirty()) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlasTexture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, atlas_.Size(), atlas_.Size(), GL_RED,
                    GL_UNSIGNED_BYTE, atlas_.Pixels().data());
  }
  RENDER_CHECK_GL("2D upload");
}

// Draws uploaded quads over the frame; the caller sets the scissor.
void GlRenderer::Draw2D(std::size_t beginVertex, std::size_t endVertex) {
  if (endVertex <= beginVertex) return;
  const std::size_t firstQuad = beginVertex / 4, quads = (endVertex - beginVertex) / 4;
  glBindVertexArray(canvasVao_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, atlasTexture_);
  glUseProgram(canvasProgram_);
  glUniform2f(canvasWindowSize_, windowW_, windowH_);
  glUniform1f(canvasScale_, scale_);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glViewport(-canvasOriginX_, -canvasOriginY_, drawableW_, drawableH_);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT,
                 reinterpret_cast<const void*>(firstQuad * 6 * sizeof(std::uint32_t)));
  glBindVertexArray(0);
  glViewport(0, 0, drawableW_, drawableH_);
  RENDER_CHECK_GL("2D batch");
}

// ---------------------------------------------------------------------------------------------
// Cached 2D image

bool GlRenderer::PrepareOverlay(const FrameOp& op) {
  // A GPU draws the shapes for next to nothing; keep its path as it is.
  if (!software_ || overlayUnsupported_ || !ready_ || op.end <= op.begin || overlayProgram_ == 0) {
    overlayBatch_.clear();
    overlayImageValid_ = false;
    return false;
  }
  const Vertex2D* first = frame_.batch.data() + op.begin;
  const std::size_t count = op.end - op.begin;
  const bool same = count == overlayBatch_.size() && windowW_ == overlayWindowW_ &&
                    windowH_ == overlayWindowH_ && drawableW_ == overlayDrawableW_ &&
                    drawableH_ == overlayDrawableH_ &&
                    std::memcmp(first, overlayBatch_.data(), count * sizeof(Vertex2D)) == 0;
  if (!same) {
    // Changed since the last frame: drawn directly, and remembered in case it stays.
    overlayBatch_.assign(first, first + count);
    overlayWindowW_ = windowW_;
    overlayWindowH_ = windowH_;
    overlayDrawableW_ = drawableW_;
    overlayDrawableH_ = drawableH_;
    overlayImageValid_ = false;
    return false;
  }
  if (overlayImageValid_) return true;
  // The pixel box of every quad (anti-aliased edges stay inside their quads).
  float left = first->x, right = left, top = first->y, bottom = top;
  for (std::size_t i = 0; i < count; ++i) {
    left = std::min(left, first[i].x);
    right = std::max(right, first[i].x);
    top = std::min(top, first[i].y);
    bottom = std::max(bottom, first[i].y);
  }
  const int x0 = std::clamp(static_cast<int>(std::floor(left * scale_)), 0, drawableW_);
  const int x1 = std::clamp(static_cast<int>(std::ceil(right * scale_)), 0, drawableW_);
  const int y0 = std::clamp(static_cast<int>(std::floor(top * scale_)), 0, drawableH_);
  const int y1 = std::clamp(static_cast<int>(std::ceil(bottom * scale_)), 0, drawableH_);
  overlayX_ = x0;
  overlayY_ = drawableH_ - y1;
  overlayW_ = x1 - x0;
  overlayH_ = y1 - y0;
  if (overlayW_ <= 0 || overlayH_ <= 0) return false;
  if (!overlayFbo_) {
    glGenFramebuffers(1, &overlayFbo_);
    glGenTextures(1, &overlayTexture_);
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, overlayTexture_);
  if (overlayW_ > overlayTextureW_ || overlayH_ > overlayTextureH_) {
    overlayTextureW_ = std::max(overlayW_, overlayTextureW_);
    overlayTextureH_ = std::max(overlayH_, overlayTextureH_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, overlayTextureW_, overlayTextureH_, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, overlayFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, overlayTexture_, 0);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    glBindFramebuffer(GL_FRAMEBUFFER, windowFramebuffer_);
    ReleaseOverlayCache();
    overlayUnsupported_ = true;  // no cached image on this driver: draw directly from now on
    return false;
  }
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  // Premultiplied shapes blended over transparent black leave exactly what they would add
  // over the frame: the copy blends the same way. The window's viewport is shifted so that
  // the box lands at the image's origin.
  canvasOriginX_ = overlayX_;
  canvasOriginY_ = overlayY_;
  Draw2D(op.begin, op.end);
  canvasOriginX_ = canvasOriginY_ = 0;
  glBindFramebuffer(GL_FRAMEBUFFER, windowFramebuffer_);
  overlayImageValid_ = true;
  return true;
}

void GlRenderer::DrawOverlayImage() {
  glViewport(0, 0, drawableW_, drawableH_);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(overlayProgram_);
  const float w = static_cast<float>(drawableW_), h = static_cast<float>(drawableH_);
  glUniform4f(overlayRect_, overlayX_ / w * 2 - 1, overlayY_ / h * 2 - 1,
              (overlayX_ + overlayW_) / w * 2 - 1, (overlayY_ + overlayH_) / h * 2 - 1);
  glUniform2i(overlayOffset_, overlayX_, overlayY_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, overlayTexture_);
  glBindVertexArray(overlayVao_);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glBindVertexArray(0);
  RENDER_CHECK_GL("2D image");
}

}  // namespace render
