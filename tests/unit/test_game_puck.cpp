// One step of the puck: its speed from the difficulty bar, the side cushions, the re-aim of a
// puck running almost square to them, and goals decided on the candidate position.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "support/game_harness.h"

using namespace platform;
using testing_support::GameHarness;

namespace {

// A form in mid-match whose puck steps are driven by hand (the clock is never stepped).
struct GamePuckStep : ::testing::Test {
  GameHarness h;
  TfPrincipale& f = h.F();

  void SetUp() override {
    f.vitesseInitiale = 50;
    f.jeu = 2;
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

void ExpectPoint(TPoint3D actual, TPoint3D expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.X, expected.X, tolerance);
  EXPECT_NEAR(actual.Y, expected.Y, tolerance);
  EXPECT_NEAR(actual.Z, expected.Z, tolerance);
}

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
    ExpectPoint(f.dmyPalet->Position.Point(), {0, c.step, 0});
  }
}

TEST_F(GamePuckStep, FirstStepOfTheServe) {
  Place({-6.5f, -17.5f, 0}, {1, 1, 0});
  f.DeplacementPalet();
  ExpectPoint(f.dmyPalet->Position.Point(), {-6.18984f, -17.18984f, 0});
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness h;
    TfPrincipale& f = h.F();
    f.vitesseInitiale = 50;
    // A table of 30 by 40 makes the numerator 50, so the bar at 2 gives a step of exactly 0.5
    // and positions on the bounds are reached exactly.
    f.base->SetSize(30, 40, 1);
    f.dmyPalet->Position.SetPoint(c.at);
    f.dmyPalet->Position.DefaultValue = c.direction;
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
      ExpectPoint(f.dmyPalet->Position.Point(), c.movedTo);
      ExpectPoint(f.dmyPalet->Position.DefaultValue, c.storedDirection);
      EXPECT_TRUE(f.aniBouclePrincipale->Running());
    }
  }
}

// Running almost square to a cushion, the puck is sent off along the table: new direction
// (R, old X, 0) with R drawn from the shared generator.
TEST_F(GamePuckStep, ReAimAtTheCushions) {
  RoundStep();
  struct Case {
    const char* name;
    TPoint3D at, direction;
  };
  const Case cases[] = {
      {"right cushion", {7.4f, 0, 0}, {1, 0.1f, 0}},
      {"left cushion", {-7.4f, 0, 0}, {-1, -0.1f, 0}},
      {"straight across", {7.4f, 0, 0}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RandSeed(42);
    const float R = static_cast<float>(Random());
    RandSeed(42);
    Place(c.at, c.direction);
    const TPoint3D d = c.direction.Normalize();
    f.DeplacementPalet();
    EXPECT_EQ(f.dmyPalet->Position.DefaultValue, (TPoint3D{R, d.X, 0}));
    // The step is taken along the unnormalised new direction.
    ExpectPoint(f.dmyPalet->Position.Point(), {c.at.X + 0.5f * R, c.at.Y + 0.5f * d.X, 0});
  }
}

// After a re-aim at the right cushion the puck still heads out; when it next passes the bound
// its ratio is small, so it simply reverses instead of being re-aimed again.
TEST_F(GamePuckStep, ReAimedPuckReversesAtTheNextBounce) {
  RoundStep();
  RandSeed(5);
  Place({7.4f, 0, 0}, {1, 0.05f, 0});
  f.DeplacementPalet();
  const TPoint3D reAimed = f.dmyPalet->Position.DefaultValue;
  ASSERT_GT(reAimed.X, 0.1f);  // this seed gives a re-aim that reaches the bound soon
  ASSERT_GT(reAimed.Y, 0.99f);
  for (int i = 0; i < 30 && f.dmyPalet->Position.DefaultValue.X > 0; ++i) f.DeplacementPalet();
  const TPoint3D unit = reAimed.Normalize();
  ExpectPoint(f.dmyPalet->Position.DefaultValue, {-unit.X, unit.Y, 0});
  EXPECT_EQ(f.scoreCPU + f.scoreJoueur, 0);
}

// The bar at 0 divides by zero: the step is infinite and the serve is decided at once, for the
// end the puck heads towards.
TEST(GamePuck, BarAtZeroDecidesEachServeOnItsFirstStep) {
  struct Case {
    TPoint3D at, direction;
    int cpuGoals, playerGoals;
  };
  const Case cases[] = {
      {{-6.5f, -17.5f, 0}, {1, 1, 0}, 1, 0},
      {{6.5f, 17.5f, 0}, {-1, -1, 0}, 0, 1},
      {{0, 0, 0}, {0, -1, 0}, 0, 1},  // no X: the candidate's X is not a number, no bounce
  };
  for (const Case& c : cases) {
    GameHarness h;
    TfPrincipale& f = h.F();
    f.vitesseInitiale = 50;
    f.tbDifficulte->SetValue(0);
    f.dmyPalet->Position.SetPoint(c.at);
    f.dmyPalet->Position.DefaultValue = c.direction;
    f.DeplacementPalet();
    EXPECT_EQ(f.vitesse, std::numeric_limits<float>::infinity());
    EXPECT_EQ(f.scoreCPU, c.cpuGoals);
    EXPECT_EQ(f.scoreJoueur, c.playerGoals);
    EXPECT_EQ(f.dmyPalet->Position.Point(), c.at);
  }
}
