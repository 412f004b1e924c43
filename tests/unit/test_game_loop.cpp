// The game driven by the main loop's timing policy on a fake clock: a stall or slow frames while
// the puck comes at the player's paddle must not carry it through the paddle, since the rebound
// test only runs when the paddle is drawn.
#include <gtest/gtest.h>

#include "support/game_harness.h"
#include "support/simulated_loop.h"

using namespace core;
using namespace platform;
using testing_support::GameHarness;
using testing_support::SimulatedLoop;

TEST(GameLoop, PaddleInThePucksPathSendsItBackDespiteStallsAndSlowFrames) {
  struct Case {
    const char* name;
    float bar;         // difficulty: 1 is the fastest puck that can still be met
    double paintCost;  // wall time of each paint
    double stall;      // the process stops this long as the puck nears the paddle (0: never)
  };
  const Case cases[] = {
      {"no stall", 2, 0.003, 0},
      {"stall of 0.1 s", 2, 0.003, 0.1},
      {"stall of 0.2 s", 2, 0.003, 0.2},
      {"stall of 0.2 s at the fastest bar", 1, 0.003, 0.2},
      {"frames of 50 ms at the fastest bar", 1, 0.050, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness h;
    TfPrincipale& f = h.F();
    f.tbDifficulte->SetValue(c.bar);
    h.Steps(20);
    h.PressJouer();  // the first serve heads for the player's end
    h.Steps(1);
    h.GrabPaddle();

    SimulatedLoop loop(h.clock.Now());
    loop.paintCost = c.paintCost;
    loop.needsPaint = [&] { return f.NeedsPaint(); };
    loop.onPaint = [&] { h.Paint(); };
    bool stalled = false, sentBack = false;
    loop.onStep = [&](double time) {
      // The player keeps the paddle under the puck.
      const float x = std::fmax(-6.25f, std::fmin(6.25f, f.dmyPalet->Position.X()));
      h.DragPointerToBoardX(x);
      h.clock.Step(time - h.clock.Now());
      if (f.dmyPalet->Position.DefaultValue.Y < 0) sentBack = true;
    };
    // Until the puck is three units short of the paddle's reach (the paddle's line is at 19 and
    // it reaches 1.25 either side of it for the puck's centre), then the stall.
    for (int i = 0; i < 400 && f.dmyPalet->Position.Y() < 14.75f && f.scoreCPU == 0; ++i)
      loop.RunUntil(loop.now + 0.010);
    ASSERT_EQ(f.scoreCPU, 0);
    ASSERT_GT(f.dmyPalet->Position.DefaultValue.Y, 0) << "the puck is not coming at the player";
    if (c.stall > 0) {
      loop.Stall(c.stall);
      stalled = true;
    }
    for (int i = 0; i < 300 && !sentBack && f.scoreCPU == 0; ++i) loop.RunUntil(loop.now + 0.010);

    EXPECT_TRUE(sentBack);
    EXPECT_EQ(f.scoreCPU, 0);
    EXPECT_EQ(stalled, c.stall > 0);
  }
}
