// TObject: the root of every scene object, control and animation.
// A parent owns its children (destroyed with it); an object has at most one parent.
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
  void AddObject(TObject* child) { if (child) child->SetParent(this); }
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

  // Loading a stored scene: between BeginLoading and EndLoading, settings are only stored
  // (an animation stored enabled does not start, a track bar raises no tracking event).
  // EndLoading then tells every object of the tree that it has loaded, in tree order.
  static void BeginLoading() { ++loadingDepth_; }
  static void EndLoading(TObject& root);
  static bool IsLoading() { return loadingDepth_ > 0; }

  // Objects alive in the program, so that soak runs can tell a leak from a steady scene.
  static long LiveCount() { return liveCount_; }

 protected:
  virtual void DoLoaded() {}
  virtual void ParentChanged() {}

 private:
  TObject* parent_ = nullptr;
  std::vector<TObject*> children_;
  static int loadingDepth_;
  static long liveCount_;
  void Loaded();
};

}  // namespace platform
