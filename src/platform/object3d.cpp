// Frames, rotation angles, opacity, visibility and cloning of 3D objects.
#include "platform/object3d.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/animation.h"
#include "platform/ray.h"

namespace platform {

namespace {

// The accessors are plain function pointers, so their lambdas cannot capture the axis; it is a
// template argument instead. Writing goes through SetX, SetY or SetZ and therefore notifies the
// owner like a direct assignment.
template <int Axis>
FloatPropertyRef PointComponent(TPosition3D& position) {
  FloatPropertyRef ref;
  ref.target = &position;
  ref.get = [](void* t) {
    const TPoint3D p = static_cast<TPosition3D*>(t)->Point();
    return Axis == 0 ? p.X : Axis == 1 ? p.Y : p.Z;
  };
  ref.set = [](void* t, float v) {
    auto* position = static_cast<TPosition3D*>(t);
    if (Axis == 0) position->SetX(v);
    if (Axis == 1) position->SetY(v);
    if (Axis == 2) position->SetZ(v);
  };
  return ref;
}

// Writing through this reference turns the object, and reading gives the stored angle: after 370
// is written over 0, it reads 10.
template <int Axis>
FloatPropertyRef AngleComponent(TRotationAngle3D& angles) {
  FloatPropertyRef ref;
  ref.target = &angles;
  ref.get = [](void* t) {
    auto* a = static_cast<TRotationAngle3D*>(t);
    return Axis == 0 ? a->X() : Axis == 1 ? a->Y() : a->Z();
  };
  ref.set = [](void* t, float v) {
    auto* a = static_cast<TRotationAngle3D*>(t);
    if (Axis == 0) a->SetX(v);
    if (Axis == 1) a->SetY(v);
    if (Axis == 2) a->SetZ(v);
  };
  return ref;
}

// The target must be stored as exactly the Object pointer that the lambdas cast back to. Using the
// public setter keeps its clamping and repaint.
template <typename Object, float (Object::*Get)() const, void (Object::*Set)(float)>
FloatPropertyRef MemberProperty(Object& object) {
  FloatPropertyRef ref;
  ref.target = &object;
  ref.get = [](void* t) { return (static_cast<Object*>(t)->*Get)(); };
  ref.set = [](void* t, float v) { (static_cast<Object*>(t)->*Set)(v); };
  return ref;
}

// Angle reduced into [0, 360).
float Wrap360(float v) {
  // fmod keeps the sign of its input: -30 stays -30 and the next line makes it 330.
  float r = std::fmod(v, 360.0f);
  if (r < 0) r += 360.0f;
  // A tiny negative such as -0.000001 plus 360 rounds to 360 in a float, which would fall outside
  // the range.
  if (r >= 360.0f) r = 0;
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TPosition3D and TRotationAngle3D

void TPosition3D::SetPoint(TPoint3D p) {
  // Writing the value already there is no change: no frame to rebuild, nothing to paint.
  if (p == point_) return;
  // This must run before the write, because the owner's BeforeMotion records the pose that still
  // holds the old point.
  if (onBeforeChange_) onBeforeChange_();
  point_ = p;
  if (onChange_) onChange_();
}

FloatPropertyRef TPosition3D::FindFloatProperty(std::string_view name) {
  if (SameText(name, "X")) return PointComponent<0>(*this);
  if (SameText(name, "Y")) return PointComponent<1>(*this);
  if (SameText(name, "Z")) return PointComponent<2>(*this);
  return {};
}

FloatPropertyRef TRotationAngle3D::FindFloatProperty(std::string_view name) {
  if (SameText(name, "X")) return AngleComponent<0>(*this);
  if (SameText(name, "Y")) return AngleComponent<1>(*this);
  if (SameText(name, "Z")) return AngleComponent<2>(*this);
  return {};
}

// Both arrays are filled so that the next turn is measured from the loaded value: after loading
// 30, setting 45 turns by 15. The orientation is left alone.
void TRotationAngle3D::LoadAngles(TPoint3D angles) {
  const float values[3] = {angles.X, angles.Y, angles.Z};
  for (int axis = 0; axis < 3; ++axis) {
    read_[axis] = values[axis];
    lastTurnedTo_[axis] = values[axis];
  }
}

void TRotationAngle3D::Set(int axis, float v) {
  // A non-finite angle would poison the orientation for good; it is not a turn.
  if (!std::isfinite(v)) return;
  // The turn is relative and always forward: going from 350 to 10 gives -340, wrapped to 20, while
  // going from 10 to 350 gives 340, which ends in the same orientation as -20.
  const float turn = Wrap360(v - lastTurnedTo_[axis]);
  // A whole number of turns leaves the orientation as it is, so only the value read back changes:
  // 360 set over 0 reads 360.
  if (turn == 0) {
    read_[axis] = v;
    return;
  }
  owner_.BeforeMotion();
  owner_.TurnAboutOwnAxis(axis, turn);
  lastTurnedTo_[axis] = v;
  // Stored before TransformChanged, which reads these angles to decide whether the object is back
  // at rest.
  read_[axis] = Wrap360(v);
  owner_.TransformChanged();
}

// ---------------------------------------------------------------------------------------------
// TControl3D

TControl3D::TControl3D() {
  // The callbacks capture this object's address, which stays valid because objects cannot be
  // copied. Angles and opacity call the same motion hooks from their own setters.
  for (TPosition3D* point : {&Position, &Scale, &RotationCenter}) {
    point->SetOnBeforeChange([this] { BeforeMotion(); });
    point->SetOnChange([this] { TransformChanged(); });
  }
}

TControl3D::~TControl3D() = default;

void TControl3D::LoadOrientation(glm::quat q) {
  orientation_ = glm::normalize(q);
  InvalidateFramesOfSubtree();
  SkipInterpolation();
}

// The axis indexes a vector of three, so it must be 0, 1 or 2. Normalising after each product
// keeps rounding from building up over many small turns.
void TControl3D::TurnAboutOwnAxis(int axis, float degrees) {
  glm::vec3 unit(0.0f);
  unit[axis] = 1.0f;
  // The turn applies to a point first, the old orientation after it.
  orientation_ = glm::normalize(orientation_ * glm::angleAxis(glm::radians(degrees), unit));
}

void TControl3D::TransformChanged() {
  const float* a = &RotationAngle.read_[0];
  // Turns about the object's own axes do not commute: X to 90, Y to 90, then X and Y back to 0
  // leaves a residual rotation. With all three angles at zero the orientation is reset to none.
  // Position and Scale changes reach this test too.
  if (std::fabs(a[0]) < 0.0001f && std::fabs(a[1]) < 0.0001f && std::fabs(a[2]) < 0.0001f)
    orientation_ = glm::quat(1, 0, 0, 0);
  InvalidateFramesOfSubtree();
  AfterMotion();
  Repaint();
}

// ---------------------------------------------------------------------------------------------
// What paints draw between clock steps

Pose TControl3D::CurrentPose() const {
  const TPoint3D p = Position.Point();
  const TPoint3D c = RotationCenter.Point();
  const TPoint3D s = Scale.Point();
  Pose pose;
  pose.position = {p.X, p.Y, p.Z};
  pose.centre = {c.X, c.Y, c.Z};
  pose.scale = {s.X, s.Y, s.Z};
  pose.orientation = orientation_;
  pose.opacity = opacity_;
  return pose;
}

void TControl3D::BeforeMotion() {
  const AnimationClock* clock = TreeClock();
  // Only the first change in a step saves the pose. If one animation moves X and another then
  // moves Y, the saved pose still precedes both.
  if (!clock || !clock->InStep() || fromStep_ == clock->StepSerial()) return;
  from_ = CurrentPose();
  fromStep_ = clock->StepSerial();
}

void TControl3D::AfterMotion() {
  const AnimationClock* clock = TreeClock();
  // Inside a step the saved pose must survive for the paints that follow; a change made outside
  // one is a jump and overwrites it.
  if (clock && clock->InStep()) return;
  SkipInterpolation();
}

void TControl3D::SkipInterpolation() {
  const AnimationClock* clock = TreeClock();
  // With the start pose equal to the present one, UpdateDrawnFrame finds nothing to sweep. A later
  // change in the same step then starts from here.
  from_ = CurrentPose();
  fromStep_ = clock ? clock->StepSerial() : 0;
}

// Reads the parent's drawn frame, so the parent must have been updated first in the same paint;
// PaintScene ensures this by going from parent to child.
void TControl3D::UpdateDrawnFrame(const PaintMoment& moment) {
  const TControl3D* parent = parent3D_;
  // At alpha 1 the paint draws where the step left things: the state itself.
  if (fromStep_ == moment.step && moment.alpha < 1) {
    const Pose now = CurrentPose();
    if (!(from_ == now)) {
      // The pose is blended before the matrix is built, since averaging two rotation matrices
      // entry by entry would shrink the object midway through a turn.
      const Pose pose = Interpolate(from_, now, moment.alpha);
      const glm::mat4 local = FrameMatrix(pose);
      drawn_ = parent ? parent->drawn_ * local : local;
      drawnOpacity_ = parent ? pose.opacity * parent->drawnOpacity_ : pose.opacity;
      drawnMoving_ = true;
      return;
    }
  }
  // The object itself did not move but is carried by a parent that is between poses. Setting the
  // flag here passes this on to its own children.
  if (parent && parent->drawnMoving_) {
    drawn_ = parent->drawn_ * LocalMatrix();
    drawnOpacity_ = opacity_ * parent->drawnOpacity_;
    drawnMoving_ = true;
    return;
  }
  drawn_ = AbsoluteMatrix();
  drawnOpacity_ = AbsoluteOpacity();
  drawnMoving_ = false;
}

void TControl3D::InvalidateFramesOfSubtree() {
  // An invalid object never has valid descendants: computing a child's frame validates its
  // parent's first.
  if (!framesValid_) return;
  framesValid_ = false;
  // Each 3D child calls this method again in turn. Several changes before the next frame request
  // walk the subtree only once, as the later ones stop at the cleared flag.
  for (TObject* child : Children()) child->ParentFrameChanged();
}

void TControl3D::ParentChanged() {
  // Frames, opacity and visibility all follow this pointer. Under a parent without a 3D frame it
  // is null and the object becomes the root of its chain.
  parent3D_ = Parent() ? Parent()->Frame3D() : nullptr;
  framesValid_ = true;  // force the walk below to reach the children
  InvalidateFramesOfSubtree();
  Repaint();
}

// Size is no part of the frame or the pose, so the children do not scale with it, no cached frame
// goes stale and the change is not interpolated.
void TControl3D::SetWidth(float v) {
  if (v == width_) return;
  width_ = v;
  Repaint();
}
void TControl3D::SetHeight(float v) {
  if (v == height_) return;
  height_ = v;
  Repaint();
}
void TControl3D::SetDepth(float v) {
  if (v == depth_) return;
  depth_ = v;
  Repaint();
}
void TControl3D::SetSize(float w, float h, float d) {
  if (w == width_ && h == height_ && d == depth_) return;
  width_ = w;
  height_ = h;
  depth_ = d;
  Repaint();
}

void TControl3D::SetOpacity(float v) {
  // NaN would pass through the clamp below, since both of its comparisons are false.
  if (std::isnan(v)) return;
  v = v < 0 ? 0 : v > 1 ? 1 : v;
  if (v == opacity_) return;
  // The pose includes opacity, so fades are interpolated like movement. The matrices do not depend
  // on it and stay valid.
  BeforeMotion();
  opacity_ = v;
  AfterMotion();
  Repaint();
}

float TControl3D::AbsoluteOpacity() const {
  return parent3D_ ? opacity_ * parent3D_->AbsoluteOpacity() : opacity_;
}

void TControl3D::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  if (v) SkipInterpolation();  // shown where it is, not swept from where it was hidden
  Repaint();
}

// Hiding an object leaves its children's own flags set, so the whole chain of 3D parents has to be
// checked.
bool TControl3D::IsShownInScene() const {
  for (const TControl3D* object = this; object; object = object->parent3D_) {
    if (!object->visible_) return false;
  }
  return true;
}

glm::mat4 TControl3D::LocalMatrix() const { return FrameMatrix(CurrentPose()); }

const glm::mat4& TControl3D::AbsoluteMatrix() const {
  // Asking the parent first validates it too, which keeps the rule that a valid object has valid
  // ancestors. The inverse shares the flag and must be refreshed together with the matrix.
  if (!framesValid_) {
    if (parent3D_)
      absolute_ = parent3D_->AbsoluteMatrix() * LocalMatrix();
    else
      absolute_ = LocalMatrix();
    inverseAbsolute_ = glm::inverse(absolute_);
    framesValid_ = true;
  }
  return absolute_;
}

const glm::mat4& TControl3D::InverseAbsoluteMatrix() const {
  // Called for its side effect of refreshing the cached inverse.
  AbsoluteMatrix();
  return inverseAbsolute_;
}

TVector3D TControl3D::GetAbsolutePosition() const {
  const glm::vec4 origin = AbsoluteMatrix() * glm::vec4(0, 0, 0, 1);
  return {origin.x, origin.y, origin.z, 1};
}

TPoint3D TControl3D::AbsoluteToLocal3D(TPoint3D p) const {
  // The fourth component 1 makes the translation apply, as it must for a point. It is dropped
  // afterwards without a division, which relies on the frames being affine.
  const glm::vec4 local = InverseAbsoluteMatrix() * glm::vec4(p.X, p.Y, p.Z, 1);
  return {local.x, local.y, local.z};
}

TPoint3D TControl3D::LocalToAbsolute3D(TPoint3D p) const {
  const glm::vec4 scene = AbsoluteMatrix() * glm::vec4(p.X, p.Y, p.Z, 1);
  return {scene.x, scene.y, scene.z};
}

void TControl3D::Repaint() const {
  if (TObject* parent = Parent()) parent->RequestSceneRepaint();
}

void TControl3D::PaintScene(TContext3D& context, const PaintMoment& moment) {
  if (!visible_) return;
  // Must precede the shape, the handler and the children, which may all use the drawn frame set
  // here.
  UpdateDrawnFrame(moment);
  RenderShape(context);
  if (OnRender) OnRender(this, context);
  // Index loop: an OnRender handler may not add objects, but it may touch anything else.
  const auto& children = Children();
  for (std::size_t i = 0; i < children.size(); ++i) children[i]->PaintScene(context, moment);
}

// The caller sets bestT to the farthest distance it accepts. A hidden object removes its whole
// subtree from picking, whereas HitTest off removes only the object itself.
void TControl3D::PickNearest(const Ray& sceneRay, TControl3D*& best, float& bestT) const {
  if (!visible_) return;
  // Children first, so that on a tie the child wins.
  for (TObject* child : Children()) child->PickNearest(sceneRay, best, bestT);
  if (!HitTest || !HasShape()) return;
  // The direction is transformed without translation and not normalised, so t means the same on
  // the local ray as on the scene ray and hits on differently scaled objects compare. At scale 2,
  // a hit 10 away lies 5 away locally, but the direction has length 0.5, so t is still 10.
  // RayCastLocal must return t in units of the direction it receives.
  const glm::mat4& inverse = InverseAbsoluteMatrix();
  const Ray local{glm::vec3(inverse * glm::vec4(sceneRay.origin, 1)),
                  glm::vec3(inverse * glm::vec4(sceneRay.direction, 0))};
  const float t = RayCastLocal(local);
  if (t >= 0 && t < bestT) {
    bestT = t;
    best = const_cast<TControl3D*>(this);
  }
}

std::unique_ptr<TControl3D> TControl3D::Clone() const {
  std::unique_ptr<TControl3D> copy(NewInstance());
  // Settings are copied before the children are attached, and each child clone passes from its
  // unique_ptr to the copy as its parent.
  CopyStoredTo(*copy);
  for (TObject* child : Children()) {
    // Only 3D children are stored with the object; the copy's tree owns theirs.
    if (const TControl3D* object = child->Frame3D()) copy->AddObject(object->Clone().release());
  }
  return copy;
}

void TControl3D::CopyStoredTo(TControl3D& into) const {
  // Raw writes run no callbacks, so copying neither turns the new object nor records a motion for
  // it.
  into.Position.SetPointRaw(Position.Point());
  into.Scale.SetPointRaw(Scale.Point());
  into.RotationCenter.SetPointRaw(RotationCenter.Point());
  for (int axis = 0; axis < 3; ++axis) {
    into.RotationAngle.read_[axis] = RotationAngle.read_[axis];
    into.RotationAngle.lastTurnedTo_[axis] = RotationAngle.lastTurnedTo_[axis];
  }
  // Copied rather than rebuilt from the angles, because the result of several turns depends on
  // their order.
  into.orientation_ = orientation_;
  into.width_ = width_;
  into.height_ = height_;
  into.depth_ = depth_;
  into.opacity_ = opacity_;
  into.visible_ = visible_;
  into.HitTest = HitTest;
  into.AutoCapture = AutoCapture;
  into.Cursor = Cursor;
  // The raw writes above bypass invalidation, so the cached frames have to be marked stale by
  // hand.
  into.framesValid_ = false;
}

FloatPropertyRef TControl3D::FindFloatProperty(std::string_view path) {
  std::string_view head, rest;
  SplitPath(path, head, rest);
  // A group name alone, such as "Position", is no single float and ends in the empty reference, as
  // does "Opacity.X".
  if (!rest.empty()) {
    if (SameText(head, "Position")) return Position.FindFloatProperty(rest);
    if (SameText(head, "Scale")) return Scale.FindFloatProperty(rest);
    if (SameText(head, "RotationCenter")) return RotationCenter.FindFloatProperty(rest);
    if (SameText(head, "RotationAngle")) return RotationAngle.FindFloatProperty(rest);
    return {};
  }
  if (SameText(head, "Opacity"))
    return MemberProperty<TControl3D, &TControl3D::Opacity, &TControl3D::SetOpacity>(*this);
  if (SameText(head, "Width"))
    return MemberProperty<TControl3D, &TControl3D::Width, &TControl3D::SetWidth>(*this);
  if (SameText(head, "Height"))
    return MemberProperty<TControl3D, &TControl3D::Height, &TControl3D::SetHeight>(*this);
  if (SameText(head, "Depth"))
    return MemberProperty<TControl3D, &TControl3D::Depth, &TControl3D::SetDepth>(*this);
  return {};
}

void TControl3D::RenderShape(TContext3D&) const {}

// Negative means a miss. A class with a shape must override HasShape as well, or PickNearest never
// gets as far as this call.
float TControl3D::RayCastLocal(const Ray&) const { return -1; }

}  // namespace platform
