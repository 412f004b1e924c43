// Float animations and their clock: start and stop rules, delays and loops, curves, the order
// and re-entrancy of a clock step, stored-enabled starts, and AnimateFloat.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/animation.h"
#include "platform/controls.h"
#include "platform/shapes.h"
#include "support/manual_clock.h"

using namespace core;
using namespace platform;
using testing_support::ManualClock;

namespace {

// Builds animations on a target object and logs their handler calls as "name:process" and
// "name:finish", in the order they happen.
class AnimationTest : public testing::Test {
 protected:
  // The clock has to serve an object before animations on it are started. Tests that animate
  // objects of their own call Serve on them for the same reason.
  AnimationTest() { clock.Serve(target); }
  // Returns the animation configured but not started, so a test can still set Delay, Loop or the
  // curve. The handlers hold a copy of the name and append to the fixture's log. A test that
  // replaces OnProcess or OnFinish loses the matching entry unless its own handler pushes one.
  TFloatAnimation* Make(const std::string& name, TObject& parent, const char* path, float start,
                        float stop, float duration) {
    auto* animation = new TFloatAnimation;
    animation->Name = name;
    animation->SetParent(&parent);
    animation->SetPropertyName(path);
    animation->StartValue = start;
    animation->StopValue = stop;
    animation->Duration = duration;
    animation->OnProcess = [this, name](TObject*) { log.push_back(name + ":process"); };
    animation->OnFinish = [this, name](TObject*) { log.push_back(name + ":finish"); };
    return animation;
  }
  TFloatAnimation* Make(const std::string& name, float start, float stop, float duration) {
    return Make(name, target, "Position.X", start, stop, duration);
  }
  // Counts exact matches of a whole entry such as "a:finish", each comparison adding 0 or 1.
  int Count(const std::string& entry) const {
    int n = 0;
    for (const auto& e : log) n += e == entry;
    return n;
  }
  float X() const { return target.Position.X(); }

