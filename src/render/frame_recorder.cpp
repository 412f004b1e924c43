/*
 * Turns a frame's drawing calls into an ordered list of operations. Scene draws and 2D vertices
 * collect in two flat lists, and each operation holds a range into one of them, added when its
 * scene or 2D run closes. Opening a scene closes the one before it and the pending 2D run; ending
 * the frame closes whatever remains. Draws take their footprint from the open scene's camera and
 * pixels.
 */
#include "render/frame_recorder.h"

#include "render/colour.h"
#include "render/frame_diff.h"

namespace render {

using platform::TAlphaColor;

namespace {

// The white lit material used when an object has none.
const platform::TLightMaterialSource& PlainMaterial() {
  static const platform::TLightMaterialSource material;
  return material;
}

}  // namespace

FrameRecorder::FrameRecorder() { frame_.Reserve(); }

void FrameRecorder::BeginFrame(const FrameSize& size) {
  size_ = size;
  frame_.Begin(size);
  open2D_ = 0;
  inScene_ = false;
}

FrameRecord& FrameRecorder::EndFrame() {
  // The scene goes in before the 2D run, so 2D added while it was open is painted over it.
  if (inScene_) EndScene();
  Close2D();
  return frame_;
}

// ---------------------------------------------------------------------------------------------
// Scenes

void FrameRecorder::BeginScene(const platform::SceneSetup& setup) {
  if (inScene_) EndScene();
  Close2D();  // 2D drawn before this scene stays under it
  inScene_ = true;
  scene_ = FrameOp{};
  scene_.scene = true;
  scene_.begin = frame_.draws.size();
  scene_.view.setup = setup;
  scene_.view.pixels = ViewPixels(setup.viewRect, frame_.size);
  viewProj_ = setup.projection * setup.view;
}

// Callers set the look and the translucent flag first. The distance stays squared because only its
// order matters: an origin 3 and 4 units off along two axes gives 25.
void FrameRecorder::Place(SceneDraw& d) const {
  d.footprint = Footprint(d.look, viewProj_, scene_.view.pixels);
  if (d.translucent) {
    const glm::vec3 toCentre = glm::vec3(d.look.model[3]) - scene_.view.setup.eye;
    d.distance2 = glm::dot(toCentre, toCentre);
  }
}

void FrameRecorder::DrawMesh(const core::Mesh& mesh, const glm::mat4& model,
                             const platform::TLightMaterialSource* material, float opacity) {
  if (!inScene_ || opacity <= 0 || mesh.indices.empty()) return;  // nothing to see, nothing to hide
  const platform::TLightMaterialSource& m = material ? *material : PlainMaterial();
  SceneDraw& d = frame_.draws.emplace_back();
  d.look.mesh = &mesh;
  d.look.meshStamp = mesh.Stamp();
  d.look.model = model;
  // Stays null when none was given; the colours are copied so that a material changed in place
  // still compares as different.
  d.look.material = material;
  d.look.emissive = m.Emissive;
  d.look.ambient = m.Ambient;
  d.look.diffuse = m.Diffuse;
  d.look.specular = m.Specular;
  d.look.shininess = m.Shininess;
  d.look.texture = m.Texture.get();
  d.look.textureStamp = d.look.texture ? d.look.texture->Stamp() : 0;
  d.look.opacity = opacity;
  d.look.lines = false;
  d.translucent = opacity < 1;
  Place(d);
}

void FrameRecorder::DrawLines(const core::Mesh& mesh, const glm::mat4& model, TAlphaColor color,
                              float opacity) {
  if (!inScene_ || opacity <= 0 || mesh.indices.empty()) return;
  SceneDraw& d = frame_.draws.emplace_back();
  d.look.mesh = &mesh;
  d.look.meshStamp = mesh.Stamp();
  d.look.model = model;
  d.look.lineColor = color;
  d.look.opacity = opacity;
  d.look.lines = true;
  // Alpha is the top byte: 0x80FFFFFF gives 0x80, translucent even at full opacity.
  d.translucent = opacity < 1 || (color >> 24) < 0xFF;
  Place(d);
}

void FrameRecorder::EndScene() {
  if (!inScene_) return;
  inScene_ = false;
  // A scene without draws is recorded too, as the painter still clears its view.
  scene_.end = frame_.draws.size();
  frame_.ops.push_back(scene_);
}

// ---------------------------------------------------------------------------------------------
// 2D

void FrameRecorder::Close2D() {
  // Whole quads only: a run is drawn as quads.
  const std::size_t end = frame_.batch.size() - frame_.batch.size() % 4;
  // With 8 vertices and open2D_ at 4 the run is 4 to 8; with nothing new, no empty operation is
  // added.
  if (end <= open2D_) return;
  FrameOp op;
  op.begin = open2D_;
  op.end = end;
  frame_.ops.push_back(op);
  open2D_ = end;
}

void FrameRecorder::AddQuad(float x0, float y0, float x1, float y1, float cx, float cy, float halfW,
                            float halfH, float radius, float thickness, const Rgba& rgba, float u0,
                            float v0, float u1, float v1, Shape2D kind) {
  const float k = static_cast<float>(kind);
  // Corners go round the quad, as the painter's indices join 0 1 2 and 0 2 3.
  const float xs[4] = {x0, x1, x1, x0};
  const float ys[4] = {y0, y0, y1, y1};
  const float us[4] = {u0, u1, u1, u0};
  const float vs[4] = {v0, v0, v1, v1};
  for (int i = 0; i < 4; ++i) {
    frame_.batch.push_back({xs[i], ys[i], xs[i] - cx, ys[i] - cy, halfW, halfH, radius, thickness,
                            rgba.r, rgba.g, rgba.b, rgba.a, us[i], vs[i], k});
  }
}

void FrameRecorder::AddShape(const platform::TRectF& r, TAlphaColor color, Shape2D kind,
                             float radius, float thickness) {
  if ((color >> 24) == 0 || r.Width() <= 0 || r.Height() <= 0) return;
  // One pixel of margin so the anti-aliased edge has room outside the shape.
  const float m = 1.0f / frame_.size.scale;
  const float cx = (r.Left + r.Right) * 0.5f, cy = (r.Top + r.Bottom) * 0.5f;
  // Half sizes are the shape's own, without the margin: 10 to 20 at scale 2 makes a quad from 9.5
  // to 20.5 with halfW 5.
  AddQuad(r.Left - m, r.Top - m, r.Right + m, r.Bottom + m, cx, cy, r.Width() * 0.5f,
          r.Height() * 0.5f, radius, thickness, Premultiplied(color), 0, 0, 0, 0, kind);
}

}  // namespace render
