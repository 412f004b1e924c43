// The main loop's timing policy on a fake clock: steps every 10 ms carrying the real time, no
// catch-up bursts after a stall, paints paced to the display and only where they fit, nothing
// while the window is hidden.
#include <gtest/gtest.h>

#include "platform/animation.h"
#include "platform/shapes.h"
#include "support/manual_clock.h"
#include "support/simulated_loop.h"

using testing_support::SimulatedLoop;
using Kind = SimulatedLoop::Kind;

namespace {

constexpr double kStart = 100.0;
constexpr double kEnd = kStart + 1.0;

struct Situation {
  const char* name;
  double paintCost;          // wall time of each paint
  double stallAt, stallFor;  // the process stops for a while (0: never)
  double hideAt, hideFor;    // the window is minimised for a while (0: never)
  // Over one second of a view that always needs a paint at 60 Hz, worked out by hand:
  int steps;
  int paints;         // within one
  int longestBurst;   // most steps in a row with no paint between them
  double longestGap;  // longest time between two steps
};

// - on time: steps at every 10 ms, paints at every 1/60 s; two steps fall between some paints.
// - one late step: stopped from 0.505 to 0.514, the 0.51 step runs 4 ms late (under half a step)
//   and the next keeps the cadence at 0.52: still 100 steps.
// - long stall: stopped from 0.505 to 0.705: steps 0..0.50 (51), one at 0.705, then every 10 ms
//   to 0.995 (29 more); paints 0..0.5 (31) then 0.705 + k/60 (18). No catch-up burst.
// - slow paint (12 ms, longer than a step): it only fits right after a step, and the step it
//   delays runs at most 4 ms late, under half a step, so the cadence holds: 100 steps, and each
//   paint goes after the first step that finds it due: still 60.
// - paint that does not always fit (6 ms): a paint due within 6 ms of a step waits for it and goes
//   right after; no step is ever late, the paints keep their cadence.
// - window hidden from 0.505 to 0.805: steps 0..0.50 (51), then from 0.815 to 0.995 (19);
//   paints 31 before, 0.805 + k/60 after (12).
const Situation kSituations[] = {
    {"on time", 0.003, 0, 0, 0, 0, 100, 60, 2, 0.0101},
    {"one late step", 0.003, 0.505, 0.009, 0, 0, 100, 60, 2, 0.0141},
    {"long stall", 0.003, 0.505, 0.2, 0, 0, 81, 49, 2, 0.2051},
    {"slow paint", 0.012, 0, 0, 0, 0, 100, 60, 2, 0.0121},
    {"paint that does not fit", 0.006, 0, 0, 0, 0, 100, 60, 2, 0.0101},
    {"window hidden", 0.003, 0, 0, 0.505, 0.3, 70, 43, 2, 0.3151},
};

}  // namespace

TEST(LoopPolicy, SituationsOverOneSecond) {
  for (const Situation& s : kSituations) {
    SCOPED_TRACE(s.name);
    SimulatedLoop loop(kStart);
    loop.paintCost = s.paintCost;
    if (s.stallFor > 0) {
      loop.RunUntil(kStart + s.stallAt);
      loop.Stall(s.stallFor);
    }
    if (s.hideFor > 0) {
      loop.RunUntil(kStart + s.hideAt);
      loop.policy.Hide();
      loop.RunUntil(kEnd);  // returns at once: nothing to do but wait for the window
      EXPECT_EQ(loop.now, kStart + s.hideAt);
      loop.now += s.hideFor;
      loop.policy.Show(loop.now);
    }
    loop.RunUntil(kEnd);

    EXPECT_EQ(loop.Count(Kind::Step, kStart, kEnd - 1e-9), s.steps);
    EXPECT_NEAR(loop.Count(Kind::Paint, kStart, kEnd - 1e-9), s.paints, 1);
    EXPECT_LE(loop.LongestStepBurst(), s.longestBurst);
    double gap = 0;
    double last = kStart;
    for (const auto& e : loop.log) {
      if (e.kind != Kind::Step) continue;
      gap = std::max(gap, e.time - last);
      last = e.time;
    }
    EXPECT_LE(gap, s.longestGap);
    if (s.hideFor > 0) {
      EXPECT_EQ(loop.Count(Kind::Step, kStart + s.hideAt, kStart + s.hideAt + s.hideFor), 0);
    }
  }
}

