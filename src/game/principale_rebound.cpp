// Paddle rebound, run while each paddle is drawn: a puck inside the paddle's box is sent away
// from the paddle's centre. The next tick uses the new direction.
#include <cmath>

#include "game/principale.h"

using namespace platform;

void TfPrincipale::raquetteJoueurRender(TObject* Sender, TContext3D& /*Context*/) {
  auto* paddle = dynamic_cast<TControl3D*>(Sender);
  if (!paddle) return;

  // The puck's centre seen from the paddle: its offset from the paddle's centre on the board.
  const TPoint3D offset = paddle->AbsoluteToLocal3D(dmyPalet->GetAbsolutePosition().ToPoint3D());
  const TPoint3D paddleSize{paddle->Width(), paddle->Height(), paddle->Depth()};
  const TPoint3D puckSize{dmyPalet->Width(), dmyPalet->Height(), dmyPalet->Depth()};
  const TPoint3D E = (paddleSize + puckSize) * TPoint3D{0.5f, 0.5f, 0.5f};

  // Heights play no part: only the table's plane is tested.
  if (!(std::fabs(offset.X) < E.X && std::fabs(offset.Y) < E.Y)) return;

  // Along the table the offset weighs twice as much as across it, so the puck leaves steeply.
  const TPoint3D Q = (dmyPalet->Position.Point() - paddle->Position.Point()).Normalize();
  dmyPalet->Position.DefaultValue = TPoint3D{45 * Q.X, 90 * Q.Y, 0};
}
