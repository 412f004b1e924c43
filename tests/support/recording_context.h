// A drawing back end for tests and benchmarks: it records what a paint asked for instead of
// drawing it. Storage is reused from paint to paint, so steady paints do not allocate.
#pragma once

#include <string>
#include <vector>

#include "platform/context.h"
#include "platform/material.h"

namespace testing_support {

// Each draw call becomes one flat record, appended in call order to a single list that holds 3D
// and 2D work alike, since one RecordingContext can be passed as both context and canvas. The kind
// tells which fields were filled; the others keep their defaults. Meshes, materials and text are
// referred to, not copied, so they must still exist when a record is read through them.
struct RecordedDraw {
  enum class Kind { Mesh, Lines, FillRect, StrokeRect, FillEllipse, Text };
  Kind kind = Kind::Mesh;
  const core::Mesh* mesh = nullptr;
  glm::mat4 model{1};
  const platform::TLightMaterialSource* material = nullptr;
  platform::TAlphaColor color = 0;
  float opacity = 1;
  platform::TRectF rect;
  std::string_view text;  // valid until the next paint
};

class RecordingContext : public platform::TContext3D, public platform::TCanvas {
 public:
  // Clear keeps this capacity, so the list allocates again only when a paint makes more draws than
  // it has room for.
  RecordingContext() { draws.reserve(256); }

  std::vector<RecordedDraw> draws;
  platform::SceneSetup lastSetup;
  // Clear resets neither this count nor lastSetup; to count one paint's scenes, compare the values
  // before and after it.
  int scenes = 0;

  void Clear() { draws.clear(); }

  void BeginScene(const platform::SceneSetup& setup) override {
    lastSetup = setup;
    ++scenes;
  }
  void DrawMesh(const core::Mesh& mesh, const glm::mat4& model,
                const platform::TLightMaterialSource* material, float opacity) override {
    RecordedDraw d{};
    d.kind = RecordedDraw::Kind::Mesh;
    d.mesh = &mesh;
    d.model = model;
    d.material = material;
    d.opacity = opacity;
    draws.push_back(d);
  }
  void DrawLines(const core::Mesh& mesh, const glm::mat4& model, platform::TAlphaColor color,
                 float opacity) override {
    RecordedDraw d{};
    d.kind = RecordedDraw::Kind::Lines;
    d.mesh = &mesh;
    d.model = model;
    d.color = color;
    d.opacity = opacity;
    draws.push_back(d);
  }
  void EndScene() override {}

  // The trailing float is not recorded, so opacity stays 1 in the record whatever was passed.
  void FillRect(const platform::TRectF& r, platform::TAlphaColor color, float) override {
    RecordedDraw d{};
    d.kind = RecordedDraw::Kind::FillRect;
    d.rect = r;
    d.color = color;
    draws.push_back(d);
  }
  void StrokeRect(const platform::TRectF& r, platform::TAlphaColor color, float, float) override {
    RecordedDraw d{};
    d.kind = RecordedDraw::Kind::StrokeRect;
    d.rect = r;
    d.color = color;
    draws.push_back(d);
  }
  void FillEllipse(const platform::TRectF& r, platform::TAlphaColor color) override {
    RecordedDraw d{};
    d.kind = RecordedDraw::Kind::FillEllipse;
    d.rect = r;
    d.color = color;
    draws.push_back(d);
  }
  // Only the text, its rectangle and its colour are kept; tests cannot read the size, alignments
  // or flag from the record.
  void DrawText(std::string_view utf8, const platform::TRectF& r, float,
                platform::TAlphaColor color, platform::TTextAlign, platform::TTextAlign,
                bool) override {
    RecordedDraw d{};
    d.kind = RecordedDraw::Kind::Text;
    d.rect = r;
    d.color = color;
    d.text = utf8;
    draws.push_back(d);
  }
  // A fixed-pitch estimate is enough for layout decisions in tests.
  float MeasureTextHeight(std::string_view utf8, float width, float fontSize,
                          bool wordWrap) override {
    const float charWidth = fontSize * 0.6f;
    float lines = 1;
    // 45 bytes at size 10 in a width of 100 give 45 x 6 / 100 = 2.7, cut to 2, so 3 lines and a
    // height of 36. Bytes are counted, so an accented letter in UTF-8 weighs more than one, and
    // line breaks in the text add nothing. Empty text still takes one line, and a width of zero
    // skips the division.
    if (wordWrap && width > 0)
      lines = 1 + static_cast<float>(static_cast<int>(utf8.size() * charWidth / width));
    return lines * fontSize * 1.2f;
  }
};

}  // namespace testing_support
