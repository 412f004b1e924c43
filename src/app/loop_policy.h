// app::LoopPolicy: the main loop's timing decisions, kept apart from SDL so they can be tested
// with a fake clock. Given the time, it answers what the loop does next: a clock step, a paint,
// or a wait until a given moment.
//
// The rules:
// - A clock step is due every 10 ms and carries the real time elapsed since the previous one.
//   A stall is never followed by catch-up steps: when steps come less often the game runs slower
//   (each step is one tick of play) instead of moving the puck several ticks with no paint in
//   between, which would skip the paddles' rebound tests. A step less than a whole step late
//   keeps the cadence, so the clock stays at 100 steps per second whenever the machine keeps up
//   (the step after it follows sooner: two or three steps may then run between two paints, far
//   from the bursts that skip a rebound test); a later one starts the cadence again from itself.
// - A paint happens only when the view needs one, at most once per display refresh, and only
//   when its recent cost fits before the next step is due. One that does not fit waits for that
//   step and goes right after it, unless the next step is less than half a step away (the step
//   ran late): then that one goes first, so paints rather than steps give way when painting is
//   slow.
// - With the driver's vertical sync (a GPU) the present blocks until the display's next refresh.
//   The next paint is aimed to be drawn just before the refresh after the one its present waited
//   for, so the wait (during which steps fall due) stays short, and a paint fits before a step
//   only with its recent wait added; a present that missed a refresh starts that cadence again
//   from its return.
// - Pointer input brings the next paint forward (to half the display's period after the last
//   one at the soonest), so a dragged paddle is shown without waiting out the paint cadence.
// - While the window is hidden nothing is stepped or painted; the time it stayed hidden is not
//   replayed (the caller tells the clock to forget it).
// - In the background (the window without keyboard focus, and the form not in play) paints come
//   at most kBackgroundPaintRate times a second, and further apart when one costs more than
//   kBackgroundPaintShare of a core, so a window left open asks almost nothing at any size.
//   Steps go on as ever. Pointer input does not bring paints forward there; focus coming back
//   (or play starting) brings the next paint to at once and the full rate back.
#pragma once

#include "platform/animation.h"

namespace app {

enum class LoopAction { Step, Paint, Wait };

struct LoopDecision {
  LoopAction action = LoopAction::Wait;
  // Seconds, on the scale of `now`. Step: the time the step carries (the clock reads it).
  // Wait: when to look again; infinity when only an event can change anything (window hidden).
  double time = 0;
};

class LoopPolicy {
 public:
  static constexpr double kStepInterval = platform::AnimationClock::kStepInterval;
  // A recent paint's cost decays by this factor per paint, so one slow frame is soon forgotten.
  static constexpr double kPaintCostDecay = 0.9;

  // `start`: when the loop begins (a step is due at once: the clock has counted since its first
  // animation joined). `paintInterval`: the display's refresh period.
  LoopPolicy(double start, double paintInterval);

  // What to do at `now`, given whether the view needs a paint.
  LoopDecision Next(double now, bool needsPaint);

  // A present that waits for the display's refresh (vertical sync).
  void SetPresentBlocks(bool blocks) { presentBlocks_ = blocks; }
  // Drawn before a blocking present returns, so that its wait is this short.
  static constexpr double kPresentMargin = 0.002;

  // The loop reports what it did: a step that ran at `now`; a paint drawn from `begin` to `end`
  // and presented at `presented` (its present's return; `end` if the present does not block),
  // which took `cpu` seconds of CPU in all threads (a software rasteriser draws on several;
  // negative when not measured: its drawing and a present that does not block count instead).
  void Stepped(double now);
  void Painted(double begin, double end) { Painted(begin, end, end); }
  void Painted(double begin, double end, double presented, double cpu = -1);

  // The pointer moved or a button changed at `now`.
  void InputArrived(double now);

  void Hide();
  void Show(double now);
  bool Hidden() const { return hidden_; }

  // Whether the window has the keyboard focus, and whether the form may paint slowly without it
  // (not while a match is played). Cheap to call on every turn of the loop.
  void SetFocus(bool focused, double now);
  void SetBackgroundAllowed(bool allowed, double now);
  bool Background() const { return !focused_ && backgroundAllowed_; }
  // Both chosen by measurement (docs/performance.md). The rate keeps the turning board seen to
  // turn where paints are cheap (a GPU).
  static constexpr double kBackgroundPaintRate = 15;
  // The most of a core that paints take in the background: with the loop's own 1 to 2 %, the
  // whole process stays near 4 % at any window size.
  static constexpr double kBackgroundPaintShare = 0.025;
  // The interval between paints now: the display's, or the background's.
  double PaintInterval() const;

  double NextStep() const { return nextStep_; }
  double NextPaint() const { return nextPaint_; }
  double PaintCost() const { return drawTime_; }

 private:
  bool PaintFits(double at) const;

  double paintInterval_;
  double nextStep_;
  double nextPaint_;
  // Wall time of a recent paint's drawing: the slowest lately, decaying by kPaintCostDecay per
  // paint. A paint goes before a step only if this fits.
  double drawTime_ = 0;
  // What each of the last three paints cost the machine: CPU time, or wall time when unmeasured
  // (see Painted). Their median rules the background interval, so that one paint held up by a
  // busy machine does not.
  double cpuCosts_[3] = {0, 0, 0};
  int nextCpuCost_ = -1;       // the slot the next paint fills; -1 before the first
  double lastPaint_ = -1e300;  // when the last paint began
  double presentWait_ = 0;     // how long the last blocking present waited
  bool justStepped_ = false;   // the last thing done was a step: a paint may follow at once
  bool hidden_ = false;
  bool presentBlocks_ = false;
  bool focused_ = true;
  bool backgroundAllowed_ = false;
};

}  // namespace app
