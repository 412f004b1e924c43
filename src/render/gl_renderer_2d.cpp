// The 2D canvas: shapes and text recorded as quads over the frame (frame_recorder.h), each quad's
// coverage worked out per pixel by the painter's canvas shader. Text is laid out here, with the
// renderer's font.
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

void GlRenderer::FillRect(const TRectF& r, TAlphaColor color, float cornerRadius) {
  recorder_.AddShape(r, color, kFillRect, cornerRadius, 0);
}

void GlRenderer::StrokeRect(const TRectF& r, TAlphaColor color, float thickness,
                            float cornerRadius) {
  if (thickness <= 0) return;
  recorder_.AddShape(r, color, kStrokeRect, cornerRadius, thickness);
}

void GlRenderer::FillEllipse(const TRectF& r, TAlphaColor color) {
  recorder_.AddShape(r, color, kEllipse, 0, 0);
}

int GlRenderer::PixelSize(float fontSize) const {
  return std::max(1, static_cast<int>(std::lround(fontSize * Scale())));
}

void GlRenderer::DrawText(std::string_view utf8, const TRectF& r, float fontSize, TAlphaColor color,
                          TTextAlign horz, TTextAlign vert, bool wordWrap) {
  if (!ready_ || utf8.empty() || (color >> 24) == 0) return;
  // Glyphs are rasterised at device pixels and placed on whole pixels so text stays crisp.
  const int pixelSize = PixelSize(fontSize);
  const float scale = Scale();
  const float boxW = r.Width() * scale, boxH = r.Height() * scale;
  atlas_.Layout(utf8, pixelSize, wordWrap ? boxW : 0, wordWrap, layout_);
  if (layout_.glyphs.empty()) return;

  float top = r.Top * scale;
  if (vert == TTextAlign::Center) top += (boxH - layout_.height) * 0.5f;
  if (vert == TTextAlign::Trailing) top += boxH - layout_.height;
  top = std::round(top);

  const Rgba rgba = Premultiplied(color);
  const float inv = 1.0f / scale;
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
    float left = r.Left * scale;
    if (horz == TTextAlign::Center) left += (boxW - lineW) * 0.5f - penStart;
    if (horz == TTextAlign::Trailing) left += boxW - lineW - penStart;
    left = std::round(left);
    for (std::size_t i = first; i < last; ++i) {
      const text::Glyph& g = *glyphs[i].glyph;
      if (g.width <= 0 || g.height <= 0) continue;
      const float x0 = (left + glyphs[i].x) * inv, y0 = (top + glyphs[i].y) * inv;
      const float x1 = x0 + g.width * inv, y1 = y0 + g.height * inv;
      recorder_.AddQuad(x0, y0, x1, y1, 0, 0, 0, 0, 0, 0, rgba, g.u0, g.v0, g.u1, g.v1, kGlyph);
    }
    first = last;
  }
}

float GlRenderer::MeasureTextHeight(std::string_view utf8, float width, float fontSize,
                                    bool wordWrap) {
  if (!ready_) return 0;
  const float scale = Scale();
  atlas_.Layout(utf8, PixelSize(fontSize), wordWrap ? width * scale : 0, wordWrap, layout_);
  return layout_.height / scale;
}

}  // namespace render
