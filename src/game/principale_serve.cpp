// Starting a match, serving each point and the cycle between points: the main loop stops on a
// goal, the puck fades out, the next point is served, the puck fades in, the loop starts again.
#include <cstdio>

#include "game/principale.h"

using namespace core;
using namespace platform;

void TfPrincipale::actJouerExecute(TObject* /*Sender*/) {
  txtGagne->SetVisible(false);
  txtGagne->RotationAngle.SetX(0);
  scoreJoueur = 0;
  scoreCPU = 0;
  vitesseInitiale = 50.0f;
  jeu = GameState::Partie;
  PlayCentred(TSoundEffect::Click);
  Service();
}

void TfPrincipale::Service() {
  char text[32];
  std::snprintf(text, sizeof text, " %d : %d", scoreCPU, scoreJoueur);
  lblScore->SetText(text);

  // The serving corner changes after every second point.
  const int total = scoreJoueur + scoreCPU;
  const float s = (total / 2) % 2 == 0 ? 1.0f : -1.0f;

  dmyPalet->Position.DefaultValue = TPoint3D{s, s, 0};
  dmyPalet->Position.SetPoint(
      {-0.5f * s * (base->Width() - 5), -0.5f * s * (base->Height() - 5), 0});
  dmyPalet->SkipInterpolation();  // put on its corner, not slid there from the last goal
  // Does nothing while the puck's frame is still hidden (the first serve after start-up).
  apparition->Start();
  // After the last goal of a match the cycle serves once more, behind the end message: silently.
  if (jeu == GameState::Partie) PlayFromPuck(TSoundEffect::Serve);
}

void TfPrincipale::aniBouclePrincipaleFinish(TObject* /*Sender*/) {
  // Runs twice per goal (inside StopAtCurrent and again when the tick returns); the second
  // start merely starts the fade-out over at the same instant.
  disparition->Start();
}

void TfPrincipale::disparitionFinish(TObject* /*Sender*/) { Service(); }

void TfPrincipale::apparitionFinish(TObject* /*Sender*/) {
  // A "Jouer" pressed just before a goal leaves a fade-in running beside that goal's fade-out.
  // If the fade-in ends first, restarting the loop now would tick from the spot where the
  // goal was scored and score it again; the pending fade-out serves and fades in again, and
  // the end of that fade-in restarts the loop.
  if (disparition->Running()) return;
  aniBouclePrincipale->Start();
}
