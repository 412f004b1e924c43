// The computer opponent: the end of a match at 7 points, the decision to move, the predicted
// crossing of its aim line, the paddle's reach and the timed glide there.
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "support/game_harness.h"

using namespace core;
using namespace platform;
using testing_support::GameHarness;

TEST(GameOpponent, MatchEndsWhenASideHasSeven) {
  struct Case {
    int cpu, joueur;
    GameState jeu;
  };
  using enum GameState;
  const Case cases[] = {{7, 0, Perdu}, {7, 6, Perdu},  {7, 7, Perdu}, {0, 7, Gagne},
                        {6, 7, Gagne}, {6, 6, Partie}, {8, 0, Partie}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cpu) + " : " + std::to_string(c.joueur));
    GameHarness h;
    TfPrincipale& f = h.F();
    f.jeu = GameState::Partie;
    f.scoreCPU = c.cpu;
    f.scoreJoueur = c.joueur;
    f.dmyPalet->Position.DefaultValue = {0, -1, 0};  // coming the computer's way
    f.CPU();
    EXPECT_EQ(f.jeu, c.jeu);
    // A call that ends the match starts no move.
    EXPECT_EQ(f.CPUAI->Running(), c.jeu == GameState::Partie);
  }
}

TEST(GameOpponent, AimsWhereTheStraightPathCrossesItsLineWithinReach) {
  struct Case {
    TPoint3D puck, direction;
    float target;
  };
  // clang-format off
  const Case cases[] = {
      {{-2, 3, 0}, {1, -8, 0}, 0.75f},
      {{0, 0, 0}, {3, -4, 0}, 6.25f},       // 14.25 before the reach
      {{0, 0, 0}, {-3, -4, 0}, -6.25f},     // -14.25
      {{6.5f, 17.5f, 0}, {-1, -1, 0}, -6.25f},  // -30
      {{6.25f, 0, 0}, {0, -1, 0}, 6.25f},   // on the bound: unchanged
      {{-6.25f, 0, 0}, {0, -5, 0}, -6.25f},
      {{0, -20, 0}, {3, -4, 0}, 0.75f},     // already past the aim line: further along
  };
  // clang-format on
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

// Duration = Random x 0.25 + tempsReactionIA, every step in Single: the draw is rounded to a
// Single first, its quarter is exact, and the sum is rounded once more. These seeds give draws
// whose sum lies within a hair of a midpoint between two Singles, where working in double and
// rounding at the end lands one ulp higher (shown beside each case).
TEST(GameOpponent, ReactionTimeIsWorkedInSingle) {
  struct Case {
    std::uint64_t seed;
    double draw;     // the generator's first real for this seed
    float duration;  // Single(draw) * 0.25 + 0.3, by hand
  };
  const Case cases[] = {
      // 0.78554829 -> 0.78554827; / 4 = 0.19638707; + 0.30000001 = 0.49638706 (double: ...709)
      {4, 0x1.923362ad58b26p-1, 0x1.fc4ce4p-2f},
      // 0.75438530 -> 0.75438529; / 4 = 0.18859632; + 0.30000001 = 0.48859632 (double: ...635)
      {7, 0x1.823eca63d6cdbp-1, 0x1.f45298p-2f},
      // 0.37963812 -> 0.37963814; / 4 = 0.09490953; + 0.30000001 = 0.39490956 (double: ...953)
      {18, 0x1.84bfdb412341ep-2, 0x1.94632cp-2f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    GameHarness h;
    TfPrincipale& f = h.F();
    RandSeed(c.seed);
    ASSERT_EQ(Random(), c.draw);
    RandSeed(c.seed);
    f.dmyPalet->Position.DefaultValue = {3, -4, 0};
    f.CPU();
    EXPECT_EQ(f.CPUAI->Duration, c.duration);
  }
}

// The paddle glides along the Sinusoidal In curve x = S + (T - S)(1 - cos(90 deg x t / d)) and
// touches only its X. Seed 4 gives d = 0.49638706 s (above); S = -1, T = 6.25.
TEST(GameOpponent, GlideEasesInAlongTheSinusoidalCurve) {
  GameHarness h;
  TfPrincipale& f = h.F();
  TControl3D* cpu = h.CpuPaddle();
  cpu->Position.SetX(-1);
  RandSeed(4);
  f.dmyPalet->Position.DefaultValue = {3, -4, 0};
  f.CPU();
  ASSERT_EQ(f.CPUAI->Duration, 0x1.fc4ce4p-2f);

  struct Sample {
    int steps;  // of 10 ms since the start
    float x;    // worked out by hand (a straight line would give 0.4606, 2.6514, 4.8422, 6.1567)
  };
  const Sample samples[] = {
      {10, -0.6400189f},  // t/d = 0.20146: 1 - cos(18.13 deg) = 0.049653
      {25, 1.1528652f},   // 0.50364: 1 - cos(45.33 deg) = 0.29695
      {40, 4.0727854f},   // 0.80582: 1 - cos(72.52 deg) = 0.69969
      {49, 6.1034759f},   // 0.98713: 1 - cos(88.84 deg) = 0.97979
  };
  int done = 0;
  for (const Sample& s : samples) {
    SCOPED_TRACE(s.steps);
    h.Steps(s.steps - done);
    done = s.steps;
    EXPECT_NEAR(cpu->Position.X(), s.x, 1e-4);
    EXPECT_TRUE(f.CPUAI->Running());
  }
  // 0.50 s is the first step at or after the end.
  h.Steps(1);
  EXPECT_FALSE(f.CPUAI->Running());
  EXPECT_EQ(cpu->Position.Point(), (TPoint3D{6.25f, -18, 0.5f}));
}

TEST(GameOpponent, BarSetsTheReactionTimeFromItsFirstChange) {
  struct Case {
    float bar, reaction, low, high;  // tempsReactionIA and the bounds of the move's duration
  };
  const Case cases[] = {{0, 0, 0, 0.25f},
                        {1, 0.1f, 0.1f, 0.35f},
                        {2.37f, 0.237f, 0.237f, 0.487f},
                        {4, 0.4f, 0.4f, 0.65f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bar);
    GameHarness h;
    TfPrincipale& f = h.F();
    f.tbDifficulte->SetValue(c.bar == 2 ? 3 : 2);  // make sure the value changes
    f.tbDifficulte->SetValue(c.bar);
    EXPECT_NEAR(f.tempsReactionIA, c.reaction, 1e-7);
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
