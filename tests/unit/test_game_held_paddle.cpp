// A paddle held in the puck's path returns it, however fast the puck and however seldom the
// window paints: the rebound is tested at paints, and before a step at the state of every step
// that no paint showed.
#include <gtest/gtest.h>

#include <cstdio>

#include "support/game_harness.h"

using namespace core;
using namespace platform;
using testing_support::GameHarness;

namespace {

// Serves pucks at the player's end from mid-table, at a spread of angles, with the player's
// paddle held where each will cross its line; steps the clock every 10 ms and paints at
// `paintRate` per second. Returns how many of `pucks` went through the paddle.
int PucksThroughAHeldPaddle(float bar, double paintRate, int pucks) {
  GameHarness h;
  TfPrincipale& f = h.F();
  h.CountTicks();
  h.StepsToNextTick();
  h.PressJouer();
  h.RunFor(1.0);  // the serve's fade-in; the main loop runs from here
  f.tbDifficulte->SetValue(bar);

  int through = 0;
  double time = 0, nextPaint = 0;
  for (int puck = 0; puck < pucks; ++puck) {
    // Across at up to 0.2 units per unit along: crossing the paddle's line within x = ±4.
    const float slope = -0.2f + 0.4f * static_cast<float>(puck) / static_cast<float>(pucks);
    const float startX = 0.37f * static_cast<float>(puck % 5) - 0.7f;
    f.dmyPalet->Position.SetPoint({startX, -0.13f * static_cast<float>(puck % 7), 0});
    f.dmyPalet->Position.DefaultValue = {slope, 1, 0};
    const float crossing = startX + slope * (19 - f.dmyPalet->Position.Y());
    f.raquetteJoueur->Position.SetX(crossing);  // held there, as by the pointer
    const int scored = f.scoreCPU;
    for (int step = 0; step < 400; ++step) {
      h.clock.Step();
      time += 0.010;
      while (nextPaint <= time) {
        h.Paint();
        nextPaint += 1.0 / paintRate;
      }
      if (f.dmyPalet->Position.DefaultValue.Y < 0) break;  // returned
      if (f.scoreCPU != scored) {
        ++through;
        h.RunFor(1.5);  // the point's cycle, then on with the next puck
        break;
      }
    }
    f.scoreCPU = f.scoreJoueur = 0;  // never let the match end
  }
  return through;
}

TEST(GameHeldPaddle, NoPuckGoesThroughAtAnyBarOrPaintRate) {
  const float bars[] = {0, 0.25f, 0.5f, 1, 2, 4};
  const double rates[] = {30, 60, 144};
  constexpr int kPucks = 40;
  std::string table = "bar \\ paints/s:   30    60   144\n";
  for (const float bar : bars) {
    char row[64];
    std::snprintf(row, sizeof row, "%-17.2f", static_cast<double>(bar));
    table += row;
    for (const double rate : rates) {
      const int through = PucksThroughAHeldPaddle(bar, rate, kPucks);
      EXPECT_EQ(through, 0) << "bar " << bar << ", " << rate << " paints per second";
      std::snprintf(row, sizeof row, "%5d ", through);
      table += row;
    }
    table += "\n";
  }
  std::printf("pucks through a held paddle, of %d:\n%s", kPucks, table.c_str());
}

}  // namespace
