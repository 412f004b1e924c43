// TObject: the root of every scene object, control and animation.
// A parent owns its children (destroyed with it); an object has at most one parent. Each object
// knows the clock, form and 3D view it belongs to, cached when it or an ancestor moves.
// Float properties are reachable by case-insensitive dotted paths ("Position.X") so that
// animations can drive them.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation_types.h"

namespace platform {

class TObject;
class TFloatAnimation;
class AnimationClock;
class TForm;
class TViewport3D;
class TControl;
class TControl3D;
class TContext3D;
class TCanvas;
struct Ray;
struct PaintMoment;

using TNotifyEvent = std::function<void(TObject* Sender)>;

// A resolved float property: where it lives and how to read and write it.
struct FloatPropertyRef {
  void* target = nullptr;
  float (*get)(void* target) = nullptr;
  void (*set)(void* target, float value) = nullptr;

  explicit operator bool() const { return target && get && set; }
  float Get() const { return get(target); }
  void Set(float v) const { set(target, v); }
};

bool SameText(std::string_view a, std::string_view b);  // ASCII case-insensitive equality

// Splits "Head.Rest" at the first dot; rest is empty when there is none.
void SplitPath(std::string_view path, std::string_view& head, std::string_view& rest);

class TObject {
 public:
  TObject() { ++liveCount_; }
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject();  // destroys the children, then leaves the parent

  std::string Name;

  TObject* Parent() const { return parent_; }
  // Detaches from the old parent and appends as the new parent's last child.
  // Setting the parent it already has changes nothing; nullptr detaches (caller then owns it).
  void SetParent(TObject* newParent);
  void AddObject(TObject* child) {
    if (child) child->SetParent(this);
  }
  const std::vector<TObject*>& Children() const { return children_; }

  // Finds a float property by dotted path ("Opacity", "Position.X"); an empty ref when the
  // path does not resolve. Each class answers for its own properties.
  virtual FloatPropertyRef FindFloatProperty(std::string_view path);

  // Stops running animations of this object on the same property (at their end values),
  // then glides the property from its current value to newValue with a temporary
  // animation that frees itself when done.
  void AnimateFloat(std::string_view propertyName, float newValue, float duration,
                    TAnimationType animationType = TAnimationType::In,
                    TInterpolationType interpolation = TInterpolationType::Linear);

  // Loading a stored scene, per tree: between BeginLoading and EndLoading on the tree's root,
  // settings are only stored (an animation stored enabled does not start, a track bar raises
  // no tracking event). The last EndLoading then tells every object of the tree that it has
  // loaded, in tree order.
  void BeginLoading() { ++loadingDepth_; }
  void EndLoading();
  // Whether the tree this object is in is loading (asked only when settings change).
  bool IsLoading() const;

  // The clock that advances this object's animations: the nearest one served by the object
  // or an ancestor (a form serves its own), nullptr outside any.
  AnimationClock* TreeClock() const { return clock_; }
  // Serves a clock to this object and everything below it; nullptr takes the parent's again.
  // A form serves its own; a tree without a form (tests) may be given one. The clock must
  // outlive every object it serves.
  void SetClock(AnimationClock* clock);
  // The nearest form and 3D view above this object, or nullptr.
  TForm* OwnerForm() const { return form_; }
  TViewport3D* OwnerViewport() const { return viewport_; }

  // Objects alive in the program, so that soak runs can tell a leak from a steady scene. The
  // one process-wide figure on purpose: an object that has left every tree belongs to no form,
  // and only a count of all of them sees it leak. Nothing in the program's behaviour reads it.
  static long LiveCount() { return liveCount_; }

  // Hooks that replace type tests on parents and children.
  // Whether this object hides itself (a control whose own Visible is False): animations on it
  // do not start, and running ones stop.
  virtual bool IsHidden() const { return false; }
  // This object if it is a running animation of its parent's property propertyName.
  virtual TFloatAnimation* RunningAnimationOf(std::string_view /*propertyName*/) { return nullptr; }
  // The 3D frame this object places its children in (a 3D object's own), or nullptr.
  virtual const TControl3D* Frame3D() const { return nullptr; }
  // The frame of a 3D parent changed: cached frames below it are stale.
  virtual void ParentFrameChanged() {}
  // Drawing: a view paints its 3D children with PaintScene inside its scene, at the moment the
  // paint draws (motion.h), then every child with PaintTree; each kind of object answers for its
  // own part and ignores the other.
  virtual void PaintScene(TContext3D& /*context*/, const PaintMoment& /*moment*/) {}
  virtual void PaintTree(TContext3D& /*context*/, TCanvas& /*canvas*/) {}
  // A 3D object below changed what it shows: the nearest view above repaints; every other
  // object passes the request up.
  virtual void RequestSceneRepaint() const {
    if (parent_) parent_->RequestSceneRepaint();
  }
  // Picking: keeps in best the nearest pickable 3D object along a scene ray so far.
  virtual void PickNearest(const Ray& /*sceneRay*/, TControl3D*& /*best*/, float& /*bestT*/) const {
  }
  // 2D layout and routing, answered by the controls and ignored by everything else:
  // the visible control under a point given in the parent's coordinates;
  virtual TControl* ControlAtInParent(float /*x*/, float /*y*/) { return nullptr; }
  // the focusable visible controls of this subtree, in tree order;
  virtual void CollectFocusable(std::vector<TControl*>& /*out*/) {}
  // one pass of laying out the parent's area: the Bottom aligned ones take their height from
  // the bottom up, then the Client aligned ones fill what is left;
  virtual void AlignInParent(bool /*clientPass*/, float /*width*/, float& /*bottom*/) {}
  // the offset in window units that this object adds to its children's positions.
  virtual void AddChildOffset(float& left, float& top) const {
    if (parent_) parent_->AddChildOffset(left, top);
  }

 protected:
  virtual void DoLoaded() {}
  virtual void ParentChanged() {}
  // The clock of this object changed (it or an ancestor moved, or a clock was served).
  virtual void ClockChanged(AnimationClock* /*previous*/) {}
  // What this object is to the objects below it: a form is their form, a view their view.
  virtual TForm* FormBelow() { return form_; }
  virtual TViewport3D* ViewportBelow() { return viewport_; }
  // Destroys the children now; an owner of services its children use (the form's clock)
  // calls it before those services go.
  void DestroyChildren();

 private:
  void Loaded();
  // Takes the clock, form and view from the parent, then does the same for the children.
  void RefreshOwners();

  TObject* parent_ = nullptr;
  std::vector<TObject*> children_;
  AnimationClock* ownClock_ = nullptr;  // served by this object (SetClock)
  AnimationClock* clock_ = nullptr;     // in effect: own, else the parent's
  TForm* form_ = nullptr;
  TViewport3D* viewport_ = nullptr;
  int loadingDepth_ = 0;  // BeginLoading on this object (a tree's root)
  static long liveCount_;
};

}  // namespace platform
