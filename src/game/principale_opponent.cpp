// The computer opponent: ends the match at 7 points and glides its paddle to where the puck's
// straight path will cross its end, over a reaction time with a random part.
#include <cmath>

#include "game/principale.h"
#include "platform/random.h"

using namespace core;
using namespace platform;

void TfPrincipale::CPU() {
  // Play goes on only until one of these, so each jingle sounds once per match.
  if (scoreCPU == 7) {
    jeu = GameState::Perdu;
    PlayCentred(TSoundEffect::MatchLost);
    return;
  }
  if (scoreJoueur == 7) {
    jeu = GameState::Gagne;
    PlayCentred(TSoundEffect::MatchWon);
    return;
  }

  const TPoint3D P = dmyPalet->Position.Point();
  const float rY = raquetteJoueur->Position.Y();
  const float hb = cubeBande->Width() * 0.5f;
  const TPoint3D D = dmyPalet->Position.DefaultValue.Normalize();

  // One decision per move; nothing to do while the puck goes away or straight across (a NaN
  // direction fails the test too).
  if (CPUAI->Running() || !(dmyPalet->Position.DefaultValue.Y < 0)) return;

  // Where the straight path meets the aim line, one unit behind the paddle's own line.
  // Cushion bounces are not foreseen.
  const float t = std::fabs((P.Y + rY) / D.Y);
  TPoint3D T = P + D * TPoint3D{t, t, t};

  // Keep the target within the paddle's reach; the left bound first.
  const float hp = raquetteJoueur->Width() * 0.5f;
  if (T.X - hp < -hb) T.X = hp - hb;
  if (T.X + hp > hb) T.X = hb - hp;

  auto* paddle = static_cast<TControl3D*>(CPUAI->Parent());
  const float S = paddle->Position.X();

  // The draw becomes a float first and the sum is worked in float, like every game quantity;
  // summing in double and rounding once lands one ulp away for many draws.
  const float r = static_cast<float>(Random());
  CPUAI->Duration = r * 0.25f + tempsReactionIA;
  CPUAI->StartValue = S;
  CPUAI->StopValue = T.X;
  CPUAI->Start();
}

void TfPrincipale::tbDifficulteTracking(TObject* /*Sender*/) {
  tempsReactionIA = tbDifficulte->Value() / 10;
}
