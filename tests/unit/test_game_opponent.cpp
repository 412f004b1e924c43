// The computer opponent: the end of a match at 7 points, the decision to move, the predicted
// crossing of its aim line, the paddle's reach and the timed glide there.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "support/game_harness.h"

using namespace platform;
using testing_support::GameHarness;

TEST(GameOpponent, MatchEndsWhenASideHasSeven) {
  struct Case {
    int cpu, joueur, jeu;
  };
  const Case cases[] = {{7, 0, 3}, {7, 6, 3}, {7, 7, 3}, {0, 7, 4}, {6, 7, 4}, {6, 6, 2}, {8, 0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cpu) + " : " + std::to_string(c.joueur));
    GameHarness h;
    TfPrincipale& f = h.F();
    f.jeu = 2;
    f.scoreCPU = c.cpu;
    f.scoreJoueur = c.joueur;
    f.dmyPalet->Position.DefaultValue = {0, -1, 0};  // coming the computer's way
    f.CPU();
    EXPECT_EQ(f.jeu, c.jeu);
    // A call that ends the match starts no move.
    EXPECT_EQ(f.CPUAI->Running(), c.jeu == 2);
  }
}

TEST(GameOpponent, AimsWhereTheStraightPathCrossesItsLineWithinReach) {
  struct Case {
    TPoint3D puck, direction;
    float target;
  };
  const Case cases[] = {
      {{-2, 3, 0}, {1, -8, 0}, 0.75f},
      {{0, 0, 0}, {3, -4, 0}, 6.25f},       // 14.25 before the reach
      {{0, 0, 0}, {-3, -4, 0}, -6.25f},     // -14.25
      {{6.5f, 17.5f, 0}, {-1, -1, 0}, -6.25f},  // -30
      {{6.25f, 0, 0}, {0, -1, 0}, 6.25f},   // on the bound: unchanged
      {{-6.25f, 0, 0}, {0, -5, 0}, -6.25f},
      {{0, -20, 0}, {3, -4, 0}, 0.75f},     // already past the aim line: further along
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.puck.X) + "," + std::to_string(c.puck.Y));
    GameHarness h;
    TfPrincipale& f = h.F();
    h.CpuPaddle()->Position.SetX(-1);
    f.dmyPalet->Position.SetPoint(c.puck);
    f.dmyPalet->Position.DefaultValue = c.direction;
    f.CPU();
    ASSERT_TRUE(f.CPUAI->Running());
    EXPECT_NEAR(f.CPUAI->StopValue, c.target, 1e-5);
    EXPECT_EQ(f.CPUAI->StartValue, -1);
  }
}

TEST(GameOpponent, NoMoveWhileThePuckGoesAwayOrAMoveIsUnderWay) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const TPoint3D directions[] = {{1, 0, 0}, {0, 1, 0}, {-3, 4, 0}, {0, 0, 0}, {1, nan, 0}};
  for (const TPoint3D& d : directions) {
    GameHarness h;
    TfPrincipale& f = h.F();
    f.dmyPalet->Position.DefaultValue = d;
    f.CPU();
    EXPECT_FALSE(f.CPUAI->Running()) << d.X << "," << d.Y;
  }

  // While a move runs, a new direction (a cushion bounce) is not looked at.
  GameHarness h;
  TfPrincipale& f = h.F();
  f.dmyPalet->Position.DefaultValue = {3, -4, 0};
  f.CPU();
  ASSERT_TRUE(f.CPUAI->Running());
  f.dmyPalet->Position.DefaultValue = {-3, -4, 0};
  f.CPU();
  EXPECT_EQ(f.CPUAI->StopValue, 6.25f);
}

// The move glides along an easing-in curve for Random x 0.25 + tempsReactionIA seconds and
// touches only the paddle's X.
TEST(GameOpponent, GlideTakesTheReactionTimeWithARandomPart) {
  GameHarness h;
  TfPrincipale& f = h.F();
  TControl3D* cpu = h.CpuPaddle();
  RandSeed(11);
  const double r = Random();
  RandSeed(11);
  f.dmyPalet->Position.DefaultValue = {3, -4, 0};
  f.CPU();
  const float duration = f.CPUAI->Duration;
  EXPECT_NEAR(duration, r * 0.25 + 0.3, 1e-6);

  // Halfway in time the paddle has gone less than halfway: it eases in.
  const int half = static_cast<int>(duration / 2 / 0.01);
  h.Steps(half);
  EXPECT_GT(cpu->Position.X(), 0.2f);
  EXPECT_LT(cpu->Position.X(), 6.25f / 2);
  h.Steps(static_cast<int>(duration / 0.01) - half + 2);
  EXPECT_FALSE(f.CPUAI->Running());
  EXPECT_EQ(cpu->Position.Point(), (TPoint3D{6.25f, -18, 0.5f}));
}

TEST(GameOpponent, BarSetsTheReactionTimeFromItsFirstChange) {
  struct Case {
    float bar, low, high;  // bounds of the move's duration
  };
  const Case cases[] = {{0, 0, 0.25f}, {1, 0.1f, 0.35f}, {2.37f, 0.237f, 0.487f}, {4, 0.4f, 0.65f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bar);
    GameHarness h;
    TfPrincipale& f = h.F();
    f.tbDifficulte->SetValue(c.bar == 2 ? 3 : 2);  // make sure the value changes
    f.tbDifficulte->SetValue(c.bar);
    EXPECT_NEAR(f.tempsReactionIA, c.bar / 10, 1e-7);
    for (int i = 0; i < 20; ++i) {
      f.dmyPalet->Position.DefaultValue = {3, -4, 0};
      f.CPU();
      EXPECT_GE(f.CPUAI->Duration, c.low - 1e-6f);
      EXPECT_LT(f.CPUAI->Duration, c.high);
      h.Steps(70);  // let the move end
    }
  }
}

// With the bar at 0, a move may be shorter than the animation's minimum and complete at once;
// the next call then starts a new one.
TEST(GameOpponent, InstantMoveWhenTheReactionTimeIsNil) {
  GameHarness h;
  TfPrincipale& f = h.F();
  f.tbDifficulte->SetValue(0);
  ASSERT_EQ(f.tempsReactionIA, 0);
  // A seed whose first draw makes the move last under a millisecond.
  std::uint64_t seed = 0;
  for (;; ++seed) {
    RandSeed(seed);
    if (Random() * 0.25 < 0.0009) break;
  }
  RandSeed(seed);
  f.dmyPalet->Position.DefaultValue = {3, -4, 0};
  f.CPU();
  EXPECT_FALSE(f.CPUAI->Running());
  EXPECT_EQ(h.CpuPaddle()->Position.X(), 6.25f);
  f.dmyPalet->Position.DefaultValue = {-3, -4, 0};
  f.CPU();
  EXPECT_TRUE(f.CPUAI->Running());
  EXPECT_EQ(f.CPUAI->StartValue, 6.25f);
}
