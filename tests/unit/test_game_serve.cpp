// Serving and the cycle between points: "Jouer", the serving corner and direction by the total
// of points, the score label, the fades, and the pause before the next point.
#include <gtest/gtest.h>

#include "support/game_harness.h"

using namespace core;
using namespace platform;
using testing_support::GameHarness;

namespace {

// A harness whose match is under way: "Jouer" pressed in the menu and the first point started.
void StartMatch(GameHarness& h) {
  h.CountTicks();
  ASSERT_GT(h.StepsToNextTick(), 0);
  h.PressJouer();
  h.Steps(1);
}

// Puts the puck just short of an end, heading out: the next tick scores.
// end = +1: past the player's end (a point for the computer); -1: past the computer's end.
void AboutToScore(TfPrincipale& f, float end) {
  f.dmyPalet->Position.SetPoint({5, 20.3f * end, 0});
  f.dmyPalet->Position.DefaultValue = {0, end, 0};
}

}  // namespace

TEST(GameServe, FirstPointAfterStartUpStartsWithoutFadeOrPause) {
  GameHarness h;
  TfPrincipale& f = h.F();
  h.CountTicks();
  ASSERT_GT(h.StepsToNextTick(), 0);
  h.Steps(3);  // a few menu ticks

  h.PressJouer();
  EXPECT_EQ(f.jeu, GameState::Partie);
  EXPECT_EQ(f.vitesseInitiale, 50);
  EXPECT_EQ(f.lblScore->Text, " 0 : 0");
  EXPECT_EQ(f.dmyPalet->Position.Point(), (TPoint3D{-6.5f, -17.5f, 0}));
  EXPECT_EQ(f.dmyPalet->Position.DefaultValue, (TPoint3D{1, 1, 0}));
  EXPECT_FALSE(f.apparition->Running());  // the puck's frame was still hidden
  EXPECT_EQ(f.dmyPalet->Opacity(), 1);

  const int ticks = h.Ticks();
  h.Steps(1);
  EXPECT_EQ(h.Ticks(), ticks + 1);  // no pause
  EXPECT_TRUE(f.dmyPalet->Visible());
  EXPECT_TRUE(f.palet->Visible());
  EXPECT_EQ(f.dmyPrincipal->RotationAngle.Z(), 0);
  const TPoint3D p = f.dmyPalet->Position.Point();
  EXPECT_NEAR(p.X, -6.18984, 1e-4);
  EXPECT_NEAR(p.Y, -17.18984, 1e-4);
  EXPECT_EQ(p.Z, 0);
  EXPECT_EQ(f.dmyPalet->Opacity(), 1);
}

// The serving corner changes after every second point, whoever scored.
TEST(GameServe, ServesComeInPairsFromAlternateCorners) {
  struct Case {
    int cpu, joueur;
    const char* label;
    TPoint3D at, towards;
  };
  const TPoint3D farCorner{-6.5f, -17.5f, 0}, nearCorner{6.5f, 17.5f, 0};
  const TPoint3D toPlayer{1, 1, 0}, toComputer{-1, -1, 0};
  // clang-format off
  const Case cases[] = {
      {0, 0, " 0 : 0", farCorner, toPlayer},     {1, 0, " 1 : 0", farCorner, toPlayer},
      {0, 1, " 0 : 1", farCorner, toPlayer},     {1, 1, " 1 : 1", nearCorner, toComputer},
      {0, 3, " 0 : 3", nearCorner, toComputer},  {3, 1, " 3 : 1", farCorner, toPlayer},
      {5, 0, " 5 : 0", farCorner, toPlayer},     {6, 0, " 6 : 0", nearCorner, toComputer},
      {3, 4, " 3 : 4", nearCorner, toComputer},  {7, 6, " 7 : 6", farCorner, toPlayer},
      {6, 7, " 6 : 7", farCorner, toPlayer},     {12, 0, " 12 : 0", farCorner, toPlayer},
  };
  // clang-format on
  GameHarness h;
  TfPrincipale& f = h.F();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    f.scoreCPU = c.cpu;
    f.scoreJoueur = c.joueur;
    f.Service();
    EXPECT_EQ(f.lblScore->Text, c.label);
    EXPECT_EQ(f.dmyPalet->Position.Point(), c.at);
    EXPECT_EQ(f.dmyPalet->Position.DefaultValue, c.towards);
  }
}

