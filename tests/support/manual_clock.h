// Drives the animation clock by hand: tests advance time in exact steps.
#pragma once

#include "platform/animation.h"

namespace testing_support {

class ManualClock {
 public:
  ManualClock() {
    platform::AnimationClock::Instance().SetTimeSource([this] { return now_; });
  }
  ~ManualClock() { platform::AnimationClock::Instance().SetTimeSource(nullptr); }

  double Now() const { return now_; }
  // Moves time on without stepping (as if the program were busy).
  void Pass(double seconds) { now_ += seconds; }
  // One clock step after `seconds` of real time (10 ms by default).
  void Step(double seconds = platform::AnimationClock::kStepInterval) {
    now_ += seconds;
    platform::AnimationClock::Instance().Step();
  }
  void Steps(int count, double seconds = platform::AnimationClock::kStepInterval) {
    for (int i = 0; i < count; ++i) Step(seconds);
  }

 private:
  double now_ = 1000.0;
};

}  // namespace testing_support