// The clock has counted since its first animation joined, so the loop steps at once.
TEST(LoopPolicy, FirstStepIsDueAtOnce) {
  app::LoopPolicy policy(kStart, 1.0 / 60);
  const app::LoopDecision first = policy.Next(kStart, true);
  EXPECT_EQ(first.action, app::LoopAction::Step);
  EXPECT_EQ(first.time, kStart);
}

// A step late by a whole step or more starts the cadence again from itself: the next one is a
// whole step later, not squeezed in right behind it. One less late keeps the cadence.
TEST(LoopPolicy, LateStepKeepsTheCadenceUnlessAWholeStepLate) {
  struct Case {
    const char* name;
    double ranAt;     // the step due at 0.010 ran then
    double nextStep;  // when the one after is due
  };
  const Case cases[] = {
      {"on time", 0.010, 0.020},
      {"7 ms late", 0.017, 0.020},
      {"12 ms late", 0.022, 0.032},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app::LoopPolicy policy(kStart, 1.0 / 60);
    policy.Stepped(kStart);
    policy.Stepped(kStart + c.ranAt);
    EXPECT_NEAR(policy.NextStep() - kStart, c.nextStep, 1e-9);
  }
}

// A step that ran late leaves the next one close behind: a paint that does not fit waits for it
// instead of going right after the late step and making the next one late too.
TEST(LoopPolicy, PaintAfterALateStepWaitsForTheNextStep) {
  app::LoopPolicy policy(kStart, 1.0 / 60);
  policy.Stepped(kStart);
  policy.Painted(kStart, kStart + 0.012);  // a paint longer than a step
  const double late = kStart + 0.017;      // the step due at 0.010 ran 7 ms late
  policy.Stepped(late);
  const app::LoopDecision after = policy.Next(late, true);
  EXPECT_EQ(after.action, app::LoopAction::Wait);
  EXPECT_NEAR(after.time - kStart, 0.020, 1e-9);
  const double next = policy.NextStep();
  ASSERT_EQ(policy.Next(next, true).action, app::LoopAction::Step);
  policy.Stepped(next);
  EXPECT_EQ(policy.Next(next, true).action, app::LoopAction::Paint);
}

// With nothing to paint the loop sleeps until the next step; a paint due before it wakes it only
// if the paint fits before that step.
TEST(LoopPolicy, WakesForAPaintOnlyWhenItFits) {
  struct Case {
    const char* name;
    bool needsPaint;
    double paintCost;
    double expectedWake;  // after kStart
  };
  // The step runs at 0 and the paint right after it (0 to paintCost); the next paint is due at
  // 1/60 = 0.0167 and the step after next at 0.020.
  const Case cases[] = {
      {"nothing to paint", false, 0.003, 0.020},
      {"paint fits before the step at 0.020", true, 0.003, 1.0 / 60},
      {"paint of 4 ms does not fit", true, 0.004, 0.020},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app::LoopPolicy policy(kStart, 1.0 / 60);
    ASSERT_EQ(policy.Next(kStart, true).action, app::LoopAction::Step);
    policy.Stepped(kStart);
    ASSERT_EQ(policy.Next(kStart, true).action, app::LoopAction::Paint);
    policy.Painted(kStart, kStart + c.paintCost);
    // The step at 0.010, then the question: when to wake next?
    const double t = kStart + 0.010;
    ASSERT_EQ(policy.Next(t, c.needsPaint).action, app::LoopAction::Step);
    policy.Stepped(t);
    const app::LoopDecision d = policy.Next(t + 0.0001, c.needsPaint);
    ASSERT_EQ(d.action, app::LoopAction::Wait);
    EXPECT_NEAR(d.time - kStart, c.expectedWake, 1e-9);
  }
}

// Minimised for ten seconds in the middle of an animation: when the window comes back the
// animation goes on from where it stood; the hidden time is not played.
TEST(LoopPolicy, HiddenTimeIsNotPlayed) {
  testing_support::ManualClock clock;
  platform::TDummy target;
  clock.Serve(target);
  auto* animation = new platform::TFloatAnimation;
  animation->SetParent(&target);
  animation->SetPropertyName("Position.X");
  animation->StartValue = 0;
  animation->StopValue = 1;
  animation->Duration = 1.0f;
  animation->Start();
  clock.Steps(10);  // 0.1 s
  EXPECT_NEAR(target.Position.X(), 0.1f, 1e-5f);

  app::LoopPolicy policy(clock.Now(), 1.0 / 60);
  policy.Hide();
  clock.Pass(10.0);
  EXPECT_EQ(policy.Next(clock.Now(), true).action, app::LoopAction::Wait);
  clock.Clock().ForgetElapsed();
  policy.Show(clock.Now());
  EXPECT_EQ(policy.Next(clock.Now(), true).action, app::LoopAction::Paint);
  clock.Step();
  EXPECT_NEAR(target.Position.X(), 0.11f, 1e-5f);
}

