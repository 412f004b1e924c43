// The main loop's glue without SDL: drives app::LoopPolicy on a fake wall clock, carrying out
// its decisions through callbacks (a clock step, a paint that takes a set time) and logging them.
#pragma once

#include <cmath>
#include <functional>
#include <vector>

#include "app/loop_policy.h"

namespace testing_support {

class SimulatedLoop {
 public:
  enum class Kind { Step, Paint };
  struct Event {
    Kind kind;
    double time;  // when it began
  };

  explicit SimulatedLoop(double start, double paintInterval = 1.0 / 60)
      : policy(start, paintInterval), now(start), start_(start) {}

  app::LoopPolicy policy;
  double now;
  double paintCost = 0.003;  // wall time of one paint's drawing
  double paintCpu = -1;      // CPU of one paint in all threads (negative: not measured)
  // A present that waits for the display: refreshes every `refresh` seconds from the start
  // (0: the present returns at once), and a present that always blocks a further `presentBlock`.
  double refresh = 0;
  double presentBlock = 0;
  // One paint drawn at or after this time takes this much longer (a missed refresh).
  double slowPaintAt = 0, slowPaintBy = 0;
  std::function<bool()> needsPaint = [] { return true; };
  std::function<void(double time)> onStep;  // runs the clock step, carrying `time`
  std::function<void()> onPaint;
  std::vector<Event> log;

  // Follows the policy until `end` (or until it waits for an event that never comes).
  void RunUntil(double end) {
    for (int guard = 0; guard < 1000000 && now < end; ++guard) {
      const app::LoopDecision next = policy.Next(now, needsPaint());
      switch (next.action) {
        case app::LoopAction::Step:
          log.push_back({Kind::Step, now});
          if (onStep) onStep(next.time);
          policy.Stepped(now);
          break;
        case app::LoopAction::Paint: {
          log.push_back({Kind::Paint, now});
          if (onPaint) onPaint();
          const double begin = now;
          now += paintCost;
          if (slowPaintBy > 0 && begin >= slowPaintAt) {
            now += slowPaintBy;
            slowPaintBy = 0;
          }
          const double drawn = now;
          if (refresh > 0) now = start_ + std::ceil((now - start_) / refresh - 1e-9) * refresh;
          now += presentBlock;
          policy.Painted(begin, drawn, now, paintCpu);
          break;
        }
        case app::LoopAction::Wait:
          if (std::isinf(next.time)) return;
          now = std::min(std::max(next.time, now), end);
          break;
      }
    }
  }
  // The process was stopped for a while (a busy machine, SIGSTOP): time passes, nothing runs.
  void Stall(double seconds) { now += seconds; }

  int Count(Kind kind, double from = -1e300, double to = 1e300) const {
    int n = 0;
    for (const Event& e : log)
      if (e.kind == kind && e.time >= from && e.time < to) ++n;
    return n;
  }
  // The longest run of steps with no paint between them.
  // The longest time between two steps, of those from `from` on.
  double LongestStepGap(double from = -1e300) const {
    double gap = 0, last = -1;
    for (const Event& e : log) {
      if (e.kind != Kind::Step || e.time < from) continue;
      if (last < 0) last = e.time;
      gap = std::max(gap, e.time - last);
      last = e.time;
    }
    return gap;
  }
  int LongestStepBurst() const {
    int longest = 0, run = 0;
    for (const Event& e : log) {
      run = e.kind == Kind::Step ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    return longest;
  }

 private:
  double start_;
};

}  // namespace testing_support
