// The 3D object kinds of the scene: what each draws and how the mouse picks it.
// Every shape spans -W/2..W/2, -H/2..H/2, -D/2..D/2 in its local frame.
#pragma once

#include <memory>
#include <string>

#include "platform/material.h"
#include "platform/object3d.h"
#include "platform/unit_meshes.h"

namespace text {
struct Text3DMeshes;
}

namespace platform {

// Carries children only; never drawn, never picked.
class TDummy : public TControl3D {
 public:
  TDummy() { HitTest = false; }
 protected:
  TControl3D* NewInstance() const override { return new TDummy; }
};

// A lit mesh stretched to the object's box.
class TShape3D : public TControl3D {
 public:
  TLightMaterialSource* MaterialSource = nullptr;  // not owned; shared between objects
  bool HasShape() const override { return true; }
  void RenderShape(TContext3D& context) const override;
  float RayCastLocal(const Ray& localRay) const override;
  // The mesh in unit-box coordinates.
  virtual const core::Mesh& ShapeMesh() const = 0;
  // Maps the unit mesh onto the object's box (W x H x D).
  glm::mat4 BoxMatrix() const;

 protected:
  void CopyStoredTo(TControl3D& into) const override;
};

class TCube : public TShape3D {
 public:
  const core::Mesh& ShapeMesh() const override { return UnitCubeMesh(); }
 protected:
  TControl3D* NewInstance() const override { return new TCube; }
};

class TRoundCube : public TShape3D {
 public:
  const core::Mesh& ShapeMesh() const override { return UnitRoundCubeMesh(); }
 protected:
  TControl3D* NewInstance() const override { return new TRoundCube; }
};

class TCylinder : public TShape3D {
 public:
  int SubdivisionsAxes = 12;
  const core::Mesh& ShapeMesh() const override { return UnitCylinderMesh(SubdivisionsAxes); }
 protected:
  TControl3D* NewInstance() const override { return new TCylinder; }
  void CopyStoredTo(TControl3D& into) const override;
};

// The box's twelve edges as unlit lines; picked on the whole box.
class TStrokeCube : public TControl3D {
 public:
  TAlphaColor Color = TAlphaColors::Black;
  bool HasShape() const override { return true; }
  void RenderShape(TContext3D& context) const override;
  float RayCastLocal(const Ray& localRay) const override;
 protected:
  TControl3D* NewInstance() const override { return new TStrokeCube; }
  void CopyStoredTo(TControl3D& into) const override;
};

enum TExtrudedSide : unsigned { sdFront = 1, sdBack = 2, sdShaft = 4 };

// Text extruded through Depth, laid out on one line and centred in the W x H box, letters
// upright towards -Y. The mesh is rebuilt only when the text or the layout changes.
class TText3D : public TControl3D {
 public:
  TText3D();
  ~TText3D() override;
  const std::string& Text() const { return text_; }
  void SetText(const std::string& text);  // the same text again costs nothing
  float Flatness = 1;
  bool WordWrap = false;
  float FontSize = 13;
  unsigned Sides = sdFront | sdBack | sdShaft;
  TLightMaterialSource* MaterialSource = nullptr;
  TLightMaterialSource* MaterialBackSource = nullptr;
  TLightMaterialSource* MaterialShaftSource = nullptr;

  bool HasShape() const override { return true; }
  void RenderShape(TContext3D& context) const override;
  float RayCastLocal(const Ray& localRay) const override;
  // Front, back and side walls in local coordinates (built on first use after a change).
  const text::Text3DMeshes& Meshes() const;

 protected:
  TControl3D* NewInstance() const override { return new TText3D; }
  void CopyStoredTo(TControl3D& into) const override;

 private:
  std::string text_;
  mutable std::unique_ptr<text::Text3DMeshes> meshes_;
  mutable bool meshValid_ = false;
  mutable float builtFor_[4] = {0, 0, 0, 0};  // W, H, D, Flatness the mesh was made for
};

enum class TLightType { Directional, Point, Spot };

// Draws nothing; a directional light shines along its local +Z.
class TLight : public TControl3D {
 public:
  TLight() { HitTest = false; }
  TLightType LightType = TLightType::Directional;
  TAlphaColor Color = TAlphaColors::White;
  float SpotCutOff = 180;
  bool Enabled = true;
  // Direction the light travels, in the scene frame (unit).
  glm::vec3 SceneDirection() const;
 protected:
  TControl3D* NewInstance() const override { return new TLight; }
};

}  // namespace platform
