// 3D text: each glyph's outline is flattened to polygons, filled with the GLU tessellator (holes
// by the font's own fill rule) and extruded; the whole line is centred on the origin.
// GLU's tessellator is plain CPU code that needs no GL context, so it stays in this headless
// library: this is the one file outside src/render that the build lets include <GL/glu.h>.
#include "text/text_mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include <GL/glu.h>

// Not every glu.h names the callbacks' calling convention and type as Mesa's does (MinGW's names
// neither): the one GL header says the convention, and the type follows from it.
#ifndef GLAPIENTRY
#define GLAPIENTRY APIENTRY
#endif

#include "text/font_face.h"
#include FT_OUTLINE_H
#include "text/glyph_atlas.h"

namespace text {

namespace {

using core::Mesh;
using core::Vertex;

struct Point {
  double x, y;
};

// A closed polygon (first point not repeated at the end), in font units, y up.
using Contour = std::vector<Point>;

struct GlyphShape {
  std::vector<Contour> contours;
  bool evenOdd = false;
  bool fillOnRight = true;  // TrueType outlines keep the ink to the right of travel
};

// ---------------------------------------------------------------------------------------------
// Outline flattening

struct Flattener {
  double scale;      // font design units -> layout units (the em is fontSize)
  double tolerance;  // how far a segment may stray from the curve, layout units
  double offsetX;    // pen position of the glyph, layout units
  std::vector<Contour>* contours;
  Point last{0, 0};

  Point Map(const FT_Vector* v) const { return {v->x * scale + offsetX, v->y * scale}; }

  void Add(Point p) {
    Contour& c = contours->back();
    if (!c.empty() && c.back().x == p.x && c.back().y == p.y) return;
    c.push_back(p);
  }

  // Midpoint subdivision until the curve's midpoint lies within tolerance of the chord's.
  void Quadratic(Point p0, Point c, Point p1, int depth) {
    const double ex = (p0.x - 2 * c.x + p1.x) / 4, ey = (p0.y - 2 * c.y + p1.y) / 4;
    if (depth >= 16 || std::hypot(ex, ey) <= tolerance) {
      Add(p1);
      return;
    }
    const Point a{(p0.x + c.x) / 2, (p0.y + c.y) / 2}, b{(c.x + p1.x) / 2, (c.y + p1.y) / 2};
    const Point m{(a.x + b.x) / 2, (a.y + b.y) / 2};
    Quadratic(p0, a, m, depth + 1);
    Quadratic(m, b, p1, depth + 1);
  }

  // A cubic strays from its chord by at most 3/4 of its larger second difference.
  void Cubic(Point p0, Point c1, Point c2, Point p1, int depth) {
    const double d1 = std::hypot(p0.x - 2 * c1.x + c2.x, p0.y - 2 * c1.y + c2.y);
    const double d2 = std::hypot(c1.x - 2 * c2.x + p1.x, c1.y - 2 * c2.y + p1.y);
    if (depth >= 16 || 0.75 * std::max(d1, d2) <= tolerance) {
      Add(p1);
      return;
    }
    const Point a{(p0.x + c1.x) / 2, (p0.y + c1.y) / 2}, b{(c1.x + c2.x) / 2, (c1.y + c2.y) / 2},
        c{(c2.x + p1.x) / 2, (c2.y + p1.y) / 2};
    const Point ab{(a.x + b.x) / 2, (a.y + b.y) / 2}, bc{(b.x + c.x) / 2, (b.y + c.y) / 2};
    const Point m{(ab.x + bc.x) / 2, (ab.y + bc.y) / 2};
    Cubic(p0, a, ab, m, depth + 1);
    Cubic(m, bc, c, p1, depth + 1);
  }

  static Flattener& Self(void* user) { return *static_cast<Flattener*>(user); }

