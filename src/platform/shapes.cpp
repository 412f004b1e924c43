// Drawing and ray picking of the shape kinds.
#include "platform/shapes.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/context.h"
#include "platform/ray.h"
#include "text/text_mesh.h"

namespace platform {

namespace {

// The local ray mapped into the unit box of a W x H x D shape; t is unchanged by the mapping.
Ray ToUnitBox(const Ray& ray, float w, float h, float d) {
  // Dividing origin and direction by the same size keeps t. With w = 4, a ray from x = -10 with
  // direction 1 meets the face x = -2 at t = 8; mapped, it starts at -2.5 with step 0.25 and meets
  // -0.5 at t = 8 again.
  const glm::vec3 size(w, h, d);
  return {ray.origin / size, ray.direction / size};
}

float BoxHit(const Ray& localRay, float w, float h, float d) {
  const glm::vec3 half(w * 0.5f, h * 0.5f, d * 0.5f);
  return RayBoxHit(localRay, -half, half);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Lit meshes

glm::mat4 TShape3D::BoxMatrix() const {
  return glm::scale(glm::mat4(1), glm::vec3(Width(), Height(), Depth()));
}

void TShape3D::RenderShape(TContext3D& context) const {
  // The right-hand factor applies first: the unit mesh is stretched to the box, then placed by
  // DrawnMatrix().
  context.DrawMesh(ShapeMesh(), DrawnMatrix() * BoxMatrix(), MaterialSource, DrawnOpacity());
}

float TShape3D::RayCastLocal(const Ray& localRay) const {
  // The box test is a cheap rejection before the walk over all triangles. Its t is dropped,
  // because the mesh surface may lie deeper than the box, as on a cylinder.
  if (BoxHit(localRay, Width(), Height(), Depth()) < 0) return -1;
  return RayMeshHit(ToUnitBox(localRay, Width(), Height(), Depth()), ShapeMesh());
}

void TShape3D::CopyStoredTo(TControl3D& into) const {
  TControl3D::CopyStoredTo(into);
  // The cast is unchecked, so `into` must really be a TShape3D. Only the pointer is copied; both
  // objects then share one material.
  static_cast<TShape3D&>(into).MaterialSource = MaterialSource;
}

void TCylinder::CopyStoredTo(TControl3D& into) const {
  TShape3D::CopyStoredTo(into);
  static_cast<TCylinder&>(into).SubdivisionsAxes = SubdivisionsAxes;
}

// ---------------------------------------------------------------------------------------------
// Outline box

void TStrokeCube::RenderShape(TContext3D& context) const {
  const glm::mat4 box = glm::scale(glm::mat4(1), glm::vec3(Width(), Height(), Depth()));
  context.DrawLines(UnitStrokeCubeMesh(), DrawnMatrix() * box, Color, DrawnOpacity());
}

float TStrokeCube::RayCastLocal(const Ray& localRay) const {
  // The empty space between the edges counts as a hit too, and a ray starting inside the box gives
  // 0.
  return BoxHit(localRay, Width(), Height(), Depth());
}

void TStrokeCube::CopyStoredTo(TControl3D& into) const {
  TControl3D::CopyStoredTo(into);
  static_cast<TStrokeCube&>(into).Color = Color;
}

// ---------------------------------------------------------------------------------------------
// 3D text

TText3D::TText3D() = default;
// Defined here because unique_ptr needs the complete Text3DMeshes to delete it, and the header
// only forward-declares that type.
TText3D::~TText3D() = default;

void TText3D::SetText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  meshValid_ = false;
  Repaint();
}

const text::Text3DMeshes& TText3D::Meshes() const {
  // Flatness is a plain field that changes without passing through SetText, so these values are
  // compared with those of the last build.
  const float layout[4] = {Width(), Height(), Depth(), Flatness};
  bool sameLayout = true;
  for (int i = 0; i < 4; ++i) sameLayout = sameLayout && layout[i] == builtFor_[i];
  if (!meshes_) meshes_ = std::make_unique<text::Text3DMeshes>();
  if (!meshValid_ || !sameLayout) {
    text::Text3DParams params;
    params.fontSize = FontSize;
    params.boxWidth = Width();
    params.boxHeight = Height();
    params.depth = Depth();
    params.flatness = Flatness;
    // Without a font the text is simply not drawn; the program refuses to start without one.
    if (!text::BuildText3D(text_, params, *meshes_)) *meshes_ = text::Text3DMeshes{};
    for (int i = 0; i < 4; ++i) builtFor_[i] = layout[i];
    // Set after a failed build as well, so the empty result is kept instead of being retried on
    // every call.
    meshValid_ = true;
  }
  return *meshes_;
}

void TText3D::RenderShape(TContext3D& context) const {
  const text::Text3DMeshes& meshes = Meshes();
  const float opacity = DrawnOpacity();
  // No BoxMatrix() here: the text meshes are already in local units, and scaling would stretch
  // them twice.
  const glm::mat4& model = DrawnMatrix();
  // Sides is a bit mask: 5 (sdFront | sdShaft) draws the front and the walls and skips the back.
  if ((Sides & sdFront) && !meshes.front.indices.empty())
    context.DrawMesh(meshes.front, model, MaterialSource, opacity);
  if ((Sides & sdBack) && !meshes.back.indices.empty())
    context.DrawMesh(meshes.back, model, MaterialBackSource, opacity);
  if ((Sides & sdShaft) && !meshes.shaft.indices.empty())
    context.DrawMesh(meshes.shaft, model, MaterialShaftSource, opacity);
}

float TText3D::RayCastLocal(const Ray& localRay) const {
  return BoxHit(localRay, Width(), Height(), Depth());
}

void TText3D::CopyStoredTo(TControl3D& into) const {
  TControl3D::CopyStoredTo(into);
  auto& text = static_cast<TText3D&>(into);
  // Written directly, without SetText's Repaint. The mesh is not copied; a new instance starts
  // with meshValid_ false and builds its own.
  text.text_ = text_;
  text.Flatness = Flatness;
  text.WordWrap = WordWrap;
  text.FontSize = FontSize;
  text.Sides = Sides;
  text.MaterialSource = MaterialSource;
  text.MaterialBackSource = MaterialBackSource;
  text.MaterialShaftSource = MaterialShaftSource;
}

// ---------------------------------------------------------------------------------------------
// Light

glm::vec3 TLight::SceneDirection() const {
  // The zero w keeps the object's position out of the result; normalizing then removes its scale.
  const glm::vec4 direction = AbsoluteMatrix() * glm::vec4(0, 0, 1, 0);
  return glm::normalize(glm::vec3(direction));
}

}  // namespace platform
