// Drives an animation clock by hand: tests advance time in exact steps. It drives a form's clock
// (Drive) or, for trees of objects without a form, a clock of its own that it serves to their
// roots (Serve).
#pragma once

#include <memory>

#include "platform/animation.h"
#include "platform/object.h"

namespace testing_support {

class ManualClock {
 public:
  ManualClock() { Drive(own_); }
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;

  // From now on steps this clock, which reads the manual time. The time is shared with the
  // clock, so either may outlive the other.
  void Drive(platform::AnimationClock& clock) {
    clock_ = &clock;
    clock.SetTimeSource([now = now_] { return *now; });
  }
  // Gives the clock of its own to a tree without a form; it outlives the objects it serves
  // when it is declared before them.
  void Serve(platform::TObject& root) { root.SetClock(&own_); }
  platform::AnimationClock& Clock() { return *clock_; }

  double Now() const { return *now_; }
  // Moves time on without stepping (as if the program were busy).
  void Pass(double seconds) { *now_ += seconds; }
  // One clock step after `seconds` of real time (10 ms by default).
  void Step(double seconds = platform::AnimationClock::kStepInterval) {
    *now_ += seconds;
    clock_->Step();
  }
  void Steps(int count, double seconds = platform::AnimationClock::kStepInterval) {
    for (int i = 0; i < count; ++i) Step(seconds);
  }

 private:
  std::shared_ptr<double> now_ = std::make_shared<double>(1000.0);
  platform::AnimationClock own_;
  platform::AnimationClock* clock_ = &own_;
};

}  // namespace testing_support