  static int MoveTo(const FT_Vector* to, void* user) {
    Flattener& f = Self(user);
    f.contours->emplace_back();
    f.last = f.Map(to);
    f.Add(f.last);
    return 0;
  }
  static int LineTo(const FT_Vector* to, void* user) {
    Flattener& f = Self(user);
    f.last = f.Map(to);
    f.Add(f.last);
    return 0;
  }
  static int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    Flattener& f = Self(user);
    const Point p1 = f.Map(to);
    f.Quadratic(f.last, f.Map(control), p1, 0);
    f.last = p1;
    return 0;
  }
  static int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    Flattener& f = Self(user);
    const Point p1 = f.Map(to);
    f.Cubic(f.last, f.Map(c1), f.Map(c2), p1, 0);
    f.last = p1;
    return 0;
  }
};

// ---------------------------------------------------------------------------------------------
// Tessellation

// Collects the tessellator's output as an indexed triangle list over a shared point array.
struct TessOutput {
  std::vector<Point> points;  // contour points first, then the ones the tessellator invents
  std::vector<std::uint32_t> triangles;
  bool failed = false;

  static void GLAPIENTRY Begin(GLenum, void*) {}
  // Registering an edge-flag callback makes GLU emit plain triangles (no fans or strips).
  static void GLAPIENTRY EdgeFlag(GLboolean, void*) {}
  static void GLAPIENTRY VertexData(void* vertex, void* self) {
    static_cast<TessOutput*>(self)->triangles.push_back(
        static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(vertex)));
  }
  static void GLAPIENTRY Combine(GLdouble coords[3], void* [4], GLfloat[4], void** out,
                                 void* self) {
    auto* t = static_cast<TessOutput*>(self);
    *out = reinterpret_cast<void*>(static_cast<std::uintptr_t>(t->points.size()));
    t->points.push_back({coords[0], coords[1]});
  }
  static void GLAPIENTRY Error(GLenum, void* self) {
    static_cast<TessOutput*>(self)->failed = true;
  }
};

class Tessellator {
 public:
  Tessellator() : tess_(gluNewTess()) {
    if (!tess_) return;
    using Fn = void(GLAPIENTRY*)();
    gluTessCallback(tess_, GLU_TESS_BEGIN_DATA, reinterpret_cast<Fn>(&TessOutput::Begin));
    gluTessCallback(tess_, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Fn>(&TessOutput::EdgeFlag));
    gluTessCallback(tess_, GLU_TESS_VERTEX_DATA, reinterpret_cast<Fn>(&TessOutput::VertexData));
    gluTessCallback(tess_, GLU_TESS_COMBINE_DATA, reinterpret_cast<Fn>(&TessOutput::Combine));
    gluTessCallback(tess_, GLU_TESS_ERROR_DATA, reinterpret_cast<Fn>(&TessOutput::Error));
    // With the normal fixed at +Z every triangle comes out counter-clockwise, y up.
    gluTessNormal(tess_, 0, 0, 1);
  }
  ~Tessellator() {
    if (tess_) gluDeleteTess(tess_);
  }
  Tessellator(const Tessellator&) = delete;
  Tessellator& operator=(const Tessellator&) = delete;

  // Fills the glyph's contours into out (triangles indexing out.points).
  bool Fill(const GlyphShape& shape, TessOutput& out) {
    if (!tess_) return false;
    out.points.clear();
    out.triangles.clear();
    out.failed = false;
    // GLU keeps pointers to the coordinates until the polygon ends: build them all first.
    coords_.clear();
    for (const Contour& c : shape.contours)
      for (const Point& p : c) {
        coords_.push_back({p.x, p.y, 0.0});
        out.points.push_back(p);
      }
    gluTessProperty(tess_, GLU_TESS_WINDING_RULE,
                    shape.evenOdd ? GLU_TESS_WINDING_ODD : GLU_TESS_WINDING_NONZERO);
    gluTessBeginPolygon(tess_, &out);
    std::uintptr_t index = 0;
    for (const Contour& c : shape.contours) {
      gluTessBeginContour(tess_);
      for (std::size_t i = 0; i < c.size(); ++i, ++index)
        gluTessVertex(tess_, coords_[index].data(), reinterpret_cast<void*>(index));
      gluTessEndContour(tess_);
    }
    gluTessEndPolygon(tess_);
    return !out.failed && out.triangles.size() % 3 == 0;
  }

