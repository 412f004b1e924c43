// The player's paddle: dragged with the left button along its line, kept within the playing
// field, and gliding back to the centre line in 0.2 s when released.
#include <gtest/gtest.h>

#include "support/game_harness.h"

using namespace core;
using namespace platform;
using testing_support::GameHarness;

TEST(GamePaddle, DragFollowsThePointerWithinTheField) {
  struct Case {
    float pointerX;  // board X under the pointer, on the paddle's line
    float expected;
    float tolerance;
  };
  // clang-format off
  const Case cases[] = {
      {3, 3, 0.1f},  {-4, -4, 0.1f},           // within the field
      {6.25f, 6.25f, 0.1f},
      {20, 6.25f, 0}, {-20, -6.25f, 0},         // clamped exactly
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pointerX);
    GameHarness h;
    TfPrincipale& f = h.F();
    h.GrabPaddle();
    h.DragPointerToBoardX(c.pointerX);
    EXPECT_NEAR(f.raquetteJoueur->Position.X(), c.expected, c.tolerance);
    EXPECT_EQ(f.raquetteJoueur->Position.Y(), 19);
    EXPECT_EQ(f.raquetteJoueur->Position.Z(), 0.5f);
  }
}

// The reach of a ray is RayDir.X times the length of the eye point over all four components:
// with W = 1 that is sqrt(d^2 + 1), d the eye's distance. Rays chosen so that every length is a
// whole number; the paddle stands at X = 1 and, before any press, the grip is 0.
TEST(GamePaddle, ReachIsTheRaysAcrossPartTimesTheEyesLengthWithW) {
  struct Case {
    const char* name;
    bool press;
    TVector3D eye, pressDir, moveDir;
    float x;  // the paddle's X after the move
  };
  // clang-format off
  const Case cases[] = {
      // |(0, 4, -8, 1)| = 9: grip 1 - 0 x 9 = 1; reach 0.28 x 9 = 2.52 (without W: 3.504).
      {"straight press, slanted move", true, {0, 4, -8, 1}, {0, 0.6f, 0.8f, 0},
       {0.28f, 0, 0.96f, 0}, 3.52f},
      // |(2, 0, 2, 1)| = 3: grip 1 - 0.6 x 3 = -0.8; reach -0.8 x 3 = -2.4 (without W: -2.960).
      {"both slanted", true, {2, 0, 2, 1}, {0.6f, 0, 0.8f, 0}, {-0.8f, 0, 0.6f, 0}, -3.2f},
      // No press yet: the grip's X is 0 and the paddle goes to the reach alone (without W: 2.504).
      {"move without a press", false, {0, 4, -8, 1}, {}, {0.28f, 0, 0.96f, 0}, 2.52f},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness h;
    TfPrincipale& f = h.F();
    TRoundCube* paddle = f.raquetteJoueur;
    paddle->Position.SetX(1);
    if (c.press)
      f.raquetteJoueurMouseDown(paddle, TMouseButton::mbLeft, ssLeft, 0, 0, c.eye, c.pressDir);
    f.raquetteJoueurMouseMove(paddle, ssLeft, 0, 0, c.eye, c.moveDir);
    EXPECT_NEAR(paddle->Position.X(), c.x, 1e-5);
    EXPECT_EQ(paddle->Position.Y(), 19);
    EXPECT_EQ(paddle->Position.Z(), 0.5f);
  }
}

// The hand shows over the player's paddle only: the computer's copy carries the same cursor but
// takes no picks, so the pointer there is over the table. Moved in turn over each place.
TEST(GamePaddle, HandCursorOverThePlayersPaddleOnly) {
  GameHarness h;
  TfPrincipale& f = h.F();
  struct Case {
    const char* name;
    TPointF at;
    TCursor cursor;
  };
  const Case cases[] = {
      {"player's paddle", h.PlayerPaddleOnScreen(), TCursor::crHandPoint},
      {"table", h.OnScreen({5, 10, 1.5f}), TCursor::crDefault},
      {"player's paddle again", h.PlayerPaddleOnScreen(), TCursor::crHandPoint},
      {"computer's paddle", h.OnScreen(h.CpuPaddle()->Position.Point()), TCursor::crDefault},
      {"player's paddle once more", h.PlayerPaddleOnScreen(), TCursor::crHandPoint},
      {"Jouer", {51, 520}, TCursor::crDefault},
  };
  ASSERT_EQ(h.CpuPaddle()->Cursor, TCursor::crHandPoint);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    h.Move(c.at.X, c.at.Y);
    EXPECT_EQ(f.CurrentCursor(), c.cursor);
  }
}

TEST(GamePaddle, CaptureKeepsTheDragGoingFarOutsideThePaddle) {
  GameHarness h;
  TfPrincipale& f = h.F();
  h.GrabPaddle();
  h.Move(2, 30);  // the top left corner of the window, over the background
  EXPECT_EQ(f.raquetteJoueur->Position.X(), -6.25f);
  h.Move(340, 480);  // bottom right, just above the panel
  EXPECT_EQ(f.raquetteJoueur->Position.X(), 6.25f);
  EXPECT_EQ(f.raquetteJoueur->Position.Y(), 19);

  // The release goes to the paddle too: the glide back starts.
  h.Release(340, 10);
  h.Steps(25);
  EXPECT_EQ(f.raquetteJoueur->Position.X(), 0);
}

