// TControl3D: a 3D scene object with a local frame (Position, orientation, Scale), a size that
// only its own shape uses, opacity, visibility, picking flags and the 3D mouse and render events.
// Absolute transforms are derived lazily and always reflect the current properties; a repaint
// request goes straight to the view cached for the object.
#pragma once

#include <memory>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "core/input.h"
#include "platform/geometry.h"
#include "platform/motion.h"
#include "platform/object.h"

namespace platform {

class TControl3D;
class TContext3D;
class TViewport3D;
struct Ray;

using TMouseEvent3D =
    std::function<void(TObject* Sender, core::TMouseButton Button, core::TShiftState Shift, float X,
                       float Y, const TVector3D& RayPos, const TVector3D& RayDir)>;
using TMouseMoveEvent3D =
    std::function<void(TObject* Sender, core::TShiftState Shift, float X, float Y,
                       const TVector3D& RayPos, const TVector3D& RayDir)>;
using TRenderEvent = std::function<void(TObject* Sender, TContext3D& Context)>;

// Three floats of a 3D object (position, scale, rotation centre) with change notification.
// DefaultValue is spare storage written raw: no notification, no frame change.
class TPosition3D {
 public:
  explicit TPosition3D(TPoint3D initial = {}) : point_(initial) {}

  float X() const { return point_.X; }
  float Y() const { return point_.Y; }
  float Z() const { return point_.Z; }
  TPoint3D Point() const { return point_; }
  void SetX(float v) { SetPoint({v, point_.Y, point_.Z}); }
  void SetY(float v) { SetPoint({point_.X, v, point_.Z}); }
  void SetZ(float v) { SetPoint({point_.X, point_.Y, v}); }
  void SetPoint(TPoint3D p);

  TPoint3D DefaultValue;

  // Resolves "X", "Y" or "Z".
  FloatPropertyRef FindFloatProperty(std::string_view name);

  // Writes without notifying (used while loading a stored scene).
  void SetPointRaw(TPoint3D p) { point_ = p; }
  // Called before and after each change of the point.
  void SetOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }
  void SetOnBeforeChange(std::function<void()> before) { onBeforeChange_ = std::move(before); }

 private:
  TPoint3D point_;
  std::function<void()> onChange_;
  std::function<void()> onBeforeChange_;
};

// The three stored rotation angles (degrees) of an object. Setting one turns the object by the
// change since that angle was last turned to, about the object's own axis.
class TRotationAngle3D {
 public:
  explicit TRotationAngle3D(TControl3D& owner) : owner_(owner) {}

  float X() const { return read_[0]; }
  float Y() const { return read_[1]; }
  float Z() const { return read_[2]; }
  void SetX(float v) { Set(0, v); }
  void SetY(float v) { Set(1, v); }
  void SetZ(float v) { Set(2, v); }

  FloatPropertyRef FindFloatProperty(std::string_view name);

  // Stored angles as a scene description records them, without turning anything.
  void LoadAngles(TPoint3D angles);

 private:
  friend class TControl3D;
  void Set(int axis, float v);

  TControl3D& owner_;
  float read_[3] = {0, 0, 0};
  float lastTurnedTo_[3] = {0, 0, 0};
};

class TControl3D : public TObject {
 public:
  TControl3D();
  ~TControl3D() override;

  TPosition3D Position;
  TPosition3D Scale{TPoint3D{1, 1, 1}};
  TPosition3D RotationCenter;
  TRotationAngle3D RotationAngle{*this};

  // Orientation as a unit quaternion; a stored quaternion wins over the stored angles.
  glm::quat Orientation() const { return orientation_; }
  void LoadOrientation(glm::quat q);

  float Width() const { return width_; }
  float Height() const { return height_; }
  float Depth() const { return depth_; }
  void SetWidth(float v);
  void SetHeight(float v);
  void SetDepth(float v);
  void SetSize(float w, float h, float d);

  float Opacity() const { return opacity_; }
  void SetOpacity(float v);  // clamped to [0, 1]
  // Own opacity times the drawn opacity of a 3D parent.
  float AbsoluteOpacity() const;

  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  // Visible itself and through every ancestor up to the viewport.
  bool IsShownInScene() const;