// With the driver's vertical sync the present waits for the display's refresh, up to a whole
// frame; the clock still steps 100 times a second and paints keep the display's rate.
// - 60 Hz, 144 Hz: paints drawn just before each refresh (3 ms of drawing, 2 ms to spare); only
//   the very first, before the refresh's phase is known, waits long enough to hold a step back a
//   few milliseconds (the longest gap).
// - a present that always blocks 16.7 ms after its drawing: a paint right after a step holds
//   the next one back 9.7 ms, under a whole step, so the cadence holds; paints every 40 ms.
// - a missed refresh: one paint drawn for 19 ms, longer than a step, which one step pays for
//   (as a paint that slow does without vertical sync); the cadence then starts again.
TEST(LoopPolicy, ABlockingPresentKeepsTheClockAtOneHundredSteps) {
  struct Case {
    const char* name;
    double refresh;       // the display's period (0: none; the present blocks presentBlock)
    double presentBlock;  // a further wait in every present
    double slowPaintAt, slowPaintBy;
    int steps, paints;
    double longestGap;  // between two steps
  };
  const Case cases[] = {
      {"60 Hz", 1.0 / 60, 0, 0, 0, 100, 60, 1.0 / 60 + 1e-6},
      {"144 Hz", 1.0 / 144, 0, 0, 0, 100, 144, 2.0 / 144 + 1e-6},
      {"a present that blocks 16.7 ms", 0, 0.0167, 0, 0, 100, 25, 0.0198},
      {"a missed refresh", 1.0 / 60, 0, 0.5, 0.016, 99, 59, 0.0234},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimulatedLoop loop(kStart, c.refresh > 0 ? c.refresh : 1.0 / 60);
    loop.policy.SetPresentBlocks(true);
    loop.refresh = c.refresh;
    loop.presentBlock = c.presentBlock;
    loop.slowPaintAt = kStart + c.slowPaintAt;
    loop.slowPaintBy = c.slowPaintBy;
    loop.RunUntil(kEnd);
    EXPECT_EQ(loop.Count(Kind::Step, kStart, kEnd - 1e-9), c.steps);
    EXPECT_NEAR(loop.Count(Kind::Paint, kStart, kEnd - 1e-9), c.paints, 1);
    EXPECT_LE(loop.LongestStepGap(), c.longestGap);
    // After the first paint no step runs more than half a step late, but where a paint overran.
    if (c.slowPaintBy == 0 && c.presentBlock == 0) {
      EXPECT_LE(loop.LongestStepGap(kStart + 0.05), 0.015);
    }
  }
}

