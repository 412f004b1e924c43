// TFloatAnimation and the clock that advances every running animation of a form.
//
// The form owns the clock and serves it to its tree; an animation reaches it through its
// owners (TObject::TreeClock). The clock steps every 10 ms; each step advances the running set
// by the real time elapsed since the previous step, newest member first. Handlers may start or
// stop any animation, the calling one included, while a step is under way: the step walks a
// snapshot, skips what left the set and leaves what joined during the step for the next one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/animation_types.h"
#include "platform/object.h"

namespace platform {

// Seconds on a monotonic scale; the real program uses the steady clock, tests a manual one.
using TimeSource = std::function<double()>;

// Told around every step that runs: before its animations advance, and after its handlers.
class StepListener {
 public:
  virtual void ClockWillStep() {}
  virtual void ClockStepped() {}

 protected:
  ~StepListener() = default;
};

class AnimationClock {
 public:
  // An animation frame rate of 60 per second, in whole 10 ms: trunc(1000 / 60 / 10) * 10 ms.
  static constexpr double kStepInterval = 0.010;

  AnimationClock();
  AnimationClock(const AnimationClock&) = delete;
  AnimationClock& operator=(const AnimationClock&) = delete;

  // Without a source the clock reads the steady clock. Setting one restarts the count of
  // elapsed time from the source's present.
  void SetTimeSource(TimeSource source);
  double Now() const;
  // The time since the previous step is not to be played (the window was hidden): the next step
  // counts from now.
  void ForgetElapsed() { lastStepTime_ = Now(); }

  // Advances every running animation by the time elapsed since the previous step.
  // Does nothing when nothing runs, when no time has passed, or when called from a handler.
  void Step();

  // Steps that ran so far.
  std::uint64_t StepSerial() const { return stepSerial_; }
  // How far the present moment is from the last step towards the next, kept in [0, 1] here
  // only (a late paint goes no further than the step's own state): what a paint uses to draw
  // things between the two states a step leaves.
  float StepFraction() const;

  // Listeners are told in the order they were added; each is added once.
  void AddStepListener(StepListener* listener);
  void RemoveStepListener(StepListener* listener);

  bool IsRunning(const TFloatAnimation* animation) const;
  std::size_t RunningCount() const { return running_.size(); }
  // Finished temporaries waiting to be freed at the end of the next step.
  std::size_t PendingReleases() const { return releases_.size(); }
  bool InStep() const { return stepping_; }

 private:
  friend class TFloatAnimation;
  void Join(TFloatAnimation* animation);
  void Leave(TFloatAnimation* animation);
  void ReleaseLater(TFloatAnimation* animation);
  // Drops every reference to an animation that dies or moves to another clock.
  void Forget(TFloatAnimation* animation);
  void DrainReleases();

  TimeSource timeSource_;
  double lastStepTime_ = 0;
  std::vector<TFloatAnimation*> running_;   // in order of joining
  std::vector<TFloatAnimation*> snapshot_;  // reused by Step, so steady steps do not allocate
  std::vector<TFloatAnimation*> releases_;  // finished temporaries to free at a safe point
  std::vector<StepListener*> listeners_;
  std::uint64_t joinCounter_ = 0;
  std::uint64_t stepSerial_ = 0;
  double stepTime_ = 0;
  bool stepping_ = false;
};

class TFloatAnimation : public TObject {
 public:
  TFloatAnimation() = default;
  ~TFloatAnimation() override;

  // Stored settings.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on);  // while loading only stored; afterwards starts or stops
  float Delay = 0;
  float Duration = 0.2f;
  bool Loop = false;
  bool AutoReverse = false;  // not used by the game; kept as a stored setting only
  bool Inverse = false;      // idem
  float StartValue = 0;
  float StopValue = 0;
  TAnimationType AnimationType = TAnimationType::In;
  TInterpolationType Interpolation = TInterpolationType::Linear;
  const std::string& PropertyName() const { return propertyName_; }
  void SetPropertyName(std::string name);

  TNotifyEvent OnProcess;
  TNotifyEvent OnFinish;

  bool Running() const { return running_; }
  float CurrentTime() const { return time_; }

  void Start();
  void Stop();           // jumps to StopValue, OnProcess, OnFinish
  void StopAtCurrent();  // keeps the current value, OnFinish

  // Temporaries made by AnimateFloat free themselves once they have finished.
  bool FreeOnFinish = false;
  // Frees this animation at its clock's next safe point (never in the middle of a handler).
  // Outside any clock nothing frees it: whoever detached it owns it.
  void Release();

  // Normalised time n for u = time / Duration in [0, 1] along the given curve.
  static float Interpolate(float u, TInterpolationType interpolation, TAnimationType type);

 protected:
  void DoLoaded() override;
  void ParentChanged() override;
  // A running animation that moves to another form's clock goes on there; one taken out of
  // every clocked tree waits, still running, until it joins one.
  void ClockChanged(AnimationClock* previous) override;
  TFloatAnimation* RunningAnimationOf(std::string_view propertyName) override;

 private:
  friend class AnimationClock;
  void Advance(double dt);
  void ApplyValue(float value);
  bool ParentIsHidden() const { return Parent() && Parent()->IsHidden(); }
  void FinishAndMaybeRelease();

  std::string propertyName_;
  FloatPropertyRef property_;
  bool enabled_ = false;
  bool running_ = false;
  float time_ = 0;
  float delayLeft_ = 0;
  std::uint64_t joinSerial_ = 0;
  bool* destroyedFlag_ = nullptr;  // set by the destructor while a handler is running
};

}  // namespace platform
