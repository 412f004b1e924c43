// Paddle rebound: a puck inside a paddle's box, found while the paddle is drawn, is sent away
// from the paddle's centre, twice as steeply along the table as across it.
#include <gtest/gtest.h>

#include "support/expect_point.h"  // prints points in failures
#include "support/game_harness.h"

using namespace core;
using namespace platform;
using testing_support::GameHarness;

namespace {
constexpr TPoint3D kUntouched{7, 7, 7};
}

// The offset is taken through the scene frames (the board's tilt, and its spin in the menu), and
// the box test is strict: a puck exactly on the box's edge, on any side, is not turned.
TEST(GameRebound, DirectionAwayFromThePaddleCentre) {
  struct Case {
    const char* name;
    bool computer;    // which paddle is drawn
    TPoint3D offset;  // puck minus paddle centre, in the table's plane (puck at Z 0)
    TPoint3D stored;  // direction written, or kUntouched
  };
  const Case cases[] = {
      {"player: right of centre and short of it", false, {1, -1, 0}, {30, -60, 0}},
      {"computer: mirror of the same", true, {1, 1, 0}, {30, 60, 0}},
      {"level with the centre line", false, {2, 0, 0}, {43.65641f, 0, 0}},
      {"past the centre line goes on behind", false, {-0.5f, 0.5f, 0}, {-25.98076f, 51.96152f, 0}},
      {"on the centre: no direction", false, {0, 0, 0}, {0, 0, 0}},
      {"just inside across", false, {2.24f, -0.5f, 0}, {42.91266f, -19.15744f, 0}},
      // 90 x -1.24 / sqrt(1.24^2 + 0.5^2), the paddle standing 0.5 above the puck.
      {"just inside along, approach side", false, {0, -1.24f, 0}, {0, -83.46990f, 0}},
      {"just outside across", false, {2.26f, 0, 0}, kUntouched},
      {"just outside along", true, {0, -1.26f, 0}, kUntouched},
      {"far away", true, {6, 0, 0}, kUntouched},
      {"player: on the edge along, approach side", false, {0.5f, -1.25f, 0}, kUntouched},
      {"player: on the edge along, far side", false, {0, 1.25f, 0}, kUntouched},
      {"player: on the edge across, left", false, {-2.25f, 0, 0}, kUntouched},
      {"player: on the edge across, right", false, {2.25f, -0.5f, 0}, kUntouched},
      {"computer: on the edge along, approach side", true, {0.5f, 1.25f, 0}, kUntouched},
      {"computer: on the edge along, far side", true, {0, -1.25f, 0}, kUntouched},
      {"computer: on the edge across, left", true, {-2.25f, 0.5f, 0}, kUntouched},
      {"computer: on the edge across, right", true, {2.25f, 0, 0}, kUntouched},
  };
  for (const float boardTurn : {0.0f, 137.0f}) {  // as in play, and turned by the menu
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << ", board turned " << boardTurn);
      GameHarness h;
      TfPrincipale& f = h.F();
      f.dmyPrincipal->RotationAngle.SetZ(boardTurn);
      TControl3D* paddle = c.computer ? h.CpuPaddle() : f.raquetteJoueur;
      paddle->Position.SetX(1.5f);  // anywhere along its line
      const TPoint3D centre = paddle->Position.Point();
      f.dmyPalet->Position.SetPoint({centre.X + c.offset.X, centre.Y + c.offset.Y, 0});
      f.dmyPalet->Position.DefaultValue = kUntouched;
      paddle->OnRender(paddle, h.context);
      const TPoint3D d = f.dmyPalet->Position.DefaultValue;
      if (c.stored == kUntouched) {
        EXPECT_EQ(d, kUntouched);
        continue;
      }
      EXPECT_NEAR(d.X, c.stored.X, 0.01);
      EXPECT_NEAR(d.Y, c.stored.Y, 0.01);
      EXPECT_EQ(d.Z, c.stored.Z);
    }
  }
}

// The worked example: the puck then leaves along (0.4472136, -0.8944272, 0).
TEST(GameRebound, NextStepFollowsTheReboundDirection) {
  GameHarness h;
  TfPrincipale& f = h.F();
  f.vitesseInitiale = 50;
  f.dmyPalet->Position.SetPoint({1, 18, 0});
  f.dmyPalet->Position.DefaultValue = {0, 1, 0};
  f.raquetteJoueur->OnRender(f.raquetteJoueur, h.context);
  EXPECT_EQ(f.dmyPalet->Position.DefaultValue, (TPoint3D{30, -60, 0}));
  f.DeplacementPalet();
  const TPoint3D d = f.dmyPalet->Position.DefaultValue;
  EXPECT_NEAR(d.X, 0.4472136, 1e-6);
  EXPECT_NEAR(d.Y, -0.8944272, 1e-6);
}

// The test runs when a paddle is drawn, and before a clock step when the scene changed since
// the last paint (as if painted then): a tick never turns the puck by itself, and a hidden
// paddle turns nothing.
TEST(GameRebound, RunsWhenThePaddleIsDrawnOrWouldHaveBeen) {
  GameHarness h;
  TfPrincipale& f = h.F();
  h.CpuPaddle()->Position.SetX(0);
  f.dmyPalet->Position.SetPoint({1, -17, 0});  // inside the computer paddle's box
  // The puck's own visibility plays no part (it is hidden after start-up).
  ASSERT_FALSE(f.dmyPalet->Visible());
  h.Paint();
  EXPECT_NEAR(f.dmyPalet->Position.DefaultValue.X, 30, 0.01);
  EXPECT_NEAR(f.dmyPalet->Position.DefaultValue.Y, 60, 0.01);

  // Nothing changed since that paint, and a tick of the menu (the board turns, puck and paddle
  // with it) turns nothing itself.
  f.dmyPalet->Position.DefaultValue = kUntouched;
  const float angle = f.dmyPrincipal->RotationAngle.Z();
  for (int i = 0; i < 50 && f.dmyPrincipal->RotationAngle.Z() == angle; ++i) h.clock.Step();
  ASSERT_NE(f.dmyPrincipal->RotationAngle.Z(), angle) << "no tick of the menu";
  EXPECT_EQ(f.dmyPalet->Position.DefaultValue, kUntouched);
  // That tick was not painted: the next step first tests what a paint would have.
  h.clock.Step();
  EXPECT_NEAR(f.dmyPalet->Position.DefaultValue.X, 30, 0.01);
  EXPECT_NEAR(f.dmyPalet->Position.DefaultValue.Y, 60, 0.01);

  f.dmyPalet->Position.DefaultValue = kUntouched;
  h.CpuPaddle()->SetVisible(false);
  h.Paint();
  h.clock.Step();
  h.clock.Step();
  EXPECT_EQ(f.dmyPalet->Position.DefaultValue, kUntouched);
}
