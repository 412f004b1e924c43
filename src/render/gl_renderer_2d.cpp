// The 2D canvas: shapes and text recorded as quads over the frame, each quad's coverage worked
// out per pixel by the painter's canvas shader.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/colour.h"
#include "render/gl_renderer.h"

namespace render {

using platform::TAlphaColor;
using platform::TRectF;
using platform::TTextAlign;

// ---------------------------------------------------------------------------------------------
// 2D canvas

void GlRenderer::AddQuad(float x0, float y0, float x1, float y1, float cx, float cy, float halfW,
                         float halfH, float radius, float thickness, const float rgba[4], float u0,
                         float v0, float u1, float v1, Shape2D kind) {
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

void GlRenderer::DrawText(std::string_view utf8, const TRectF& r, float fontSize, TAlphaColor color,
                          TTextAlign horz, TTextAlign vert, bool wordWrap) {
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

}  // namespace render
