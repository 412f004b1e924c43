// render::FrameRecorder: the front end that turns the drawing calls of a frame into its record
// (frame_record.h), finished as it goes: each scene draw gets the pixels it may cover and, when
// translucent, its distance from the eye as it is recorded, so the record is complete when the
// frame ends, whoever paints it and however. No GL: records can be made and compared without one.
#pragma once

#include <cstddef>

#include <glm/glm.hpp>

#include "core/mesh.h"
#include "platform/context.h"
#include "platform/material.h"
#include "render/colour.h"
#include "render/frame_record.h"

namespace render {

class FrameRecorder {
 public:
  FrameRecorder();  // reserves room for a busy frame: steady frames do not allocate

  // A frame of this size starts, empty.
  void BeginFrame(const FrameSize& size);
  // Closes the open scene and 2D run: the record is complete, and the caller's until the next
  // frame begins (its storage may be swapped for another record's, whose room is then reused).
  FrameRecord& EndFrame();
  // The size of the frame being recorded, or of the last one once it ended.
  const FrameSize& Size() const { return size_; }

  // A scene over its view rectangle; 2D recorded before it stays under it.
  void BeginScene(const platform::SceneSetup& setup);
  // Ignored outside a scene, or when there is nothing to see (no opacity, no triangles).
  void DrawMesh(const core::Mesh& mesh, const glm::mat4& model,
                const platform::TLightMaterialSource* material, float opacity);
  void DrawLines(const core::Mesh& mesh, const glm::mat4& model, platform::TAlphaColor color,
                 float opacity);
  void EndScene();

  // A canvas shape over the rectangle (window units), a pixel of margin around it for its
  // anti-aliased edge. Nothing for a transparent colour or an empty rectangle.
  void AddShape(const platform::TRectF& r, platform::TAlphaColor color, Shape2D kind, float radius,
                float thickness);
  // One quad (window units) of premultiplied colour: a shape centred at (cx, cy), or a glyph's
  // texels u0 v0 to u1 v1.
  void AddQuad(float x0, float y0, float x1, float y1, float cx, float cy, float halfW, float halfH,
               float radius, float thickness, const Rgba& rgba, float u0, float v0, float u1,
               float v1, Shape2D kind);

 private:
  // Where a scene draw lands: its footprint, and for a translucent one its distance to the eye.
  void Place(SceneDraw& draw) const;
  void Close2D();

  FrameRecord frame_;
  FrameSize size_;
  std::size_t open2D_ = 0;  // first vertex of the batch not yet in an op
  bool inScene_ = false;
  FrameOp scene_;          // the open scene: its view and first draw
  glm::mat4 viewProj_{1};  // of the open scene
};

}  // namespace render