  bool HitTest = true;
  bool AutoCapture = false;
  core::TCursor Cursor = core::TCursor::crDefault;

  TMouseEvent3D OnMouseDown;
  TMouseMoveEvent3D OnMouseMove;
  TMouseEvent3D OnMouseUp;
  TRenderEvent OnRender;
  TNotifyEvent OnClick;

  // Frames. Local maps this object's frame into its parent's; Absolute into the scene frame.
  glm::mat4 LocalMatrix() const;
  const glm::mat4& AbsoluteMatrix() const;
  const glm::mat4& InverseAbsoluteMatrix() const;
  TVector3D GetAbsolutePosition() const;  // origin in the scene frame, W = 1
  TPoint3D AbsoluteToLocal3D(TPoint3D p) const;
  TPoint3D LocalToAbsolute3D(TPoint3D p) const;

  // The viewport that shows this object, if any.
  TViewport3D* Viewport() const { return OwnerViewport(); }

  // A new, independent copy of what a scene description would store for this object
  // (non-default settings, shared material references, stored children); no name, no
  // parent, no event handlers. The caller owns it until it gives it a parent.
  std::unique_ptr<TControl3D> Clone() const;

  FloatPropertyRef FindFloatProperty(std::string_view path) override;
  bool IsHidden() const override { return !visible_; }
  const TControl3D* Frame3D() const override { return this; }
  void ParentFrameChanged() override { InvalidateFramesOfSubtree(); }
  // Shape, then OnRender, then the children; nothing of a hidden object.
  void PaintScene(TContext3D& context, const PaintMoment& moment) override;
  void PickNearest(const Ray& sceneRay, TControl3D*& best, float& bestT) const override;

  // Shape hooks: drawing and ray picking in the object's local frame (before W/H/D scaling
  // is applied by the shape itself). Plain TControl3D has no shape.
  virtual void RenderShape(TContext3D& context) const;
  // Distance along a local-frame ray to the shape, or a negative value for a miss.
  virtual bool HasShape() const { return false; }
  virtual float RayCastLocal(const Ray& localRay) const;

  // Asks the viewport for a repaint (dropped inside an update block).
  void Repaint() const;

  // The frame as the current properties give it, with the object's own opacity.
  Pose CurrentPose() const;
  // The frame and opacity a paint draws: between the pose before the last clock step and the
  // present one, at the paint's moment (motion.h). Set as the paint reaches the object.
  const glm::mat4& DrawnMatrix() const { return drawn_; }
  float DrawnOpacity() const { return drawnOpacity_; }
  // The change just made is a jump, not a motion: paints show the object where it now is
  // instead of sweeping it there. When a change must call it: motion.h.
  void SkipInterpolation();

 protected:
  virtual TControl3D* NewInstance() const = 0;
  // Copies non-default settings into a fresh instance of the same class.
  virtual void CopyStoredTo(TControl3D& into) const;
  void ParentChanged() override;

 private:
  friend class TRotationAngle3D;
  // Around every change of frame or opacity: a change made by a clock step keeps the pose from
  // before that step for the paints that follow it.
  void BeforeMotion();
  void AfterMotion();
  void UpdateDrawnFrame(const PaintMoment& moment);
  void TransformChanged();
  void InvalidateFramesOfSubtree();
  void TurnAboutOwnAxis(int axis, float degrees);

  const TControl3D* parent3D_ = nullptr;  // the parent, when it is a 3D object
  glm::quat orientation_{1, 0, 0, 0};
  float width_ = 1, height_ = 1, depth_ = 1;
  float opacity_ = 1;
  bool visible_ = true;

  Pose from_;                            // the pose before the step numbered fromStep_
  unsigned long long fromStep_ = ~0ull;  // never moved by a step
  glm::mat4 drawn_{1};
  float drawnOpacity_ = 1;
  bool drawnMoving_ = false;  // drawn_ differs from the absolute frame

  mutable bool framesValid_ = false;
  mutable glm::mat4 absolute_{1};
  mutable glm::mat4 inverseAbsolute_{1};
};

}  // namespace platform
