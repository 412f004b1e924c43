// One step of the puck: speed from the difficulty bar, bounces off the side cushions (with a
// random re-aim when it runs almost square to them) and goals at either end.
#include <cmath>

#include "game/principale.h"
#include "platform/random.h"

using namespace core;
using namespace platform;

namespace {

// The bar's lower end would divide by zero: an infinite step, every serve scored on its first
// tick without the puck moving. Below this value the puck keeps the speed it has here, 1.17
// board units per tick (the table's length in a third of a second). A paddle turns the puck
// back only while its centre lies on the near half of the paddle's box, 1.25 units deep along
// the table; at this speed every tick's position is tested against it, so no tick can carry
// the puck past that half of a paddle held in its path.
constexpr float kSlowestBar = 0.75f;

}  // namespace

void TfPrincipale::DeplacementPalet() {
  // A higher bar means a slower puck.
  const TPointF table{base->Width(), base->Height()};
  const float bar = tbDifficulte->Value() < kSlowestBar ? kSlowestBar : tbDifficulte->Value();
  vitesse = table.Length() / (bar * vitesseInitiale);
  const float v = vitesse;

  // The puck's frame is a plain child of the board, so its Position is its place on the board;
  // reading it directly avoids the rounding of a trip through scene coordinates.
  const TPoint3D P = dmyPalet->Position.Point();
  TPoint3D D = dmyPalet->Position.DefaultValue.Normalize();

  const TPoint3D field{cubeBande->Width(), cubeBande->Height(), cubeBande->Depth()};
  const TPoint3D puck{dmyPalet->Width(), dmyPalet->Height(), dmyPalet->Depth()};
  const TPoint3D B = (field - puck) * TPoint3D{0.5f, 0.5f, 0.5f};

  // The candidate is taken once, before any bounce changes the direction.
  const TPoint3D N = P + D * TPoint3D{v, v, v};

  bool bounced = false;
  if ((N.X > B.X && D.X > 0) || (N.X < -B.X && D.X < 0)) {
    if (std::fabs(D.X / D.Y) > 2) {
      // Almost square to the cushion: send it off along the table instead of back and forth.
      const float R = static_cast<float>(Random());
      D = TPoint3D{R, D.X, 0};
    } else {
      D.X = -D.X;
    }
    bounced = true;
  }

  if ((N.Y > B.Y && D.Y > 0) || (N.Y < -B.Y && D.Y < 0)) {
    if (N.Y > B.Y) ++scoreCPU;      // past the player's end
    if (N.Y < -B.Y) ++scoreJoueur;  // past the computer's end
    // The puck stays short of the end; the loop's finish handler starts the point cycle.
    aniBouclePrincipale->StopAtCurrent();
    // The goal that ends the match is heard as the match's jingle alone, which CPU() plays in
    // this same tick: the cue under it made the loudest, muddiest moment of the game.
    const bool endsMatch = scoreCPU == 7 || scoreJoueur == 7;
    if (N.Y > B.Y && !endsMatch) PlayFromPuck(TSoundEffect::CpuGoal);
    if (N.Y < -B.Y && !endsMatch) PlayFromPuck(TSoundEffect::PlayerGoal);
    return;
  }

  dmyPalet->Position.SetPoint(dmyPalet->Position.Point() + D * TPoint3D{v, v, v});
  dmyPalet->Position.DefaultValue = TPoint3D{D.X, D.Y, 0};
  // A bounce in the tick of a goal is never seen, so it is never heard either. The hardest
  // knock is a step of a fiftieth of the table's diagonal (the bar at 1).
  if (bounced) PlayFromPuck(TSoundEffect::Cushion, v * 50 / table.Length());
}
