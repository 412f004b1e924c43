// Creation of the game's window and the board set-up that completes the scene: the computer's
// paddle, a copy of the player's, placed at the far end and driven by CPUAI.
#include "game/principale.h"

using namespace core;
using namespace platform;

TfPrincipale::TfPrincipale(std::shared_ptr<const TBitmap> stoneTexture) {
  // The six fields start at zero (their initialisers). While the scene loads, settings are only
  // stored; when loading ends the main loop, stored as enabled, starts running.
  BeginLoading();
  BuildScene(std::move(stoneTexture));
  EndLoading();

  // Ticks come only from the event loop, so FormCreate finishes before the first one.
  OnCreate = [this](TObject* sender) { FormCreate(sender); };
  OnCreate(this);
}

void TfPrincipale::FormCreate(TObject* /*Sender*/) {
  cubeBande->SetVisible(false);
  dmyPalet->SetVisible(false);
  palet->SetVisible(false);
  // The end-of-match message is stored visible; the first paint comes before the first tick,
  // which would hide it, and must not show it.
  txtGagne->SetVisible(false);
  initialiserPlateau();
  tempsReactionIA = 0.3f;
  jeu = GameState::Menu;
}

void TfPrincipale::initialiserPlateau() {
  vitesse = 1.0f;

  // The computer's paddle has no field of its own: the game reaches it as CPUAI's parent, and
  // the board frame owns it.
  TControl3D* copy = raquetteJoueur->Clone().release();
  copy->SetParent(dmyPrincipal);  // the board frame owns it from here
  copy->Position.SetY(-18);
  copy->OnRender = [this](TObject* sender, TContext3D& context) {
    raquetteJoueurRender(sender, context);
  };
  copy->HitTest = false;  // clicks over it reach the table behind
  copy->AddObject(CPUAI);
  CPUAI->SetPropertyName("Position.X");

  raquetteJoueur->AutoCapture = true;  // a drag keeps the paddle even off its surface
}
