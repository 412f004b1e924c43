// The animation clock and TFloatAnimation's start, stop and advancing rules.
#include "platform/animation.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace platform {

namespace {

double SteadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Marks a flag when the animation it watches is destroyed inside a handler.
class DestroyGuard {
 public:
  // Parks the address of the flag in the animation for the length of a handler call; the
  // destructor takes it back unless the animation died. GCC sees neither and warns on the store.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
  explicit DestroyGuard(bool*& slot) : slot_(slot), previous_(slot) { slot_ = &destroyed_; }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
  ~DestroyGuard() {
    // Once destroyed, the slot is gone; tell any outer guard too.
    if (destroyed_) {
      if (previous_) *previous_ = true;
    } else {
      slot_ = previous_;
    }
  }
  bool Destroyed() const { return destroyed_; }

 private:
  bool*& slot_;
  bool* previous_;
  bool destroyed_ = false;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Clock

AnimationClock::AnimationClock() {
  running_.reserve(32);
  snapshot_.reserve(32);
  releases_.reserve(8);
}

void AnimationClock::SetTimeSource(TimeSource source) {
  timeSource_ = std::move(source);
  lastStepTime_ = Now();
}

double AnimationClock::Now() const { return timeSource_ ? timeSource_() : SteadySeconds(); }

bool AnimationClock::IsRunning(const TFloatAnimation* animation) const {
  return std::find(running_.begin(), running_.end(), animation) != running_.end();
}

void AnimationClock::Join(TFloatAnimation* animation) {
  if (IsRunning(animation)) return;  // a restart keeps its place
  // The first step after an idle spell counts from this moment.
  if (running_.empty()) lastStepTime_ = Now();
  animation->joinSerial_ = ++joinCounter_;
  running_.push_back(animation);
}

void AnimationClock::Leave(TFloatAnimation* animation) {
  running_.erase(std::remove(running_.begin(), running_.end(), animation), running_.end());
}

void AnimationClock::ReleaseLater(TFloatAnimation* animation) {
  if (std::find(releases_.begin(), releases_.end(), animation) == releases_.end())
    releases_.push_back(animation);
}

void AnimationClock::Forget(TFloatAnimation* animation) {
  Leave(animation);
  releases_.erase(std::remove(releases_.begin(), releases_.end(), animation), releases_.end());
}

void AnimationClock::DrainReleases() {
  while (!releases_.empty()) {
    TFloatAnimation* animation = releases_.back();
    releases_.pop_back();
    delete animation;  // its destructor also leaves the running set
  }
}

void AnimationClock::Step() {
  if (stepping_) return;  // a handler asking for a nested step gets nothing
  DrainReleases();
  if (running_.empty()) return;
  const double now = Now();
  const double dt = now - lastStepTime_;
  if (!(dt > 0)) return;
  // Index loops: a listener may remove itself (or another) while told.
  for (std::size_t i = 0; i < listeners_.size(); ++i) listeners_[i]->ClockWillStep();
  lastStepTime_ = now;
  stepTime_ = now;
  ++stepSerial_;

  stepping_ = true;
  const std::uint64_t joinedBeforeStep = joinCounter_;
  snapshot_.assign(running_.begin(), running_.end());
  // Newest member first; skip what left during the step and what joined during it.
  for (std::size_t i = snapshot_.size(); i-- > 0;) {
    TFloatAnimation* animation = snapshot_[i];
    if (!IsRunning(animation)) continue;
    if (animation->joinSerial_ > joinedBeforeStep) continue;
    animation->Advance(dt);
  }
  stepping_ = false;
  DrainReleases();
  for (std::size_t i = 0; i < listeners_.size(); ++i) listeners_[i]->ClockStepped();
}

float AnimationClock::StepFraction() const {
  if (stepSerial_ == 0) return 1;
  const double fraction = (Now() - stepTime_) / kStepInterval;
  return fraction >= 1 ? 1.0f : fraction > 0 ? static_cast<float>(fraction) : 0.0f;
}

void AnimationClock::AddStepListener(StepListener* listener) {
  if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
    listeners_.push_back(listener);
}

void AnimationClock::RemoveStepListener(StepListener* listener) {
  std::erase(listeners_, listener);
}

// ---------------------------------------------------------------------------------------------
// TFloatAnimation

TFloatAnimation::~TFloatAnimation() {
  if (destroyedFlag_) *destroyedFlag_ = true;
  if (AnimationClock* clock = TreeClock()) clock->Forget(this);
}

void TFloatAnimation::SetEnabled(bool on) {
  if (IsLoading()) {
    enabled_ = on;
    return;
  }
  if (on && !running_) {
    Start();
  } else if (!on && running_) {
    Stop();
  }
  enabled_ = on;
}

void TFloatAnimation::SetPropertyName(std::string name) {
  propertyName_ = std::move(name);
  property_ = {};
}

void TFloatAnimation::DoLoaded() {
  if (enabled_) Start();
}

void TFloatAnimation::ParentChanged() { property_ = {}; }

void TFloatAnimation::ClockChanged(AnimationClock* previous) {
  const bool pendingRelease =
      previous && std::find(previous->releases_.begin(), previous->releases_.end(), this) !=
                      previous->releases_.end();
  if (previous) previous->Forget(this);
  AnimationClock* clock = TreeClock();
  if (!clock) return;
  if (running_) clock->Join(this);
  if (pendingRelease) clock->ReleaseLater(this);
}

TFloatAnimation* TFloatAnimation::RunningAnimationOf(std::string_view propertyName) {
  return running_ && SameText(propertyName_, propertyName) ? this : nullptr;
}

void TFloatAnimation::Release() {
  if (AnimationClock* clock = TreeClock()) clock->ReleaseLater(this);
}

float TFloatAnimation::Interpolate(float u, TInterpolationType interpolation, TAnimationType type) {
  constexpr float kHalfPi = 1.57079632679489661923f;
  switch (interpolation) {
    case TInterpolationType::Linear:
      return u;
    case TInterpolationType::Sinusoidal:
      switch (type) {
        case TAnimationType::In:
          return 1 - std::cos(kHalfPi * u);
        case TAnimationType::Out:
          return std::sin(kHalfPi * u);
        case TAnimationType::InOut:
          return 0.5f * (1 - std::cos(2 * kHalfPi * u));
      }
  }
  return u;
}

void TFloatAnimation::ApplyValue(float value) {
  if (property_) property_.Set(value);
}

void TFloatAnimation::FinishAndMaybeRelease() {
  DestroyGuard guard(destroyedFlag_);
  if (OnFinish) OnFinish(this);
  if (guard.Destroyed()) return;
  if (FreeOnFinish && !running_) Release();
}

void TFloatAnimation::Start() {
  if (!property_) {
    if (Parent()) property_ = Parent()->FindFloatProperty(propertyName_);
    if (!property_) return;
  }
  if (ParentIsHidden()) return;

  AnimationClock* clock = TreeClock();
  if (std::fabs(Duration) < 0.001f) {
    // Too short to animate: complete at once, with or without a clock.
    if (running_ && clock) clock->Leave(this);
    running_ = false;
    ApplyValue(StopValue);
    {
      DestroyGuard guard(destroyedFlag_);
      if (OnProcess) OnProcess(this);
      if (guard.Destroyed()) return;
    }
    FinishAndMaybeRelease();
    return;
  }

  // Outside any form there is no clock to run on.
  if (!clock) return;
  time_ = 0;
  delayLeft_ = Delay;
  running_ = true;
  enabled_ = true;
  clock->Join(this);
  if (Delay == 0) {
    ApplyValue(StartValue);
    if (OnProcess) OnProcess(this);
  }
}

void TFloatAnimation::StopAtCurrent() {
  if (!running_) return;
  if (AnimationClock* clock = TreeClock()) clock->Leave(this);
  running_ = false;
  enabled_ = false;
  FinishAndMaybeRelease();
}

void TFloatAnimation::Stop() {
  if (!running_) return;
  ApplyValue(StopValue);
  {
    DestroyGuard guard(destroyedFlag_);
    if (OnProcess) OnProcess(this);
    if (guard.Destroyed()) return;
  }
  if (!running_) return;  // the handler already stopped it and ran the finish
  if (AnimationClock* clock = TreeClock()) clock->Leave(this);
  running_ = false;
  enabled_ = false;
  FinishAndMaybeRelease();
}

void TFloatAnimation::Advance(double dt) {
  if (ParentIsHidden()) {
    Stop();
    return;
  }

  const float step = static_cast<float>(dt);
  if (Delay > 0 && delayLeft_ > 0) {
    delayLeft_ -= step;
    if (delayLeft_ > 0) return;
    delayLeft_ = 0;
    time_ = 0;
    ApplyValue(StartValue);
    if (OnProcess) OnProcess(this);
    return;
  }

  bool ended = false;
  time_ += step;
  if (time_ >= Duration) {
    if (Loop) {
      time_ = 0;
    } else {
      time_ = Duration;
      ended = true;
    }
  }

  float n = 0;
  if (Duration > 0) n = Interpolate(time_ / Duration, Interpolation, AnimationType);
  ApplyValue(StartValue + (StopValue - StartValue) * n);
  {
    DestroyGuard guard(destroyedFlag_);
    if (OnProcess) OnProcess(this);
    if (guard.Destroyed()) return;
  }

  if (ended || !running_) {
    // A stop made inside OnProcess has already finished once; this is its second finish.
    if (AnimationClock* clock = TreeClock()) clock->Leave(this);
    if (ended) {
      running_ = false;
      enabled_ = false;
    }
    FinishAndMaybeRelease();
  }
}

}  // namespace platform