 private:
  GLUtesselator* tess_;
  std::vector<std::array<GLdouble, 3>> coords_;
};

// ---------------------------------------------------------------------------------------------
// core::Mesh building

struct Transform {
  double shiftX, shiftY, scale;
  float halfDepth;
  // Layout units (y up) to the object's local frame (glyph up is -Y).
  glm::vec2 Apply(Point p) const {
    return {static_cast<float>((p.x + shiftX) * scale),
            static_cast<float>(-(p.y + shiftY) * scale)};
  }
};

void AddFaces(const TessOutput& fill, const Transform& t, core::Mesh& front, core::Mesh& back) {
  const auto frontBase = static_cast<std::uint32_t>(front.vertices.size());
  const auto backBase = static_cast<std::uint32_t>(back.vertices.size());
  for (const Point& p : fill.points) {
    const glm::vec2 q = t.Apply(p);
    front.vertices.push_back({{q.x, q.y, -t.halfDepth}, {0, 0, -1}, {0, 0}});
    back.vertices.push_back({{q.x, q.y, t.halfDepth}, {0, 0, 1}, {0, 0}});
  }
  // Counter-clockwise with y up turns clockwise once y is flipped, i.e. facing -Z: that is the
  // front as it comes; the back takes the opposite turn.
  for (std::size_t i = 0; i + 2 < fill.triangles.size(); i += 3) {
    const std::uint32_t a = fill.triangles[i], b = fill.triangles[i + 1], c = fill.triangles[i + 2];
    front.indices.insert(front.indices.end(), {frontBase + a, frontBase + b, frontBase + c});
    back.indices.insert(back.indices.end(), {backBase + a, backBase + c, backBase + b});
  }
}

// Side walls: one quad per contour edge. Where the outline bends gently (a flattened curve) the
// normals are shared between neighbouring quads so the wall shades smoothly; at corners they
// stay flat.
void AddShaft(const GlyphShape& shape, const Transform& t, core::Mesh& shaft) {
  constexpr float kSmoothCos = 0.8f;  // about 37 degrees
  std::vector<glm::vec2> pts, normals;
  for (const Contour& c : shape.contours) {
    const std::size_t n = c.size();
    if (n < 2) continue;
    pts.clear();
    normals.clear();
    for (const Point& p : c) pts.push_back(t.Apply(p));
    // Outward normal of each edge i -> i+1 in the local frame. The flip of y reversed the turn,
    // so the ink that lay right of travel now lies on the left.
    for (std::size_t i = 0; i < n; ++i) {
      const glm::vec2 d = pts[(i + 1) % n] - pts[i];
      const float len = glm::length(d);
      glm::vec2 outward = len > 0 ? glm::vec2(d.y, -d.x) / len : glm::vec2(0);
      if (!shape.fillOnRight) outward = -outward;
      normals.push_back(outward);
    }
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t j = (i + 1) % n;
      const glm::vec2 en = normals[i];
      if (en == glm::vec2(0)) continue;
      auto smooth = [&](const glm::vec2& other) {
        if (other == glm::vec2(0) || glm::dot(en, other) < kSmoothCos) return en;
        return glm::normalize(en + other);
      };
      const glm::vec2 na = smooth(normals[(i + n - 1) % n]);
      const glm::vec2 nb = smooth(normals[j]);
      const auto base = static_cast<std::uint32_t>(shaft.vertices.size());
      const float z0 = -t.halfDepth, z1 = t.halfDepth;
      shaft.vertices.push_back({{pts[i].x, pts[i].y, z0}, {na.x, na.y, 0}, {0, 0}});
      shaft.vertices.push_back({{pts[j].x, pts[j].y, z0}, {nb.x, nb.y, 0}, {1, 0}});
      shaft.vertices.push_back({{pts[j].x, pts[j].y, z1}, {nb.x, nb.y, 0}, {1, 1}});
      shaft.vertices.push_back({{pts[i].x, pts[i].y, z1}, {na.x, na.y, 0}, {0, 1}});
      // Wind the quad so its face points along its outward normal.
      const glm::vec3 p0 = shaft.vertices[base].position, p1 = shaft.vertices[base + 1].position,
                      p2 = shaft.vertices[base + 2].position;
      const glm::vec3 face = glm::cross(p1 - p0, p2 - p0);
      if (glm::dot(face, glm::vec3(en, 0)) >= 0)
        shaft.indices.insert(shaft.indices.end(),
                             {base, base + 1, base + 2, base, base + 2, base + 3});
      else
        shaft.indices.insert(shaft.indices.end(),
                             {base, base + 2, base + 1, base, base + 3, base + 2});
    }
  }
}

