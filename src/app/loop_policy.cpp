// The main loop's timing decisions: when to step the clock, when to paint, when to wake.
#include "app/loop_policy.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace app {

LoopPolicy::LoopPolicy(double start, double paintInterval)
    : paintInterval_(paintInterval), nextStep_(start), nextPaint_(start) {}

bool LoopPolicy::PaintFits(double at) const {
  // A paint aimed at a refresh may hold the next step back by under half a step: that step keeps
  // the cadence, and what is drawn follows the real time anyway.
  if (presentBlocks_) return nextStep_ + kStepInterval / 2 - at >= drawTime_ + presentWait_;
  return nextStep_ - at >= drawTime_;
}

LoopDecision LoopPolicy::Next(double now, bool needsPaint) {
  if (hidden_) return {LoopAction::Wait, std::numeric_limits<double>::infinity()};

  if (now >= nextStep_) return {LoopAction::Step, now};

  // Right after a step a paint may go even if it does not fit, unless the next step is close
  // behind (this one ran late): then that step goes first and the paint after it.
  const bool afterStep = justStepped_ && nextStep_ - now >= kStepInterval / 2;
  if (needsPaint && now >= nextPaint_ && (afterStep || PaintFits(now)))
    return {LoopAction::Paint, now};

  // Waiting ends the moment right after a step: a paint that did not fit then waits for the next.
  justStepped_ = false;
  double wake = nextStep_;
  if (needsPaint && nextPaint_ < wake && PaintFits(std::max(now, nextPaint_)))
    wake = std::max(now, nextPaint_);
  return {LoopAction::Wait, wake};
}

void LoopPolicy::Stepped(double now) {
  const double late = now - nextStep_;
  nextStep_ = late < kStepInterval ? nextStep_ + kStepInterval : now + kStepInterval;
  justStepped_ = true;
}

double LoopPolicy::PaintInterval() const {
  if (!Background()) return paintInterval_;
  const double a = cpuCosts_[0], b = cpuCosts_[1], c = cpuCosts_[2];
  const double median = std::max(std::min(a, b), std::min(std::max(a, b), c));
  return std::max(1.0 / kBackgroundPaintRate, median / kBackgroundPaintShare);
}

void LoopPolicy::Painted(double begin, double end, double presented, double cpu) {
  lastPaint_ = begin;
  drawTime_ = std::max(end - begin, drawTime_ * kPaintCostDecay);
  // Unmeasured, a paint costs its wall time: a blocking present waits for the display and costs
  // nothing meanwhile, a software present is where the frame is really drawn.
  const double cost = cpu >= 0 ? cpu : presentBlocks_ ? end - begin : presented - begin;
  if (nextCpuCost_ < 0) {  // the first paint
    std::fill(std::begin(cpuCosts_), std::end(cpuCosts_), cost);
    nextCpuCost_ = 0;
  } else {
    cpuCosts_[nextCpuCost_] = cost;
    nextCpuCost_ = (nextCpuCost_ + 1) % 3;
  }
  const double interval = PaintInterval();
  if (presentBlocks_) {
    // How long the last present waited: short when paints are aimed well at the refresh, a
    // whole frame on a driver that always waits one.
    presentWait_ = presented - end;
    // The present returned at a refresh: the next one is a frame later.
    nextPaint_ = presented + interval - drawTime_ - kPresentMargin;
  } else {
    // Keep to the display's cadence; after a late paint start the cadence again from its start.
    nextPaint_ += interval;
    if (nextPaint_ < begin) nextPaint_ = begin + interval;
  }
  justStepped_ = false;
}

void LoopPolicy::InputArrived(double now) {
  // A blocking present shows nothing sooner than the display's next refresh anyway; in the
  // background nobody is playing.
  if (presentBlocks_ || Background()) return;
  nextPaint_ = std::min(nextPaint_, std::max(now, lastPaint_ + paintInterval_ / 2));
}

void LoopPolicy::Hide() {
  hidden_ = true;
  justStepped_ = false;
}

void LoopPolicy::Show(double now) {
  if (!hidden_) return;
  hidden_ = false;
  nextStep_ = now + kStepInterval;
  nextPaint_ = now;
}

void LoopPolicy::SetFocus(bool focused, double now) {
  const bool wasBackground = Background();
  focused_ = focused;
  if (wasBackground && !Background()) nextPaint_ = std::min(nextPaint_, now);
}

void LoopPolicy::SetBackgroundAllowed(bool allowed, double now) {
  const bool wasBackground = Background();
  backgroundAllowed_ = allowed;
  if (wasBackground && !Background()) nextPaint_ = std::min(nextPaint_, now);
}

}  // namespace app
