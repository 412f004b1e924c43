// One step of the puck: its speed from the difficulty bar, the side cushions, the re-aim of a
// puck running almost square to them, and goals decided on the candidate position.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "support/expect_point.h"
#include "support/game_harness.h"

using namespace core;
using namespace platform;
using testing_support::ExpectPoint;
using testing_support::GameHarness;

namespace {

// A form in mid-match whose puck steps are driven by hand (the clock is never stepped). Tables
// whose cases each need a fresh form make one per case.
struct MidMatch {
  GameHarness h;
  TfPrincipale& f = h.F();

  MidMatch() {
    f.vitesseInitiale = 50;
    f.jeu = GameState::Partie;
    f.dmyPalet->SetVisible(true);
  }
  void Place(TPoint3D at, TPoint3D direction) {
    f.dmyPalet->Position.SetPoint(at);
    f.dmyPalet->Position.DefaultValue = direction;
  }
  // A table of 30 by 40 makes the numerator 50, so the bar at 2 gives a step of exactly 0.5
  // and positions on the bounds can be reached exactly.
  void RoundStep() { f.base->SetSize(30, 40, 1); }
};

struct GamePuckStep : ::testing::Test, MidMatch {};

}  // namespace

TEST_F(GamePuckStep, SpeedFollowsTheBarOnEveryStep) {
  struct Case {
    float bar, step;
  };
  const Case cases[] = {{1, 0.8772686f}, {2, 0.4386343f}, {3, 0.2924228f}, {4, 0.2193171f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bar);
    Place({0, 0, 0}, {0, 1, 0});
    f.tbDifficulte->SetValue(c.bar);
    f.DeplacementPalet();
    EXPECT_NEAR(f.vitesse, c.step, 1e-6);
    ExpectPoint(f.dmyPalet->Position.Point(), {0, c.step, 0}, 1e-5f);
  }
}

TEST_F(GamePuckStep, FirstStepOfTheServe) {
  Place({-6.5f, -17.5f, 0}, {1, 1, 0});
  f.DeplacementPalet();
  ExpectPoint(f.dmyPalet->Position.Point(), {-6.18984f, -17.18984f, 0}, 1e-5f);
  ExpectPoint(f.dmyPalet->Position.DefaultValue, {0.70710677f, 0.70710677f, 0}, 1e-7f);
}

