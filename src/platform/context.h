// The drawing interfaces that a paint goes through: TContext3D for the 3D scene, TCanvas for
// 2D controls (window units, origin top left). The OpenGL back end implements both; tests use
// a recording one. Calls arrive in traversal order; a back end may defer translucent meshes so
// that they blend over the opaque ones.
#pragma once

#include <string_view>

#include <glm/glm.hpp>

#include "core/mesh.h"
#include "platform/geometry.h"

namespace platform {

class TLightMaterialSource;

struct SceneSetup {
  TRectF viewRect;  // the view's area in window units
  TAlphaColor clearColor = TAlphaColors::Black;
  glm::mat4 view{1};        // scene frame -> camera
  glm::mat4 projection{1};  // camera -> clip
  glm::vec3 eye{0};         // camera position in the scene frame
  bool hasLight = false;
  glm::vec3 lightDirection{0, 0, 1};  // direction the light travels, scene frame, unit
  TAlphaColor lightColor = TAlphaColors::White;
  bool operator==(const SceneSetup&) const = default;
};

class TContext3D {
 public:
  virtual ~TContext3D() = default;
  virtual void BeginScene(const SceneSetup& setup) = 0;
  // model maps mesh coordinates to the scene frame; opacity is the drawn opacity (0..1).
  virtual void DrawMesh(const core::Mesh& mesh, const glm::mat4& model,
                        const TLightMaterialSource* material, float opacity) = 0;
  virtual void DrawLines(const core::Mesh& mesh, const glm::mat4& model, TAlphaColor color,
                         float opacity) = 0;
  virtual void EndScene() = 0;
};

enum class TTextAlign { Leading, Center, Trailing };

class TCanvas {
 public:
  virtual ~TCanvas() = default;
  virtual void FillRect(const TRectF& r, TAlphaColor color, float cornerRadius = 0) = 0;
  virtual void StrokeRect(const TRectF& r, TAlphaColor color, float thickness,
                          float cornerRadius = 0) = 0;
  virtual void FillEllipse(const TRectF& r, TAlphaColor color) = 0;
  // UTF-8 text laid out in r; with wordWrap, lines break at spaces to fit r's width.
  virtual void DrawText(std::string_view utf8, const TRectF& r, float fontSize, TAlphaColor color,
                        TTextAlign horz, TTextAlign vert, bool wordWrap) = 0;
  // Height of the wrapped text, for controls that scroll or size to it.
  virtual float MeasureTextHeight(std::string_view utf8, float width, float fontSize,
                                  bool wordWrap) = 0;
};

}  // namespace platform
