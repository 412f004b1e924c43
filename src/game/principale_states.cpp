// The main-loop tick, which applies what the game state shows, and the clicks that change state.
#include "game/principale.h"

using namespace core;
using namespace platform;

void TfPrincipale::aniBouclePrincipaleProcess(TObject* /*Sender*/) {
  // Each state's effects are applied on every tick, not on the change, so a handler only has
  // to assign jeu.
  switch (jeu) {
    case GameState::Menu:  // the board turns
      txtGagne->SetVisible(false);
      txtGagne->RotationAngle.SetX(0);
      memAide->SetVisible(false);
      palet->SetVisible(false);
      dmyPrincipal->RotationAngle.SetZ(dmyPrincipal->RotationAngle.Z() + 2);
      break;

    case GameState::Partie:
      memAide->SetVisible(false);
      txtGagne->SetVisible(false);
      txtGagne->RotationAngle.SetX(0);
      dmyPrincipal->RotationAngle.SetZ(0);
      dmyPrincipal->SkipInterpolation();  // out of the menu's turn in one go, not swung back
      dmyPalet->SetVisible(true);
      palet->SetVisible(true);
      DeplacementPalet();
      // Runs in the tick of a goal too: that is where a match ends.
      CPU();
      break;

    case GameState::Perdu:
    case GameState::Gagne:
      memAide->SetVisible(false);
      palet->SetVisible(false);
      txtGagne->SetVisible(true);
      txtGagne->SetText(jeu == GameState::Perdu ? "Perdu :(" : "Gagné :)");
      txtGagne->RotationAngle.SetX(txtGagne->RotationAngle.X() + 3);
      break;

    case GameState::Aide:  // everything else stands still behind the page
      txtGagne->RotationAngle.SetX(0);
      txtGagne->SetVisible(false);
      memAide->SetVisible(true);
      break;

    case GameState::Aucun:
    default:  // no such state: nothing
      break;
  }
}

void TfPrincipale::actAideExecute(TObject* /*Sender*/) {
  jeu = GameState::Aide;
  PlayCentred(TSoundEffect::Click);
}

void TfPrincipale::memAideClick(TObject* /*Sender*/) { jeu = GameState::Menu; }

void TfPrincipale::RetourMenu() {
  if (jeu == GameState::Perdu || jeu == GameState::Gagne) jeu = GameState::Menu;
}

void TfPrincipale::bordDroitClick(TObject* /*Sender*/) { RetourMenu(); }

void TfPrincipale::affichage3DClick(TObject* /*Sender*/) { RetourMenu(); }