// Steps without re-aim, with a step of exactly 0.5.
TEST(GamePuck, CushionsBoundsAndGoals) {
  struct Case {
    const char* name;
    TPoint3D at, direction;
    TPoint3D movedTo, storedDirection;  // when no goal
    int cpuGoals, playerGoals;
  };
  // clang-format off
  const Case cases[] = {
      {"plain step", {0, 0, 0}, {3, 4, 0}, {0.3f, 0.4f, 0}, {0.6f, 0.8f, 0}, 0, 0},
      {"candidate exactly 7.5", {7, 0, 0}, {1, 0, 0}, {7.5f, 0, 0}, {1, 0, 0}, 0, 0},
      {"candidate exactly -7.5", {-7, 0, 0}, {-1, 0, 0}, {-7.5f, 0, 0}, {-1, 0, 0}, 0, 0},
      {"right cushion", {7.4f, 0, 0}, {0.6f, 0.8f, 0}, {7.1f, 0.4f, 0}, {-0.6f, 0.8f, 0}, 0, 0},
      {"left cushion", {-7.4f, 0, 0}, {-0.6f, -0.8f, 0}, {-7.1f, -0.4f, 0}, {0.6f, -0.8f, 0}, 0, 0},
      {"beyond the side but coming back", {7.9f, 0, 0}, {-0.6f, 0.8f, 0}, {7.6f, 0.4f, 0}, {-0.6f, 0.8f, 0}, 0, 0},
      {"ratio of exactly 2 reverses", {7.4f, 0, 0}, {2, 1, 0}, {6.952786f, 0.2236068f, 0}, {-0.8944272f, 0.4472136f, 0}, 0, 0},
      {"candidate exactly 20.5", {0, 20, 0}, {0, 1, 0}, {0, 20.5f, 0}, {0, 1, 0}, 0, 0},
      {"candidate exactly -20.5", {0, -20, 0}, {0, -1, 0}, {0, -20.5f, 0}, {0, -1, 0}, 0, 0},
      {"beyond the end but coming back", {0, 21.2f, 0}, {0, -1, 0}, {0, 20.7f, 0}, {0, -1, 0}, 0, 0},
      {"past the player's end", {0, 20.1f, 0}, {0, 1, 0}, {}, {}, 1, 0},
      {"past the computer's end", {0, -20.1f, 0}, {0, -1, 0}, {}, {}, 0, 1},
      {"bounce and goal on one step", {7.4f, 20.3f, 0}, {0.6f, 0.8f, 0}, {}, {}, 1, 0},
      {"no direction stands still", {1, 2, 0}, {0, 0, 0}, {1, 2, 0}, {0, 0, 0}, 0, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MidMatch m;
    TfPrincipale& f = m.f;
    m.RoundStep();
    m.Place(c.at, c.direction);
    f.DeplacementPalet();
    EXPECT_EQ(f.vitesse, 0.5f);
    EXPECT_EQ(f.scoreCPU, c.cpuGoals);
    EXPECT_EQ(f.scoreJoueur, c.playerGoals);
    if (c.cpuGoals + c.playerGoals > 0) {
      // The puck stays where it was and its direction is not written; the loop stops.
      EXPECT_EQ(f.dmyPalet->Position.Point(), c.at);
      EXPECT_EQ(f.dmyPalet->Position.DefaultValue, c.direction);
      EXPECT_FALSE(f.aniBouclePrincipale->Running());
    } else {
      ExpectPoint(f.dmyPalet->Position.Point(), c.movedTo, 1e-5f);
      ExpectPoint(f.dmyPalet->Position.DefaultValue, c.storedDirection, 1e-5f);
      EXPECT_TRUE(f.aniBouclePrincipale->Running());
    }
  }
}

// Running almost square to a cushion, the puck is sent off along the table: new direction
// (R, old X, 0) with R drawn from the shared generator. Seed 42 draws 0.75515553, which is
// 0.7551555 as a Single; the old X is that of the normalised direction, 1 / sqrt(1.01) =
// 0.99503719 for (1, 0.1).
TEST_F(GamePuckStep, ReAimAtTheCushions) {
  RoundStep();
  constexpr float R = 0.755155504f;
  struct Case {
    const char* name;
    TPoint3D at, direction;
    float oldX;
  };
  const Case cases[] = {
      {"right cushion", {7.4f, 0, 0}, {1, 0.1f, 0}, 0.99503719f},
      {"left cushion", {-7.4f, 0, 0}, {-1, -0.1f, 0}, -0.99503719f},
      {"straight across", {7.4f, 0, 0}, {1, 0, 0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RandSeed(42);
    Place(c.at, c.direction);
    f.DeplacementPalet();
    ExpectPoint(f.dmyPalet->Position.DefaultValue, {R, c.oldX, 0}, 1e-7f);
    // The step is taken along the unnormalised new direction.
    ExpectPoint(f.dmyPalet->Position.Point(), {c.at.X + 0.5f * R, c.at.Y + 0.5f * c.oldX, 0},
                1e-5f);
  }
}

// After a re-aim at the right cushion the puck still heads out; when it next passes the bound
// its ratio is small, so it simply reverses instead of being re-aimed again.
// Seed 5 draws 0.67306489 as a Single; 1 / sqrt(1.0025) = 0.99875234, so the re-aim is
// (0.67306489, 0.99875234, 0), of length 1.2043764, and its reverse at the bound is
// (-0.55884927, 0.82926925, 0).
TEST_F(GamePuckStep, ReAimedPuckReversesAtTheNextBounce) {
  RoundStep();
  RandSeed(5);
  Place({7.4f, 0, 0}, {1, 0.05f, 0});
  f.DeplacementPalet();
  ExpectPoint(f.dmyPalet->Position.DefaultValue, {0.67306489f, 0.99875234f, 0}, 1e-7f);
  for (int i = 0; i < 30 && f.dmyPalet->Position.DefaultValue.X > 0; ++i) f.DeplacementPalet();
  ExpectPoint(f.dmyPalet->Position.DefaultValue, {-0.55884927f, 0.82926925f, 0}, 1e-6f);
  EXPECT_EQ(f.scoreCPU + f.scoreJoueur, 0);
}

// Below its slowest value the bar gives the puck one top speed, 1.17 board units per tick (at 0
// it would divide by zero); from there up the speed is the table's diagonal over 50 bar.
TEST(GamePuck, TheBarsLowerEndGivesAFiniteTopSpeed) {
  const float diagonal = std::sqrt(18.0f * 18.0f + 40.0f * 40.0f);
  const struct {
    float bar, step;
  } cases[] = {
      {0, diagonal / (0.75f * 50)},
      {0.25f, diagonal / (0.75f * 50)},
      {0.75f, diagonal / (0.75f * 50)},
      {0.8f, diagonal / (0.8f * 50)},
      {1, diagonal / 50},
      {4, diagonal / (4 * 50.0f)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "bar " << c.bar);
    MidMatch m;
    TfPrincipale& f = m.f;
    f.tbDifficulte->SetValue(c.bar);
    m.Place({0, 0, 0}, {0, -1, 0});
    f.DeplacementPalet();
    EXPECT_FLOAT_EQ(f.vitesse, c.step);
    EXPECT_LT(f.vitesse, 1.25f);  // never more than the near half of a paddle's box per tick
    EXPECT_EQ(f.scoreCPU + f.scoreJoueur, 0);
    EXPECT_FLOAT_EQ(f.dmyPalet->Position.Y(), -c.step);
  }
}
