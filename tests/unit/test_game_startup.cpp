// Start-up of the game window: the scene tree as built, the computer's paddle that completes the
// board, the fields after FormCreate and the first tick of the menu.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/game_harness.h"

using namespace core;
using namespace platform;
using testing_support::GameHarness;

namespace {

std::vector<std::string> ChildNames(const TObject& object) {
  std::vector<std::string> names;
  for (const TObject* child : object.Children()) names.push_back(child->Name);
  return names;
}

using Names = std::vector<std::string>;

}  // namespace

TEST(GameStartup, FormOwnsEveryObjectInStoredOrder) {
  GameHarness h;
  TfPrincipale& f = h.F();
  // The help page comes after the view, so when shown it lies over it and takes its clicks.
  EXPECT_EQ(ChildNames(f), (Names{"affichage3D", "LightPalet", "textureTable", "LightAquamarine",
                                  "StyleBook", "memAide", "actListe"}));
  // CPUAI has left the view for the computer's paddle.
  EXPECT_EQ(ChildNames(*f.affichage3D),
            (Names{"dmyPrincipal", "pnlAction", "lumiere", "aniBouclePrincipale"}));
  // The computer's paddle, unnamed, is the board's last child.
  EXPECT_EQ(ChildNames(*f.dmyPrincipal), (Names{"raquetteJoueur", "dmyPalet", "cubeBande",
                                                "bordDroit", "bordGauche", "base", "txtGagne", ""}));
  EXPECT_EQ(ChildNames(*f.dmyPalet), (Names{"apparition", "disparition", "palet"}));
  EXPECT_EQ(ChildNames(*f.pnlAction), (Names{"btnJouer", "btnAide", "lblScore", "tbDifficulte"}));
  EXPECT_EQ(ChildNames(*f.actListe), (Names{"actJouer", "actAide"}));
  EXPECT_EQ(f.Caption, "Rinkado");
  EXPECT_EQ(f.ClientWidth(), 345);
  EXPECT_EQ(f.ClientHeight(), 540);
}

TEST(GameStartup, ComputerPaddleIsAnIndependentCopyAtTheFarEnd) {
  GameHarness h;
  TfPrincipale& f = h.F();
  TControl3D* cpu = h.CpuPaddle();
  ASSERT_NE(cpu, nullptr);
  auto* copy = dynamic_cast<TRoundCube*>(cpu);
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, f.raquetteJoueur);

  EXPECT_EQ(copy->Parent(), f.dmyPrincipal);
  EXPECT_EQ(copy->Position.Point(), (TPoint3D{0, -18, 0.5f}));
  EXPECT_EQ(copy->Width(), 3.5f);
  EXPECT_EQ(copy->Height(), 1.5f);
  EXPECT_EQ(copy->Depth(), 1.0f);
  EXPECT_EQ(copy->MaterialSource, f.LightAquamarine);
  EXPECT_EQ(copy->Cursor, TCursor::crHandPoint);
  EXPECT_TRUE(copy->Visible());
  EXPECT_FALSE(copy->HitTest);
  EXPECT_FALSE(copy->AutoCapture);
  EXPECT_TRUE(f.raquetteJoueur->AutoCapture);
  EXPECT_FALSE(copy->OnMouseDown);
  EXPECT_FALSE(copy->OnMouseMove);
  EXPECT_FALSE(copy->OnMouseUp);
  EXPECT_TRUE(copy->OnRender);
  EXPECT_EQ(copy->Children(), (std::vector<TObject*>{f.CPUAI}));
  EXPECT_EQ(f.CPUAI->PropertyName(), "Position.X");

  // Moving one paddle leaves the other where it is.
  f.raquetteJoueur->Position.SetX(3);
  EXPECT_EQ(copy->Position.X(), 0);
}

TEST(GameStartup, FieldsAndVisibilityAfterFormCreate) {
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

  EXPECT_FALSE(f.cubeBande->Visible());
  EXPECT_FALSE(f.dmyPalet->Visible());
  EXPECT_FALSE(f.palet->Visible());
  EXPECT_FALSE(f.memAide->Visible());
  EXPECT_FALSE(f.txtGagne->Visible());  // no end-of-match message on the first frame
  EXPECT_EQ(f.dmyPalet->Position.Point(), (TPoint3D{0, 0, 0}));
  EXPECT_EQ(f.dmyPalet->Opacity(), 1.0f);
  EXPECT_EQ(f.lblScore->Text, "");
  EXPECT_TRUE(f.aniBouclePrincipale->Running());
  EXPECT_FALSE(f.CPUAI->Running());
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
  const Case cases[] = {
      {{0, 19, 0.5f}, 172.5f, 419},    // player's paddle
      {{0, -18, 0.5f}, 172.5f, 118},   // computer's paddle
      {{-9, 20, 1.5f}, 13.6f, 445},    // near corners of the table top
      {{9, 20, 1.5f}, 331.4f, 445},
      {{-9, -20, 1.5f}, 85.7f, 118},   // far corners
      {{9, -20, 1.5f}, 259.3f, 118},
      {{0, 0, 0}, 172.5f, 218},        // board origin
  };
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
