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
  double paintCost;           // wall time of each paint
  double stallAt, stallFor;   // the process stops for a while (0: never)
  double hideAt, hideFor;     // the window is minimised for a while (0: never)
  // Over one second of a view that always needs a paint at 60 Hz, worked out by hand:
  int steps;
  int paints;          // within one
  int longestBurst;    // most steps in a row with no paint between them
  double longestGap;   // longest time between two steps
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