TEST(GamePaddle, GlideBackTakesPointTwoSecondsAtConstantSpeed) {
  GameHarness h;
  TfPrincipale& f = h.F();
  h.GrabPaddle();
  h.DragPointerToBoardX(30);
  ASSERT_EQ(f.raquetteJoueur->Position.X(), 6.25f);
  const TPointF at = h.PlayerPaddleOnScreen();
  h.Release(at.X, at.Y);
  h.Steps(5);
  EXPECT_NEAR(f.raquetteJoueur->Position.X(), 6.25f * 0.75f, 0.05);
  h.Steps(5);
  EXPECT_NEAR(f.raquetteJoueur->Position.X(), 6.25f * 0.5f, 0.05);
  h.Steps(11);
  EXPECT_EQ(f.raquetteJoueur->Position.X(), 0);
  EXPECT_EQ(f.raquetteJoueur->Position.Y(), 19);
}

TEST(GamePaddle, RightButtonStoresNoGripButItsReleaseGlidesBack) {
  GameHarness h;
  TfPrincipale& f = h.F();
  f.raquetteJoueur->Position.SetX(4);
  f.raquetteJoueur->Position.DefaultValue = {1, 2, 3};
  const TPointF at = h.PlayerPaddleOnScreen();
  h.Press(at.X, at.Y, TMouseButton::mbRight);
  EXPECT_EQ(f.raquetteJoueur->Position.DefaultValue, (TPoint3D{1, 2, 3}));
  // A move without the left button changes nothing.
  h.Move(at.X - 60, at.Y);
  EXPECT_EQ(f.raquetteJoueur->Position.X(), 4);
  h.Release(at.X - 60, at.Y, TMouseButton::mbRight);
  h.Steps(25);
  EXPECT_EQ(f.raquetteJoueur->Position.X(), 0);
}

TEST(GamePaddle, PressDuringTheGlideDoesNotStopIt) {
  GameHarness h;
  TfPrincipale& f = h.F();
  f.jeu = GameState::Aucun;  // ticks that do nothing: the board keeps still under the pointer
  h.GrabPaddle();
  h.DragPointerToBoardX(30);
  TPointF at = h.PlayerPaddleOnScreen();
  h.Release(at.X, at.Y);
  h.Steps(5);
  at = h.PlayerPaddleOnScreen();
  h.Press(at.X, at.Y);  // grip taken where the paddle now stands
  const float gripX = f.raquetteJoueur->Position.X();
  h.Steps(20);
  EXPECT_EQ(f.raquetteJoueur->Position.X(), 0);  // the glide ran to its end
  // Back at grip plus reach: where it stood at the press, up to the small change of reach that
  // comes from the paddle standing elsewhere.
  h.Move(at.X, at.Y);
  EXPECT_NEAR(f.raquetteJoueur->Position.X(), gripX, 0.1);
}

TEST(GamePaddle, SecondReleaseFinishesTheFirstGlideAtOnce) {
  GameHarness h;
  TfPrincipale& f = h.F();
  h.GrabPaddle();
  h.DragPointerToBoardX(30);
  TPointF at = h.PlayerPaddleOnScreen();
  h.Release(at.X, at.Y);
  h.Steps(5);
  ASSERT_GT(f.raquetteJoueur->Position.X(), 1);
  at = h.PlayerPaddleOnScreen();
  h.Press(at.X, at.Y, TMouseButton::mbRight);
  h.Release(at.X, at.Y, TMouseButton::mbRight);
  EXPECT_EQ(f.raquetteJoueur->Position.X(), 0);
  h.Steps(25);
  EXPECT_EQ(f.raquetteJoueur->Position.X(), 0);
}

// A drag begun on the table that passes over the paddle moves it from the last grip.
TEST(GamePaddle, DragBegunElsewhereMovesThePaddleWhenItPassesOverIt) {
  GameHarness h;
  TfPrincipale& f = h.F();
  const TPointF table = h.OnScreen({5, 10, 1.5f});
  h.Press(table.X, table.Y);
  const TPointF over = h.OnScreen({-1, 19, 0.5f});
  h.Move(over.X, over.Y);
  // No grip yet: the paddle stands at the ray's reach, about the board X under the pointer.
  EXPECT_NEAR(f.raquetteJoueur->Position.X(), -1, 0.15);
  EXPECT_EQ(f.raquetteJoueur->Position.Y(), 19);
}

// A move only places the paddle; it asks for no paint of its own (the tick's paint shows it).
TEST(GamePaddle, DragMoveAsksForNoPaint) {
  GameHarness h;
  TfPrincipale& f = h.F();
  h.GrabPaddle();
  h.Paint();
  ASSERT_FALSE(f.NeedsPaint());
  h.DragPointerToBoardX(2);
  EXPECT_NEAR(f.raquetteJoueur->Position.X(), 2, 0.1);
  EXPECT_FALSE(f.affichage3D->IsUpdating());
  EXPECT_FALSE(f.NeedsPaint());
}