void ClearMesh(core::Mesh& mesh) {
  mesh.primitive = core::Mesh::Primitive::Triangles;
  mesh.vertices.clear();
  mesh.indices.clear();
  mesh.MarkChanged();
}

}  // namespace

bool BuildText3D(std::string_view utf8, const Text3DParams& params, Text3DMeshes& out,
                 std::string* error) {
  ClearMesh(out.front);
  ClearMesh(out.back);
  ClearMesh(out.shaft);

  std::vector<char32_t> codepoints;
  DecodeUtf8(utf8, codepoints);
  if (codepoints.empty()) return true;

  Font* font = DefaultFont(error);
  if (!font) return false;
  FT_Face face = font->Face();

  // Outlines are read in design units and scaled here, so the shared face's size is untouched.
  const double scale = static_cast<double>(params.fontSize) / face->units_per_EM;
  const double tolerance = std::max(static_cast<double>(params.flatness), 1e-3 * params.fontSize);
  const bool kerning = FT_HAS_KERNING(face);

  std::vector<GlyphShape> shapes;
  double penX = 0;
  FT_UInt previous = 0;
  for (char32_t cp : codepoints) {
    if (cp < 0x20) continue;  // one line: control characters have no outline
    const FT_UInt index = FT_Get_Char_Index(face, cp);
    if (kerning && previous && index) {
      FT_Vector delta;
      if (FT_Get_Kerning(face, previous, index, FT_KERNING_UNSCALED, &delta) == 0)
        penX += delta.x * scale;
    }
    previous = index;
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
      continue;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_contours > 0) {
      GlyphShape shape;
      shape.evenOdd = (slot->outline.flags & FT_OUTLINE_EVEN_ODD_FILL) != 0;
      shape.fillOnRight = FT_Outline_Get_Orientation(&slot->outline) != FT_ORIENTATION_POSTSCRIPT;
      Flattener flattener{scale, tolerance, penX, &shape.contours};
      FT_Outline_Funcs funcs{};
      funcs.move_to = &Flattener::MoveTo;
      funcs.line_to = &Flattener::LineTo;
      funcs.conic_to = &Flattener::ConicTo;
      funcs.cubic_to = &Flattener::CubicTo;
      if (FT_Outline_Decompose(&slot->outline, &funcs, &flattener) == 0) {
        // Closing segments land back on the start point: keep each polygon open-ended.
        std::erase_if(shape.contours, [](Contour& c) {
          while (c.size() > 1 && c.back().x == c.front().x && c.back().y == c.front().y)
            c.pop_back();
          return c.size() < 3;
        });
        if (!shape.contours.empty()) shapes.push_back(std::move(shape));
      }
    }
    penX += slot->advance.x * scale;
  }
  if (shapes.empty()) return true;

  // Centre the ink's bounding box on the origin (the middle of the W x H box).
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  for (const GlyphShape& s : shapes)
    for (const Contour& c : s.contours)
      for (const Point& p : c) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
      }
  const Transform transform{-(minX + maxX) / 2, -(minY + maxY) / 2, params.unitsPerFontUnit,
                            params.depth / 2};

  Tessellator tessellator;
  TessOutput fill;
  for (const GlyphShape& s : shapes) {
    if (tessellator.Fill(s, fill)) AddFaces(fill, transform, out.front, out.back);
    AddShaft(s, transform, out.shaft);
  }
  return true;
}

}  // namespace text