// Pointer input brings the next paint forward, but never closer than half the display's period
// to the last one; with a blocking present the display's refresh rules anyway, and in the
// background (no focus, not in play) the background's interval: a paint of 3 ms, kept to 2.5 %
// of a core, one per 0.12 s.
TEST(LoopPolicy, InputBringsTheNextPaintForward) {
  const double period = 1.0 / 60;
  struct Case {
    const char* name;
    bool presentBlocks;
    bool background;
    double inputAt;    // after the paint at kStart
    double nextPaint;  // then due, after kStart
  };
  const Case cases[] = {
      {"input soon after a paint", false, false, 0.002, period / 2},
      {"input late in the period", false, false, 0.012, 0.012},
      {"a blocking present", true, false, 0.002, period - app::LoopPolicy::kPresentMargin},
      {"in the background", false, true, 0.002, 0.12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app::LoopPolicy policy(kStart, period);
    policy.SetPresentBlocks(c.presentBlocks);
    policy.SetBackgroundAllowed(true, kStart);
    policy.SetFocus(!c.background, kStart);
    policy.Stepped(kStart);
    policy.Painted(kStart, kStart + 0.003, kStart + 0.003);
    policy.InputArrived(kStart + c.inputAt);
    EXPECT_NEAR(policy.NextPaint() - kStart, c.nextPaint, 1e-9);
  }
}

// Without keyboard focus, outside play, paints slow down while steps go on; focus coming back
// (or a match starting) brings a paint at once and the display's rate back. The focus is away
// from 0.205 to 0.805 (0.6 s), a view that always needs a paint at 60 Hz, worked out by hand:
// - cheap paints (1 ms): 15 a second, 9.
// - paints of 3 ms: kept to 2.5 % of a core, one per 0.12 s: 5.
// - the same on two threads, 6 ms of CPU: one per 0.24 s: 3.
// - a match: in play nothing changes, 36.
// - dear paints (9 ms, a large window): one per 0.36 s: 2.
// - a GPU drawing for 1 ms: the present's wait for the refresh is no cost, so 15 a second: 9.
// - one paint held up 100 ms by a busy machine: the others are cheap, so about 15 a second
//   still: 9.
// - a match starts at 0.5: 5 slow paints (0.217 + k/15), then 60 a second from 0.5 (19): 24.
TEST(LoopPolicy, BackgroundPaintsSlowlyUntilFocusReturns) {
  struct Case {
    const char* name;
    double paintCost;
    double paintCpu;  // in all threads (negative: not measured, the wall time counts)
    double refresh;   // the present waits for the display's refresh (0: it does not)
    double slowBy;    // the paint at 0.35 takes this much longer
    bool allowed;     // the form may paint slowly (not in play)
    double playFrom;  // a match starts then, focus still away (0: never)
    int awayPaints;   // in [0.205, 0.805)
  };
  const Case cases[] = {
      {"cheap paints", 0.001, -1, 0, 0, true, 0, 9},
      {"paints of 3 ms", 0.003, -1, 0, 0, true, 0, 5},
      {"on two threads", 0.003, 0.006, 0, 0, true, 0, 3},
      {"a match", 0.003, -1, 0, 0, false, 0, 36},
      {"dear paints", 0.009, -1, 0, 0, true, 0, 2},
      {"a GPU", 0.001, -1, 1.0 / 60, 0, true, 0, 9},
      {"one paint held up", 0.001, -1, 0, 0.1, true, 0, 9},
      {"a match starts", 0.001, -1, 0, 0, true, 0.5, 24},
  };
  constexpr double kAway = kStart + 0.205, kBack = kStart + 0.805;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimulatedLoop loop(kStart);
    loop.paintCost = c.paintCost;
    loop.paintCpu = c.paintCpu;
    loop.refresh = c.refresh;
    loop.policy.SetPresentBlocks(c.refresh > 0);
    loop.slowPaintAt = kStart + 0.35;
    loop.slowPaintBy = c.slowBy;
    // The first paint at or after `at`, less `at`.
    const auto paintDelay = [&loop](double at) {
      for (const auto& e : loop.log) {
        if (e.kind == Kind::Paint && e.time >= at) return e.time - at;
      }
      return 1e9;
    };
    loop.RunUntil(kAway);
    loop.policy.SetBackgroundAllowed(c.allowed, loop.now);
    loop.policy.SetFocus(false, loop.now);
    if (c.playFrom > 0) {
      loop.RunUntil(kStart + c.playFrom);
      loop.policy.SetBackgroundAllowed(false, loop.now);
    }
    loop.RunUntil(kBack);
    const bool slowAtReturn = loop.policy.Background();
    loop.policy.SetFocus(true, loop.now);
    loop.RunUntil(kEnd);

    // Steps go on; the paint held up from 0.35 to 0.451 held them too: 0..0.35 and then
    // 0.451 + k/100 to 0.991, 36 + 55.
    EXPECT_EQ(loop.Count(Kind::Step, kStart, kEnd - 1e-9), c.slowBy > 0 ? 91 : 100);
    EXPECT_NEAR(loop.Count(Kind::Paint, kAway, kBack), c.awayPaints, 1);
    // Back in focus: a paint within a step, then the display's rate (0.805 + k/60: 12).
    if (slowAtReturn) {
      EXPECT_LE(paintDelay(kBack), 0.0101);
    }
    EXPECT_NEAR(loop.Count(Kind::Paint, kBack, kEnd - 1e-9), 12, 1);
    if (c.playFrom > 0) {
      EXPECT_LE(paintDelay(kStart + c.playFrom), 0.0101);
    }
  }
}
