// Parent/children bookkeeping, ownership, the cached clock, form and view, loading and
// AnimateFloat.
#include "platform/object.h"

#include <algorithm>
#include <cctype>

#include "platform/animation.h"

namespace platform {

long TObject::liveCount_ = 0;

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

void SplitPath(std::string_view path, std::string_view& head, std::string_view& rest) {
  const auto dot = path.find('.');
  if (dot == std::string_view::npos) {
    head = path;
    rest = {};
  } else {
    head = path.substr(0, dot);
    rest = path.substr(dot + 1);
  }
}

TObject::~TObject() {
  --liveCount_;
  DestroyChildren();
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
}

void TObject::DestroyChildren() {
  // Children go first; each one unhooks itself from this list as it dies.
  while (!children_.empty()) delete children_.back();
}

void TObject::SetParent(TObject* newParent) {
  if (newParent == parent_ || newParent == this) return;
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  // The caches first: the hook may ask for a repaint through them.
  RefreshOwners();
  ParentChanged();
}

void TObject::SetClock(AnimationClock* clock) {
  ownClock_ = clock;
  RefreshOwners();
}

void TObject::RefreshOwners() {
  AnimationClock* previous = clock_;
  clock_ = ownClock_ ? ownClock_ : parent_ ? parent_->clock_ : nullptr;
  form_ = parent_ ? parent_->FormBelow() : nullptr;
  viewport_ = parent_ ? parent_->ViewportBelow() : nullptr;
  if (clock_ != previous) ClockChanged(previous);
  for (TObject* child : children_) child->RefreshOwners();
}

FloatPropertyRef TObject::FindFloatProperty(std::string_view) { return {}; }

void TObject::EndLoading() {
  if (loadingDepth_ > 0) --loadingDepth_;
  if (loadingDepth_ == 0) Loaded();
}

bool TObject::IsLoading() const {
  for (const TObject* object = this; object; object = object->parent_) {
    if (object->loadingDepth_ > 0) return true;
  }
  return false;
}

void TObject::Loaded() {
  DoLoaded();
  // Index loop: a starting animation's handlers may add children.
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->Loaded();
}

void TObject::AnimateFloat(std::string_view propertyName, float newValue, float duration,
                           TAnimationType animationType, TInterpolationType interpolation) {
  // Without a clock there is no time to glide in.
  if (!clock_) return;
  // Stop the animations already driving this property; collect first, since stopping frees
  // temporaries and runs handlers that may change the children.
  std::vector<TFloatAnimation*> stopping;
  for (TObject* child : children_) {
    if (TFloatAnimation* animation = child->RunningAnimationOf(propertyName))
      stopping.push_back(animation);
  }
  for (TFloatAnimation* animation : stopping) {
    const auto& siblings = children_;
    if (std::find(siblings.begin(), siblings.end(), animation) == siblings.end()) continue;
    animation->Stop();
  }

  const FloatPropertyRef property = FindFloatProperty(propertyName);
  if (!property) return;

  auto* glide = new TFloatAnimation;
  glide->SetParent(this);
  glide->SetPropertyName(std::string(propertyName));
  glide->StartValue = property.Get();
  glide->StopValue = newValue;
  glide->Duration = duration;
  glide->AnimationType = animationType;
  glide->Interpolation = interpolation;
  glide->Delay = 0;
  glide->FreeOnFinish = true;
  glide->Start();
  // Finished at once or never started (hidden parent): nothing will free it later.
  if (!glide->Running()) glide->Release();
}

}  // namespace platform
