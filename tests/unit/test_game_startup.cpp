// Start-up of the game window: what the first picture shows, the board that turns as one, the
// computer's paddle that completes it, the fields after FormCreate and the first tick.
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include <gtest/gtest.h>

#include "support/game_harness.h"

using namespace core;
using namespace platform;
using testing_support::GameHarness;

namespace {

using testing_support::RecordedDraw;

std::vector<const RecordedDraw*> MeshDraws(const GameHarness& h) {
  std::vector<const RecordedDraw*> meshes;
  for (const RecordedDraw& d : h.context.draws)
    if (d.kind == RecordedDraw::Kind::Mesh) meshes.push_back(&d);
  return meshes;
}

bool Near(const glm::mat4& a, const glm::mat4& b) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      if (std::abs(a[c][r] - b[c][r]) > 1e-3f) return false;
  return true;
}

}  // namespace

TEST(GameStartup, TheWindowIsTitledAndSized) {
  GameHarness h;
  EXPECT_EQ(h.F().Caption, "Rinkado");
  EXPECT_EQ(h.F().ClientWidth(), 345);
  EXPECT_EQ(h.F().ClientHeight(), 540);
}

// Everything drawn in 3D sits on the board: when the menu turns the board, every draw turns by
// the same motion (an object hung anywhere else would stay put or move differently).
TEST(GameStartup, EverythingDrawnTurnsWithTheBoardInTheMenu) {
  GameHarness h;
  h.StepsToNextTick();
  std::vector<glm::mat4> before;
  for (const RecordedDraw* d : MeshDraws(h)) before.push_back(d->model);
  ASSERT_GE(before.size(), 5u);  // two paddles, two cushions, the table top
  h.Steps(45);                   // 90 degrees of turn
  const std::vector<const RecordedDraw*> after = MeshDraws(h);
  ASSERT_EQ(after.size(), before.size());
  const glm::mat4 motion = after[0]->model * glm::inverse(before[0]);
  EXPECT_FALSE(Near(motion, glm::mat4(1))) << "the board did not turn";
  for (std::size_t i = 1; i < after.size(); ++i)
    EXPECT_TRUE(Near(after[i]->model * glm::inverse(before[i]), motion)) << "draw " << i;
}

// The help page, once shown, lies over the view: a click over the table reaches the page.
TEST(GameStartup, TheHelpPageLiesOverTheView) {
  GameHarness h;
  TfPrincipale& f = h.F();
  h.PressAide();
  h.StepsToNextTick();
  h.Click(h.OnScreen({0, 0, 1.5f}));
  EXPECT_EQ(f.jeu, GameState::Menu);
}

TEST(GameStartup, TheComputersPaddleIsTheSameAsThePlayersAtTheFarEndAndMovesOnItsOwn) {
  GameHarness h;
  TfPrincipale& f = h.F();
  TControl3D* cpu = h.CpuPaddle();
  ASSERT_NE(cpu, nullptr);
  ASSERT_NE(cpu, f.raquetteJoueur);
  EXPECT_EQ(cpu->Parent(), f.dmyPrincipal);
  EXPECT_EQ(cpu->Position.Point(), (TPoint3D{0, -18, 0.5f}));

  // Drawn like the player's: same shape, size, turn and material; only the place differs.
  h.Paint();
  std::vector<const RecordedDraw*> paddles;
  for (const RecordedDraw* d : MeshDraws(h))
    if (d->material == f.LightAquamarine) paddles.push_back(d);
  ASSERT_EQ(paddles.size(), 2u);
  EXPECT_EQ(paddles[0]->mesh, paddles[1]->mesh);
  EXPECT_TRUE(
      Near(glm::mat4(glm::mat3(paddles[0]->model)), glm::mat4(glm::mat3(paddles[1]->model))));
  EXPECT_FALSE(Near(paddles[0]->model, paddles[1]->model));

  // Each moves on its own: the player's by the mouse, the computer's by its glide.
  f.raquetteJoueur->Position.SetX(3);
  EXPECT_EQ(cpu->Position.X(), 0);
  f.CPUAI->StopValue = -4;
  f.CPUAI->Duration = 0.2f;
  f.CPUAI->Start();
  h.RunFor(0.5);
  EXPECT_FLOAT_EQ(cpu->Position.X(), -4);
  EXPECT_EQ(f.raquetteJoueur->Position.X(), 3);
}

// The first picture is the board alone: no puck, no outline, no message, no help page, no score.
TEST(GameStartup, TheFirstPaintShowsTheBoardAlone) {
  GameHarness h;
  TfPrincipale& f = h.F();
  h.Paint();
  for (const RecordedDraw& d : h.context.draws) {
    EXPECT_NE(d.material, f.LightPalet) << "the puck or the end message is drawn";
    EXPECT_NE(d.kind, RecordedDraw::Kind::Lines) << "the outline is drawn";
    if (d.kind == RecordedDraw::Kind::Text) {
      EXPECT_EQ(d.text.find("jeu"), std::string_view::npos) << "the help page is drawn";
      EXPECT_NE(d.text.front(), ' ') << "a score is shown: " << d.text;
    }
  }
  EXPECT_EQ(f.lblScore->Text, "");
  // The puck waits at the board's origin, whole, for the first serve to fade it in.
  EXPECT_EQ(f.dmyPalet->Position.Point(), (TPoint3D{0, 0, 0}));
  EXPECT_EQ(f.dmyPalet->Opacity(), 1.0f);
  EXPECT_TRUE(f.aniBouclePrincipale->Running());
  EXPECT_FALSE(f.CPUAI->Running());
}

