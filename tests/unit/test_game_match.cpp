// Whole matches played through the window: "Jouer", points to 7, the end message, and back to
// the menu with a click on the table.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/game_harness.h"

using namespace core;
using namespace platform;
using testing_support::GameHarness;

namespace {

struct Goal {
  int step;
  int cpu, joueur;
};

// Steps until the predicate holds or maxSteps pass; logs each goal (change of score) on the way.
template <class Until>
int PlayUntil(GameHarness& h, Until until, int maxSteps, std::vector<Goal>& goals,
              const std::function<void()>& beforeStep = {}) {
  TfPrincipale& f = h.F();
  for (int i = 1; i <= maxSteps; ++i) {
    if (beforeStep) beforeStep();
    const int before = f.scoreCPU + f.scoreJoueur;
    h.Steps(1);
    if (f.scoreCPU + f.scoreJoueur != before) goals.push_back({i, f.scoreCPU, f.scoreJoueur});
    if (until()) return i;
  }
  return -1;
}

// With both paddles out of the way every serve scores at the end it heads towards (the bar at 0,
// the fastest puck, keeps the flights short). Plays such a match from "Jouer" to its end and
// returns the step it was lost on, -1 if it was not within 3000 steps.
int PlayWithoutPaddles(GameHarness& h, std::vector<Goal>& goals) {
  TfPrincipale& f = h.F();
  f.tbDifficulte->SetValue(0);
  f.raquetteJoueur->SetVisible(false);
  h.CpuPaddle()->SetVisible(false);
  h.CountTicks();
  const int toTick = h.StepsToNextTick();
  EXPECT_GT(toTick, 0) << "the clock never ticks";
  if (toTick <= 0) return -1;
  h.PressJouer();
  return PlayUntil(
      h, [&] { return f.jeu == GameState::Perdu; }, 3000, goals);
}

}  // namespace

// With both paddles out of the way every serve scores. Serves come in pairs, so the computer
// scores two, the player two, and so on: 7 to 6.
TEST(GameMatch, EveryServeScoresAndTheComputerWinsSevenToSix) {
  GameHarness h;
  TfPrincipale& f = h.F();
  std::vector<Goal> goals;
  const int end = PlayWithoutPaddles(h, goals);
  ASSERT_GT(end, 0);
  ASSERT_EQ(goals.size(), 13u);
  const int cpuAfter[] = {1, 2, 2, 2, 3, 4, 4, 4, 5, 6, 6, 6, 7};
  for (std::size_t i = 0; i < goals.size(); ++i) {
    EXPECT_EQ(goals[i].cpu, cpuAfter[i]) << "goal " << i;
    EXPECT_EQ(goals[i].cpu + goals[i].joueur, static_cast<int>(i) + 1);
  }
  // The state changes in the tick of the winning goal; each point after the first costs the
  // point cycle (110 steps for its 1.1 s, plus at most one step late for each of its three
  // phases) and the serve's flight, the same length from either corner.
  EXPECT_EQ(goals.back().step, end);
  const int flight = goals[1].step - goals[0].step - 110;
  EXPECT_GT(flight, 10);
  EXPECT_LT(flight, 60);
  for (std::size_t i = 1; i < goals.size(); ++i) {
    EXPECT_GE(goals[i].step - goals[i - 1].step, 110 + flight - 3) << "goal " << i;
    EXPECT_LE(goals[i].step - goals[i - 1].step, 113 + flight) << "goal " << i;
  }

  // The final score shows when the fade-out ends, the message when the cycle is over.
  EXPECT_EQ(f.lblScore->Text, " 6 : 6");
  h.RunFor(0.52);
  EXPECT_EQ(f.lblScore->Text, " 7 : 6");
  EXPECT_FALSE(f.txtGagne->Visible());
  const int more = h.StepsToNextTick(100);
  EXPECT_GE(52 + more, 110);
  EXPECT_LE(52 + more, 113);
  EXPECT_TRUE(f.txtGagne->Visible());
  EXPECT_EQ(f.txtGagne->Text(), "Perdu :(");
  EXPECT_FALSE(f.palet->Visible());
  EXPECT_EQ(f.dmyPrincipal->RotationAngle.Z(), 0);  // the board as in play
  h.Steps(10);
  EXPECT_FLOAT_EQ(f.txtGagne->RotationAngle.X(), 33);

  // A click on the table leads back to the menu, where the message goes and the board turns.
  // Near the player's end: the turning message stands over the middle of the table.
  h.Click(h.OnScreen({4, 14, 1.5f}));
  EXPECT_EQ(f.jeu, GameState::Menu);
  h.Steps(1);
  EXPECT_FALSE(f.txtGagne->Visible());
  EXPECT_FLOAT_EQ(f.dmyPrincipal->RotationAngle.Z(), 2);
  EXPECT_EQ(f.lblScore->Text, " 7 : 6");  // until the next serve
}

// A click on the table during the winning point's cycle sets the menu: the message never shows.
TEST(GameMatch, ClickDuringTheWinningCycleSkipsTheMessage) {
  GameHarness h;
  TfPrincipale& f = h.F();
  std::vector<Goal> goals;
  ASSERT_GT(PlayWithoutPaddles(h, goals), 0);
  h.RunFor(0.3);
  h.Click(h.OnScreen({4, 14, 1.5f}));
  EXPECT_EQ(f.jeu, GameState::Menu);
  for (int i = 0; i < 150; ++i) {
    h.Steps(1);
    ASSERT_FALSE(f.txtGagne->Visible()) << "step " << i;
  }
}

// The player drags the paddle under the puck for the whole match, hitting it off-centre so that
// it comes back at an angle, away from the computer's paddle; the computer, which does not
// foresee cushion bounces, misses in the end.
TEST(GameMatch, DrivingThePaddleWinsTheMatch) {
  GameHarness h(3);
  TfPrincipale& f = h.F();
  h.CountTicks();
  ASSERT_GT(h.StepsToNextTick(), 0);
  h.PressJouer();
  h.Steps(1);
  h.GrabPaddle();  // held down for the whole match

  auto aim = [&] {
    const TPoint3D puck = f.dmyPalet->Position.Point();
    const float cpuX = h.CpuPaddle()->Position.X();
    // Meet the puck on the paddle's side away from the computer's paddle, so it leaves that way.
    const float side = cpuX > 0 ? -1.0f : 1.0f;
    const float x = std::fmax(-6.25f, std::fmin(6.25f, puck.X - side * 1.8f));
    h.DragPointerToBoardX(x);
  };
  std::vector<Goal> goals;
  const int end = PlayUntil(
      h, [&] { return f.jeu == GameState::Gagne || f.jeu == GameState::Perdu; }, 60000, goals, aim);
  ASSERT_GT(end, 0) << f.scoreCPU << " : " << f.scoreJoueur;
  EXPECT_EQ(f.jeu, GameState::Gagne) << f.scoreCPU << " : " << f.scoreJoueur;
  EXPECT_EQ(f.scoreJoueur, 7);
  EXPECT_LT(f.scoreCPU, 7);

  h.RunFor(0.6);
  EXPECT_EQ(f.lblScore->Text, " " + std::to_string(f.scoreCPU) + " : 7");
  ASSERT_GT(h.StepsToNextTick(100), 0);
  EXPECT_TRUE(f.txtGagne->Visible());
  EXPECT_EQ(f.txtGagne->Text(), "Gagné :)");
}