TEST(GameServe, GoalsAtEitherEndScoreForTheOtherSide) {
  struct Case {
    float end;
    int cpu, joueur;
    const char* label;
  };
  const Case cases[] = {{+1, 1, 0, " 1 : 0"}, {-1, 0, 1, " 0 : 1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    GameHarness h;
    TfPrincipale& f = h.F();
    StartMatch(h);
    AboutToScore(f, c.end);
    const TPoint3D before = f.dmyPalet->Position.Point();
    h.Steps(1);
    EXPECT_EQ(f.scoreCPU, c.cpu);
    EXPECT_EQ(f.scoreJoueur, c.joueur);
    // Decided on the candidate: the puck stays short of the end and the loop stops.
    EXPECT_EQ(f.dmyPalet->Position.Point(), before);
    EXPECT_FALSE(f.aniBouclePrincipale->Running());
    EXPECT_TRUE(f.disparition->Running());
    EXPECT_EQ(f.lblScore->Text, " 0 : 0");  // until the fade-out has ended

    h.RunFor(0.52);
    EXPECT_EQ(f.lblScore->Text, c.label);
    EXPECT_EQ(f.dmyPalet->Position.Point(), (TPoint3D{-6.5f, -17.5f, 0}));  // total 1
    EXPECT_TRUE(f.apparition->Running());
  }
}

// Goal, fade-out 0.5 s, serve, fade-in 0.5 s, then the loop's 0.1 s delay: 110 clock steps of
// 10 ms, and each of the three phases may end one step late (it ends on the first step at or
// after its end, and the time it adds up is rounded), so 110 to 113 steps.
TEST(GameServe, PointCycleHoldsThePuckForAboutOnePointOneSeconds) {
  GameHarness h;
  TfPrincipale& f = h.F();
  StartMatch(h);
  AboutToScore(f, +1);
  h.Steps(1);
  ASSERT_EQ(f.scoreCPU, 1);
  const int ticksAtGoal = h.Ticks();

  h.RunFor(0.25);  // half-way through the fade-out
  EXPECT_NEAR(f.dmyPalet->Opacity(), 0.5, 0.03);
  EXPECT_EQ(f.dmyPalet->Position.Point(), (TPoint3D{5, 20.3f, 0}));
  h.RunFor(0.5);  // half-way through the fade-in, at the serving corner
  EXPECT_NEAR(f.dmyPalet->Opacity(), 0.5, 0.04);
  EXPECT_EQ(f.dmyPalet->Position.Point(), (TPoint3D{-6.5f, -17.5f, 0}));
  EXPECT_EQ(h.Ticks(), ticksAtGoal);

  const int more = h.StepsToNextTick();
  const int total = 75 + more;  // steps since the goal's tick
  EXPECT_GE(total, 110);
  EXPECT_LE(total, 113);
  EXPECT_EQ(f.dmyPalet->Opacity(), 1);
  // The next point is under way from the serving corner.
  EXPECT_NEAR(f.dmyPalet->Position.X(), -6.18984, 1e-4);
}

TEST(GameServe, JouerDuringTheFadeOutServesTheNewMatchAtItsEnd) {
  GameHarness h;
  TfPrincipale& f = h.F();
  StartMatch(h);
  f.scoreJoueur = 2;
  AboutToScore(f, -1);
  h.Steps(1);
  ASSERT_EQ(f.scoreJoueur, 3);
  h.RunFor(0.2);
  const float fading = f.dmyPalet->Opacity();

  h.PressJouer();
  EXPECT_EQ(f.scoreJoueur, 0);
  EXPECT_EQ(f.lblScore->Text, " 0 : 0");
  EXPECT_EQ(f.dmyPalet->Position.Point(), (TPoint3D{-6.5f, -17.5f, 0}));
  // The fade-out is applied after the fade-in on each step, so the puck goes on fading.
  h.Steps(1);
  EXPECT_LT(f.dmyPalet->Opacity(), fading);

  const int ticks = h.Ticks();
  h.RunFor(0.85);  // the fade-out's last 0.3 s, then a whole new fade-in
  EXPECT_EQ(h.Ticks(), ticks);
  ASSERT_GT(h.StepsToNextTick(30), 0);
  EXPECT_EQ(f.scoreCPU + f.scoreJoueur, 0);
}

TEST(GameServe, JouerDuringTheFadeInStartsItOver) {
  GameHarness h;
  TfPrincipale& f = h.F();
  StartMatch(h);
  AboutToScore(f, +1);
  h.Steps(1);
  h.RunFor(0.75);  // fade-in half done
  ASSERT_TRUE(f.apparition->Running());
  h.PressJouer();
  EXPECT_EQ(f.dmyPalet->Opacity(), 0);
  EXPECT_EQ(f.scoreCPU, 0);
  const int ticks = h.Ticks();
  h.RunFor(0.55);  // 0.5 s of fade-in, then the delay runs
  EXPECT_EQ(h.Ticks(), ticks);
  EXPECT_GT(h.StepsToNextTick(12), 0);
}

// A goal scored shortly after a "Jouer" pressed in mid-play: the fade-in started by "Jouer" ends
// before the goal's fade-out. The goal must count once, and play resumes only after the
// pending fade-out has served the next point.
TEST(GameServe, GoalSoonAfterJouerInPlayCountsOnce) {
  GameHarness h;
  TfPrincipale& f = h.F();
  StartMatch(h);
  h.Steps(30);
  h.PressJouer();  // the loop keeps ticking while the puck fades in
  h.Steps(20);
  ASSERT_TRUE(f.apparition->Running());
  AboutToScore(f, +1);
  h.Steps(1);
  ASSERT_EQ(f.scoreCPU, 1);

  h.RunFor(0.4);  // the fade-in of "Jouer" has ended; the goal's fade-out goes on
  EXPECT_FALSE(f.apparition->Running());
  EXPECT_TRUE(f.disparition->Running());
  h.RunFor(0.3);
  EXPECT_EQ(f.scoreCPU, 1);
  EXPECT_EQ(f.lblScore->Text, " 1 : 0");
  EXPECT_FALSE(f.aniBouclePrincipale->Running());

  // Play resumes after the new fade-in, from the serve of total 1.
  h.RunFor(0.25);
  EXPECT_EQ(f.scoreCPU, 1);
  EXPECT_EQ(f.scoreJoueur, 0);
  EXPECT_EQ(f.dmyPalet->Position.Point().X, -6.5f);
  ASSERT_GT(h.StepsToNextTick(30), 0);
  EXPECT_NEAR(f.dmyPalet->Position.X(), -6.18984, 1e-4);
}