  ManualClock clock;  // first member: outlives every animation below
  TDummy target;
  std::vector<std::string> log;
};

using Log = std::vector<std::string>;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Start

TEST_F(AnimationTest, StartWithoutDelayAppliesStartValueAndProcessesInsideStart) {
  // The clock is not stepped in this test, so the start value and the single process entry can
  // come from nowhere but Start itself.
  TFloatAnimation* a = Make("a", 10, 20, 1);
  a->Start();
  EXPECT_TRUE(a->Running());
  EXPECT_TRUE(a->Enabled());
  EXPECT_FLOAT_EQ(X(), 10);
  EXPECT_EQ(log, Log{"a:process"});
}

TEST_F(AnimationTest, StartWithDelayWaitsThenAppliesStartValue) {
  TFloatAnimation* a = Make("a", 10, 20, 1);
  a->Delay = 0.25f;
  // -1 is neither the start nor the stop value, so a write made before the delay is over would
  // show.
  target.Position.SetX(-1);
  a->Start();
  EXPECT_TRUE(a->Running());
  EXPECT_FLOAT_EQ(X(), -1);
  EXPECT_TRUE(log.empty());

  clock.Step(0.125);
  EXPECT_FLOAT_EQ(X(), -1);
  EXPECT_TRUE(log.empty());
  clock.Step(0.125);  // delay used up: start value, no time gained yet
  EXPECT_FLOAT_EQ(X(), 10);
  EXPECT_EQ(log, Log{"a:process"});
  EXPECT_FLOAT_EQ(a->CurrentTime(), 0);
  // A quarter of the one-second run has passed since the delay ended: 10 + 0.25 * 10 = 12.5.
  clock.Step(0.25);
  EXPECT_FLOAT_EQ(X(), 12.5f);
}

TEST_F(AnimationTest, CurvesGiveTheNormalisedTime) {
  // Start 0, stop 1, duration 1, steps of 0.25: the value is n at u = 0.25, 0.5, 0.75, 1.
  struct Case {
    const char* name;
    TInterpolationType interpolation;
    float n[4];
  };
  // The sinusoidal row can be checked by hand: at u = 0.5 it is 1 - cos(pi/4) = 0.2928932, below
  // the linear 0.5 because this curve starts slowly.
  const Case cases[] = {
      {"linear", TInterpolationType::Linear, {0.25f, 0.5f, 0.75f, 1}},
      // 1 - cos(pi/2 u)
      {"sinusoidal in", TInterpolationType::Sinusoidal, {0.0761205f, 0.2928932f, 0.6173166f, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFloatAnimation* a = Make(c.name, 0, 1, 1);
    a->Interpolation = c.interpolation;
    a->AnimationType = TAnimationType::In;
    a->Start();
    // Four steps of 0.25 add up to exactly 1 in binary floating point, so the last one reaches the
    // duration and the animation has stopped when the loop ends.
    for (float n : c.n) {
      clock.Step(0.25);
      EXPECT_NEAR(X(), n, 1e-6f);
    }
    EXPECT_FALSE(a->Running());
    delete a;
  }
}

// Values follow the summed time, not the number of steps: 0.125 s gives 11.25, 0.5 s gives 15, and
// 1.25 s lies past the duration and is held at 20. The log has one process from Start and one for
// each of the three steps, with the finish after the last process.
TEST_F(AnimationTest, ValueRunsFromStartToStopOverUnevenSteps) {
  TFloatAnimation* a = Make("a", 10, 20, 1);
  a->Start();
  clock.Step(0.125);
  EXPECT_FLOAT_EQ(X(), 11.25f);
  clock.Step(0.375);
  EXPECT_FLOAT_EQ(X(), 15);
  clock.Step(0.75);  // past the end: clamped to the stop value, then finished
  EXPECT_FLOAT_EQ(X(), 20);
  EXPECT_FALSE(a->Running());
  EXPECT_EQ(log, (Log{"a:process", "a:process", "a:process", "a:process", "a:finish"}));
  // A finished animation has left the clock, so another step must add nothing to the five entries.
  clock.Step(0.25);
  EXPECT_EQ(log.size(), 5u);
}

// A duration of zero, or half a millisecond either side of it, leaves nothing to run. Start writes
// the stop value, processes once and finishes before it returns, so a caller must expect OnFinish
// to run inside Start.
TEST_F(AnimationTest, ZeroDurationCompletesAtOnce) {
  for (float duration : {0.0f, 0.0005f, -0.0005f}) {
    SCOPED_TRACE(duration);
    log.clear();
    target.Position.SetX(0);
    TFloatAnimation* a = Make("a", 10, 20, duration);
    a->Start();
    EXPECT_FLOAT_EQ(X(), 20);
    EXPECT_EQ(log, (Log{"a:process", "a:finish"}));
    EXPECT_FALSE(a->Running());
    clock.Step(0.25);
    EXPECT_EQ(log.size(), 2u);
    delete a;
  }
}

// The visibility check comes before any write or handler call. Code that waits for OnFinish
// therefore gets no call when the parent is hidden at the start.
TEST_F(AnimationTest, StartOnAHiddenParentDoesNothingAtAll) {
  struct Case {
    const char* name;
    TObject* parent;
    const char* path;
  };
  TDummy hidden3D;
  hidden3D.SetVisible(false);
  TPanel hidden2D;
  hidden2D.SetVisible(false);
  clock.Serve(hidden3D);
  clock.Serve(hidden2D);
  const Case cases[] = {{"3D parent", &hidden3D, "Opacity"}, {"2D parent", &hidden2D, "Opacity"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    TFloatAnimation* a = Make("a", *c.parent, c.path, 0, 1, 0.5f);
    a->Start();
    EXPECT_FALSE(a->Running());
    clock.Step(0.25);
    clock.Step(0.5);
    EXPECT_TRUE(log.empty());
    // The start value is 0, so an opacity still at 1 shows that Start wrote nothing.
    EXPECT_FLOAT_EQ(c.parent->FindFloatProperty("Opacity").Get(), 1);
    // Zero duration: still nothing, not even the stop value.
    a->Duration = 0;
    a->Start();
    EXPECT_TRUE(log.empty());
    EXPECT_FLOAT_EQ(c.parent->FindFloatProperty("Opacity").Get(), 1);
  }
}

// Hiding acts like Stop and not like StopAtCurrent: the value jumps from 12.5 to the end value 20,
// with a process and a finish. The checks come after the next step, so they do not settle whether
// SetVisible or that step does the stopping.
TEST_F(AnimationTest, HidingTheParentStopsARunningAnimationAsByStop) {
  TFloatAnimation* a = Make("a", 10, 20, 1);
  a->Start();
  clock.Step(0.25);
  log.clear();
  target.SetVisible(false);
  clock.Step(0.25);
  EXPECT_FLOAT_EQ(X(), 20);
  EXPECT_EQ(log, (Log{"a:process", "a:finish"}));
  EXPECT_FALSE(a->Running());
}

// The paths are an empty one, an unknown part of a known property, an unknown property, and
// "Position", which names a whole position and not one float.
TEST_F(AnimationTest, UnresolvablePathMakesStartDoNothing) {
  for (const char* path : {"", "Position.Q", "Nothing", "Position"}) {
    SCOPED_TRACE(path);
    log.clear();
    TFloatAnimation* a = Make("a", target, path, 10, 20, 1);
    a->Start();
    EXPECT_FALSE(a->Running());
    // A zero duration would normally complete inside Start, so this second try shows that the path
    // is checked before that shortcut too.
    a->Duration = 0;
    a->Start();
    clock.Step(0.25);
    EXPECT_TRUE(log.empty());
    EXPECT_FLOAT_EQ(X(), 0);
    delete a;
  }
}

TEST_F(AnimationTest, PathIsResolvedOnTheCurrentParent) {
  // Like the computer's mover: made on one object, moved under another, then named.
  TDummy view, paddle;
  clock.Serve(view);
  clock.Serve(paddle);
  paddle.Position.SetX(2);
  // The path is still empty while the animation sits on the view. It is named only after the move,
  // and in lower case, which must match as well.
  TFloatAnimation* mover = Make("m", view, "", 0, 0, 0.5f);
  paddle.AddObject(mover);
  mover->SetPropertyName("position.x");
  mover->StartValue = 2;
  mover->StopValue = 6;
  mover->Start();
  // 0.25 s of a 0.5 s run is halfway, so the value is 2 + 0.5 * 4 = 4 on the paddle, while the
  // view keeps its 0.
  clock.Step(0.25);
  EXPECT_FLOAT_EQ(paddle.Position.X(), 4);
  EXPECT_FLOAT_EQ(view.Position.X(), 0);
  // This leaves the paddle at 4. The last check of the test expects the same 4, so a write to the
  // former parent during the second run would be noticed.
  mover->StopAtCurrent();

  // Moved again after it had resolved: it acts on its new parent only.
  view.AddObject(mover);
  mover->Start();
  clock.Step(0.25);
  EXPECT_FLOAT_EQ(view.Position.X(), 4);
  EXPECT_FLOAT_EQ(paddle.Position.X(), 4);
}

// Calling Start on a running animation resets its time but does not make it join the clock again.
// The clock advances the newest first, so if the restart counted as a new join, a would come
// before b in the last log.
TEST_F(AnimationTest, RestartKeepsItsPlaceAndStartsOver) {
  TFloatAnimation* a = Make("a", 0, 1, 1);
  TFloatAnimation* b = Make("b", target, "Position.Y", 0, 1, 1);
  a->Start();
  b->Start();
  clock.Step(0.25);
  clock.Step(0.25);
  EXPECT_FLOAT_EQ(X(), 0.5f);

  log.clear();
  a->Start();  // over again: time 0, start value, one process
  EXPECT_FLOAT_EQ(X(), 0);
  EXPECT_FLOAT_EQ(a->CurrentTime(), 0);
  EXPECT_EQ(log, Log{"a:process"});
  log.clear();
  clock.Step(0.25);
  // Still the older of the two: advanced after b.
  EXPECT_EQ(log, (Log{"b:process", "a:process"}));
  // Only a was reset: it has run for one step of 0.25 since then, while b has run for three and
  // stands at 0.75.
  EXPECT_FLOAT_EQ(X(), 0.25f);
  EXPECT_FLOAT_EQ(target.Position.Y(), 0.75f);
}

TEST_F(AnimationTest, RestartWaitsTheWholeDelayAgain) {
  TFloatAnimation* a = Make("a", 0, 1, 1);
  a->Delay = 0.25f;
  a->Start();
  // The first two steps use up the delay, and the second of them also writes the start value. The
  // other two advance the run by 0.25 s.
  clock.Steps(4, 0.125);  // delay over, then 0.25 s into the run
  EXPECT_FLOAT_EQ(X(), 0.25f);
  log.clear();
  a->Start();
  EXPECT_TRUE(log.empty());
  clock.Step(0.125);
  EXPECT_TRUE(log.empty());
  // During the renewed delay the property keeps the value the first run left. The start value 0 is
  // written when the delay is over, not when Start is called.
  EXPECT_FLOAT_EQ(X(), 0.25f);
  clock.Step(0.125);
  EXPECT_EQ(log, Log{"a:process"});
  EXPECT_FLOAT_EQ(X(), 0);
}

// ---------------------------------------------------------------------------------------------
// Stopping

// Halfway from 10 to 20, StopAtCurrent keeps 15 and only finishes; Stop writes 20, processes
// and finishes. Either one on an animation that no longer runs does nothing.
TEST_F(AnimationTest, StopAndStopAtCurrent) {
  // The member pointer lets both ways of stopping go through the same steps, so the rows differ
  // just in the calls and the value they expect.
  struct Case {
    const char* name;
    void (TFloatAnimation::*stop)();
    Log calls;
    float value;
  };
  const Case cases[] = {
      {"StopAtCurrent", &TFloatAnimation::StopAtCurrent, {"a:finish"}, 15},
      {"Stop", &TFloatAnimation::Stop, {"a:process", "a:finish"}, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    TFloatAnimation* a = Make("a", 10, 20, 1);
    a->Start();
    clock.Step(0.5);
    log.clear();
    (a->*c.stop)();
    EXPECT_EQ(log, c.calls);
    EXPECT_FLOAT_EQ(X(), c.value);
    EXPECT_FALSE(a->Running());
    // Stopping clears Enabled along with Running, as Start had set both.
    EXPECT_FALSE(a->Enabled());
    clock.Step(0.25);
    (a->*c.stop)();  // not running: nothing
    EXPECT_EQ(log, c.calls);
    EXPECT_FLOAT_EQ(X(), c.value);
    delete a;
  }
}

// A handler may stop the animation that is calling it. The nested StopAtCurrent finishes at once,
// and when the handler returns the step finds the animation stopped and finishes it again. An
// OnFinish handler must therefore cope with being called twice for one run.
TEST_F(AnimationTest, StopAtCurrentInsideOnProcessGivesTwoFinishes) {
  TFloatAnimation* a = Make("a", 10, 20, 1);
  a->Start();
  clock.Step(0.25);
  log.clear();
  a->OnProcess = [&](TObject*) {
    log.push_back("a:process");
    a->StopAtCurrent();
    log.push_back("a:process returns");
  };
  clock.Step(0.25);
  EXPECT_EQ(log, (Log{"a:process", "a:finish", "a:process returns", "a:finish"}));
  // The value for this step was written before OnProcess ran, so stopping at the current value
  // keeps 15 and not the earlier 12.5.
  EXPECT_FLOAT_EQ(X(), 15);
  EXPECT_FALSE(a->Running());
  clock.Step(0.25);
  EXPECT_EQ(log.size(), 4u);
}

// ---------------------------------------------------------------------------------------------
// Delay and loop

TEST_F(AnimationTest, DelayHoldsBackOnlyTheFirstCycleOfALoop) {
  // One step is 0.125 / 0.5 = a quarter of the cycle. The fourth step after the start value
  // therefore reaches the end and wraps, which is why 1 is not among the expected values.
  TFloatAnimation* a = Make("a", 0, 1, 0.5f);
  a->Loop = true;
  a->Delay = 0.25f;
  a->Start();
  // Steps of 0.125 s: (processed?, value after the step).
  struct Step {
    bool processed;
    float value;
  };
  // clang-format off
  const Step steps[] = {
      {false, 0},   // 0.125 of delay left
      {true, 0},    // delay over: start value
      {true, 0.25f}, {true, 0.5f}, {true, 0.75f},
      {true, 0},    // wrap to 0, excess dropped, no new delay
      {true, 0.25f}, {true, 0.5f}, {true, 0.75f}, {true, 0}, {true, 0.25f},
  };
  // clang-format on
  target.Position.SetX(-1);
  int i = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(i++);
    log.clear();
    clock.Step(0.125);
    EXPECT_EQ(log, s.processed ? Log{"a:process"} : Log{});
    // Until the first process the property must keep the -1 set before the loop. From then on
    // every step writes it.
    EXPECT_FLOAT_EQ(X(), s.processed ? s.value : -1);
  }
  EXPECT_TRUE(a->Running());
}

TEST_F(AnimationTest, LoopDropsTheExcessAtTheWrap) {
  TFloatAnimation* a = Make("a", 0, 1, 0.5f);
  a->Loop = true;
  a->Start();
  clock.Step(0.375);
  clock.Step(0.25);  // 0.625 >= 0.5: back to 0, the extra 0.125 is not carried over
  EXPECT_FLOAT_EQ(a->CurrentTime(), 0);
  EXPECT_FLOAT_EQ(X(), 0);
  clock.Step(0.125);
  EXPECT_FLOAT_EQ(X(), 0.25f);
  // A wrap is not a finish: OnFinish stays silent for as long as the loop runs.
  EXPECT_EQ(Count("a:finish"), 0);
}

// ---------------------------------------------------------------------------------------------
// The clock step

TEST_F(AnimationTest, StepAdvancesNewestFirst) {
  TFloatAnimation* a = Make("a", target, "Position.X", 0, 1, 1);
  TFloatAnimation* b = Make("b", target, "Position.Y", 0, 1, 1);
  TFloatAnimation* c = Make("c", target, "Position.Z", 0, 1, 1);
  // Start is what joins the clock, so this loop fixes the order a, b, c that the step then walks
  // backwards.
  for (TFloatAnimation* x : {a, b, c}) x->Start();
  log.clear();
  clock.Step();
  EXPECT_EQ(log, (Log{"c:process", "b:process", "a:process"}));
}

// An animation started from a handler gets the process call of its own Start, but no time from the
// step in progress. Otherwise b would already stand at 0.25 after the first step.
TEST_F(AnimationTest, JoinDuringAStepWaitsForTheNextStep) {
  TFloatAnimation* a = Make("a", target, "Position.X", 0, 1, 1);
  TFloatAnimation* b = Make("b", target, "Position.Y", 0, 1, 1);
  a->Start();
  a->OnProcess = [&](TObject*) {
    log.push_back("a:process");
    // Without this test the handler would start b over in the second step, after b had been
    // advanced, and put it back to 0.
    if (!b->Running()) b->Start();
  };
  log.clear();
  clock.Step(0.25);
  EXPECT_EQ(log, (Log{"a:process", "b:process"}));  // b's only from its own Start
  EXPECT_FLOAT_EQ(b->CurrentTime(), 0);
  EXPECT_FLOAT_EQ(target.Position.Y(), 0);
  log.clear();
  clock.Step(0.25);
  EXPECT_EQ(log, (Log{"b:process", "a:process"}));
  EXPECT_FLOAT_EQ(target.Position.Y(), 0.25f);
}

// The newer animation is advanced first, so its handler stops the older one before that one's
// turn. The older one gets the finish from StopAtCurrent, but no process, and its value stays at
// the start.
TEST_F(AnimationTest, StoppedDuringAStepIsNotAdvancedInIt) {
  TFloatAnimation* older = Make("older", target, "Position.X", 0, 1, 1);
  TFloatAnimation* newer = Make("newer", target, "Position.Y", 0, 1, 1);
  older->Start();
  newer->Start();
  newer->OnProcess = [&](TObject*) {
    log.push_back("newer:process");
    older->StopAtCurrent();
  };
  log.clear();
  clock.Step(0.25);
  EXPECT_EQ(log, (Log{"newer:process", "older:finish"}));
  EXPECT_FLOAT_EQ(X(), 0);
  EXPECT_FALSE(older->Running());
}

TEST_F(AnimationTest, StoppedAndRestartedDuringAStepWaitsForTheNextStep) {
  TFloatAnimation* older = Make("older", target, "Position.X", 0, 1, 1);
  TFloatAnimation* newer = Make("newer", target, "Position.Y", 0, 1, 1);
  older->Start();
  newer->Start();
  newer->OnProcess = [&](TObject*) {
    // The window lets the handler act in the first step only: the time is 0.25 there and 0.5 in
    // the second, when the older animation must be left to run.
    if (newer->CurrentTime() > 0.2f && newer->CurrentTime() < 0.3f) {
      // Stop takes the older animation off the clock and Start makes it join anew, unlike a plain
      // restart, which keeps its place. In passing the value goes to 1 and back to 0.
      older->Stop();
      older->Start();
    }
  };
  clock.Step(0.25);
  EXPECT_TRUE(older->Running());
  EXPECT_FLOAT_EQ(older->CurrentTime(), 0);  // started over, not advanced in the same step
  EXPECT_FLOAT_EQ(X(), 0);
  clock.Step(0.25);
  EXPECT_FLOAT_EQ(X(), 0.25f);
}

TEST_F(AnimationTest, GoalNestingStopsRestartsAndDefers) {
  // The shape of a goal: the loop's OnProcess stops the loop (first finish starts the fade),
  // then starts a third animation; the step's second finish starts the fade over.
  TDummy puck;
  clock.Serve(puck);
  TFloatAnimation* loop = Make("loop", target, "RotationCenter.Y", 0, 1, 0.125f);
  loop->Loop = true;
  TFloatAnimation* fade = Make("fade", puck, "Opacity", 1, 0, 0.5f);
  TFloatAnimation* mover = Make("mover", target, "Position.X", 0, 4, 0.5f);
  loop->Start();
  // The handlers are replaced after Start, so the loop's first process went to the fixture's own
  // handler. Clearing the log below removes that entry.
  loop->OnProcess = [&](TObject*) {
    log.push_back("loop:process");
    loop->StopAtCurrent();
    mover->Start();
  };
  loop->OnFinish = [&](TObject*) {
    log.push_back("loop:finish");
    fade->Start();
  };
  log.clear();
  clock.Step(0.0625);
  // In order: the loop is processed, its StopAtCurrent finishes it and that starts the fade, the
  // handler goes on to start the mover, and then the step finishes the stopped loop a second time,
  // which starts the fade over. Each Start adds its own process entry.
  EXPECT_EQ(log, (Log{"loop:process", "loop:finish", "fade:process", "mover:process", "loop:finish",
                      "fade:process"}));
  EXPECT_FALSE(loop->Running());
  EXPECT_TRUE(fade->Running());
  EXPECT_TRUE(mover->Running());
  EXPECT_FLOAT_EQ(fade->CurrentTime(), 0);
  EXPECT_FLOAT_EQ(mover->CurrentTime(), 0);

  log.clear();
  clock.Step(0.125);
  // The fade joined first (its restart kept that place), so the mover goes first.
  EXPECT_EQ(log, (Log{"mover:process", "fade:process"}));
  // Both have run 0.125 of 0.5 s, a quarter: the opacity goes from 1 to 0.75 and the position from
  // 0 to 1.
  EXPECT_FLOAT_EQ(puck.Opacity(), 0.75f);
  EXPECT_FLOAT_EQ(X(), 1);
}

// Time that passes while nothing runs must not be charged to the next animation. Counted from the
// previous step, a would get more than 5 s at once and end in its first step.
TEST_F(AnimationTest, FirstStepAfterIdleCountsFromTheJoin) {
  clock.Pass(5);  // idle: nothing running, no steps
  TFloatAnimation* a = Make("a", 0, 1, 1);
  a->Start();
  clock.Step(0.25);
  EXPECT_FLOAT_EQ(X(), 0.25f);
  clock.Steps(3, 0.25);
  EXPECT_FALSE(a->Running());

  clock.Pass(3);
  clock.Step(0.5);  // nothing runs: nothing to do
  TFloatAnimation* b = Make("b", target, "Position.Y", 0, 1, 1);
  // The two seconds lie between making b and starting it, so they show that time counts from Start
  // and not from creation.
  clock.Pass(2);
  b->Start();
  clock.Step(0.125);
  EXPECT_FLOAT_EQ(b->CurrentTime(), 0.125f);
}

// A step of zero length skips the handlers as well, so a running animation does not get a process
// call for every step.
TEST_F(AnimationTest, StepWithNoElapsedTimeDoesNothing) {
  TFloatAnimation* a = Make("a", 0, 1, 1);
  a->Start();
  clock.Step(0.25);
  log.clear();
  clock.Step(0);
  EXPECT_TRUE(log.empty());
  EXPECT_FLOAT_EQ(X(), 0.25f);
  EXPECT_FLOAT_EQ(a->CurrentTime(), 0.25f);
}

// ---------------------------------------------------------------------------------------------
// Stored as enabled

TEST_F(AnimationTest, StoredEnabledStartsWhenLoadingEnds) {
  TDummy root;
  clock.Serve(root);
  // Between BeginLoading and EndLoading, SetEnabled(true) only records the wish to run. Nothing is
  // written or called before EndLoading, so properties may be set in any order while loading.
  root.BeginLoading();
  TFloatAnimation* now = Make("now", root, "Position.X", 3, 4, 1);
  now->SetEnabled(true);
  TFloatAnimation* delayed = Make("delayed", root, "Position.Y", 5, 6, 1);
  delayed->Delay = 0.125f;
  delayed->SetEnabled(true);
  TFloatAnimation* idle = Make("idle", root, "Position.Z", 7, 8, 1);
  EXPECT_FALSE(now->Running());
  EXPECT_FALSE(delayed->Running());
  EXPECT_TRUE(log.empty());
  EXPECT_FLOAT_EQ(root.Position.X(), 0);
  root.EndLoading();

  EXPECT_TRUE(now->Running());
  EXPECT_TRUE(delayed->Running());
  EXPECT_FALSE(idle->Running());
  EXPECT_FLOAT_EQ(root.Position.X(), 3);
  EXPECT_EQ(log, Log{"now:process"});
  // The delay of 0.125 s counts from EndLoading and is used up by two steps of 0.0625. The second
  // one writes the start value 5.
  clock.Step(0.0625);
  EXPECT_EQ(Count("delayed:process"), 0);
  clock.Step(0.0625);
  EXPECT_EQ(Count("delayed:process"), 1);
  EXPECT_FLOAT_EQ(root.Position.Y(), 5);
  EXPECT_EQ(Count("idle:process"), 0);
}

// ---------------------------------------------------------------------------------------------
// AnimateFloat

TEST_F(AnimationTest, AnimateFloatGlidesFromTheCurrentValueAndFreesItself) {
  target.Position.SetX(3);
  const std::size_t before = target.Children().size();
  target.AnimateFloat("Position.X", 0, 0.5f, TAnimationType::In, TInterpolationType::Linear);
  EXPECT_FLOAT_EQ(X(), 3);
  ASSERT_EQ(target.Children().size(), before + 1);
  // The glide is a child appended to the target, which is how the test gets hold of it. The
  // pointer must not be used once the glide has ended, because the glide frees itself.
  auto* glide = dynamic_cast<TFloatAnimation*>(target.Children().back());
  ASSERT_NE(glide, nullptr);
  EXPECT_TRUE(glide->Running());
  EXPECT_FLOAT_EQ(glide->Delay, 0);
  clock.Step(0.25);
  EXPECT_FLOAT_EQ(X(), 1.5f);
  EXPECT_FLOAT_EQ(target.Position.Y(), 0);
  clock.Step(0.25);
  EXPECT_FLOAT_EQ(X(), 0);
  // The glide has ended in the step before. The child count is checked after one more step, so the
  // test does not demand that it be freed within the step that ends it.
  clock.Step(0.25);
  EXPECT_EQ(target.Children().size(), before);
  EXPECT_EQ(clock.Clock().RunningCount(), 0u);
}

TEST_F(AnimationTest, AnimateFloatStopsARunningOneAtItsEndValue) {
  TFloatAnimation* running = Make("running", 0, 10, 1);
  TFloatAnimation* other = Make("other", target, "Opacity", 1, 0, 1);
  // This one names the same property but is not started, so AnimateFloat must leave it alone: it
  // stops running animations on that property and no others.
  TFloatAnimation* idle = Make("idle", 0, 7, 1);
  running->Start();
  other->Start();
  clock.Step(0.5);
  EXPECT_FLOAT_EQ(X(), 5);
  log.clear();

  target.AnimateFloat("position.X", 0, 0.5f);  // names compared without regard to case
  EXPECT_EQ(log, (Log{"running:process", "running:finish"}));
  EXPECT_FALSE(running->Running());
  EXPECT_TRUE(other->Running());
  EXPECT_FALSE(idle->Running());
  // The running animation is ended as by Stop, which writes 10 before the glide reads its start
  // value. Had it been stopped at the current value, the glide would start at 5 and be at 2.5
  // after the next step.
  EXPECT_FLOAT_EQ(X(), 10);  // the glide starts from the stopped one's end value
  clock.Step(0.25);
  EXPECT_FLOAT_EQ(X(), 5);
}

TEST_F(AnimationTest, AnimateFloatReplacesAnEarlierGlide) {
  target.Position.SetX(3);
  const std::size_t before = target.Children().size();
  target.AnimateFloat("Position.X", 0, 0.5f);
  clock.Step(0.25);
  EXPECT_FLOAT_EQ(X(), 1.5f);
  // The earlier glide is an ordinary running animation on the same property, so it is stopped at
  // its end value 0. The new one then runs from 0 to 8 and is at 4 halfway.
  target.AnimateFloat("Position.X", 8, 0.5f);  // the first jumps to 0, the second goes on
  EXPECT_FLOAT_EQ(X(), 0);
  clock.Step(0.25);
  EXPECT_FLOAT_EQ(X(), 4);
  // Only the second glide is left, since the first was freed by the step after it was stopped.
  EXPECT_EQ(target.Children().size(), before + 1);
  clock.Steps(3, 0.25);
  EXPECT_FLOAT_EQ(X(), 8);
  EXPECT_EQ(target.Children().size(), before);
}

// On a hidden object the glide cannot start, so no finish will come to end its life. It must still
// be freed, or each such call would leave a child behind, and the value must stay at 3 without
// jumping to the target.
TEST_F(AnimationTest, AnimateFloatOnAHiddenObjectLeavesNothingBehind) {
  target.SetVisible(false);
  target.Position.SetX(3);
  const std::size_t before = target.Children().size();
  target.AnimateFloat("Position.X", 0, 0.5f);
  clock.Steps(3, 0.25);
  EXPECT_FLOAT_EQ(X(), 3);
  EXPECT_EQ(target.Children().size(), before);
}