TEST(GameStartup, FieldsAfterFormCreate) {
  GameHarness h;
  TfPrincipale& f = h.F();
  EXPECT_EQ(f.jeu, GameState::Menu);
  EXPECT_EQ(f.vitesse, 1.0f);
  EXPECT_EQ(f.vitesseInitiale, 0.0f);
  EXPECT_EQ(f.scoreJoueur, 0);
  EXPECT_EQ(f.scoreCPU, 0);
  // FormCreate's reaction time, not the 0.2 s that the bar's 2 would give.
  EXPECT_EQ(f.tempsReactionIA, 0.3f);
  EXPECT_EQ(f.tbDifficulte->Value(), 2.0f);
}

TEST(GameStartup, FirstTickComesAfterTheDelayInTheMenu) {
  GameHarness h;
  TfPrincipale& f = h.F();
  GameState jeuSeen = GameState::Aucun;
  bool seen = false;
  TObject* cpuParentSeen = nullptr;
  auto tick = f.aniBouclePrincipale->OnProcess;
  f.aniBouclePrincipale->OnProcess = [&](TObject* s) {
    if (!seen) {
      seen = true;
      jeuSeen = f.jeu;
      cpuParentSeen = f.CPUAI->Parent();
    }
    tick(s);
  };
  h.CountTicks();
  const int steps = h.StepsToNextTick();
  // The 0.1 s delay: ten steps of 10 ms, one more if the sum falls just short.
  EXPECT_GE(steps, 10);
  EXPECT_LE(steps, 11);
  EXPECT_EQ(jeuSeen, GameState::Menu);
  EXPECT_EQ(cpuParentSeen, h.CpuPaddle());
  EXPECT_EQ(h.CpuPaddle()->Position.Y(), -18);
  EXPECT_FLOAT_EQ(f.dmyPrincipal->RotationAngle.Z(), 2);
  // From then on, a tick on every step.
  h.Steps(5);
  EXPECT_EQ(h.Ticks(), 6);
}

// Where the board is seen in the window as first shown: this checks the board frame's stored
// position, scale and tilt together with the view's camera.
TEST(GameStartup, BoardIsSeenWhereThePlayerExpectsIt) {
  GameHarness h;
  struct Case {
    TPoint3D board;
    float x, y;
  };
  // clang-format off
  const Case cases[] = {
      {{0, 19, 0.5f}, 172.5f, 419},    // player's paddle
      {{0, -18, 0.5f}, 172.5f, 118},   // computer's paddle
      {{-9, 20, 1.5f}, 13.6f, 445},    // near corners of the table top
      {{9, 20, 1.5f}, 331.4f, 445},
      {{-9, -20, 1.5f}, 85.7f, 118},   // far corners
      {{9, -20, 1.5f}, 259.3f, 118},
      {{0, 0, 0}, 172.5f, 218},        // board origin
  };
  // clang-format on
  for (const Case& c : cases) {
    const TPointF at = h.OnScreen(c.board);
    EXPECT_NEAR(at.X, c.x, 1.0) << c.board.X << "," << c.board.Y;
    EXPECT_NEAR(at.Y, c.y, 1.0) << c.board.X << "," << c.board.Y;
  }
}

TEST(GameStartup, BothPaddlesAreDrawnAquamarineWithTheirOwnRebound) {
  GameHarness h;
  TfPrincipale& f = h.F();
  std::vector<TObject*> senders;
  for (TControl3D* paddle : {static_cast<TControl3D*>(f.raquetteJoueur), h.CpuPaddle()}) {
    auto rebound = paddle->OnRender;
    paddle->OnRender = [&senders, rebound](TObject* s, TContext3D& c) {
      senders.push_back(s);
      rebound(s, c);
    };
  }
  h.Paint();
  EXPECT_EQ(senders, (std::vector<TObject*>{f.raquetteJoueur, h.CpuPaddle()}));

  int aquamarine = 0;
  for (const auto& d : h.context.draws)
    if (d.kind == testing_support::RecordedDraw::Kind::Mesh && d.material == f.LightAquamarine)
      ++aquamarine;
  EXPECT_EQ(aquamarine, 2);
  EXPECT_EQ(f.LightAquamarine->Diffuse, 0xFF7FFFD4u);
}

TEST(GameStartup, PressesOnTheComputerPaddleReachTheTableBehindIt) {
  GameHarness h;
  TfPrincipale& f = h.F();
  f.jeu = GameState::Perdu;  // an end state, where a click on the table leads to the menu
  const TPointF cpuAt = h.OnScreen(h.CpuPaddle()->Position.Point());
  EXPECT_NE(f.affichage3D->ObjectAt(cpuAt.X, cpuAt.Y), h.CpuPaddle());
  h.Press(cpuAt.X, cpuAt.Y);
  h.Move(cpuAt.X + 40, cpuAt.Y);
  h.Release(cpuAt.X, cpuAt.Y);
  EXPECT_EQ(f.jeu, GameState::Menu);
  EXPECT_EQ(h.CpuPaddle()->Position.X(), 0);

  // A press on the player's paddle reaches its handler, which stores the grip.
  const TPointF playerAt = h.PlayerPaddleOnScreen();
  EXPECT_EQ(f.affichage3D->ObjectAt(playerAt.X, playerAt.Y), f.raquetteJoueur);
  f.raquetteJoueur->Position.DefaultValue = {99, 99, 99};
  h.Press(playerAt.X, playerAt.Y);
  EXPECT_EQ(f.raquetteJoueur->Position.DefaultValue.Y, 19);
}
