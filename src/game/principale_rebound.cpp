// Paddle rebound, run while each paddle is drawn: a puck inside the paddle's box is sent away
// from the paddle's centre. The next tick uses the new direction.
#include <cmath>

#include <glm/glm.hpp>

#include "game/principale.h"

using namespace core;
using namespace platform;

namespace {

// The puck's centre in the paddle's own frame. The box test below is strict, so a puck exactly on
// the box's edge must not count as inside. Going out to the scene and back through the board's
// tilt and spin rounds that offset by a few 1e-7, inwards on some sides; when puck and paddle
// hang from the same frame (the board) the paddle's own frame alone maps one into the
// other, and exact offsets stay exact.
TPoint3D PuckInPaddleFrame(const TControl3D& paddle, const TControl3D& puck) {
  if (paddle.Parent() != puck.Parent())
    return paddle.AbsoluteToLocal3D(puck.GetAbsolutePosition().ToPoint3D());
  const TPoint3D p = puck.Position.Point();
  const glm::vec4 local = glm::inverse(paddle.LocalMatrix()) * glm::vec4(p.X, p.Y, p.Z, 1);
  return {local.x, local.y, local.z};
}

}  // namespace

void TfPrincipale::raquetteJoueurRender(TObject* Sender, TContext3D& /*Context*/) {
  auto* paddle = dynamic_cast<TControl3D*>(Sender);
  if (!paddle) return;

  // The puck's centre seen from the paddle: its offset from the paddle's centre on the board.
  const TPoint3D offset = PuckInPaddleFrame(*paddle, *dmyPalet);
  const TPoint3D paddleSize{paddle->Width(), paddle->Height(), paddle->Depth()};
  const TPoint3D puckSize{dmyPalet->Width(), dmyPalet->Height(), dmyPalet->Depth()};
  const TPoint3D E = (paddleSize + puckSize) * TPoint3D{0.5f, 0.5f, 0.5f};

  // Heights play no part: only the table's plane is tested.
  if (!(std::fabs(offset.X) < E.X && std::fabs(offset.Y) < E.Y)) return;

  // Along the table the offset weighs twice as much as across it, so the puck leaves steeply.
  const TPoint3D Q = (dmyPalet->Position.Point() - paddle->Position.Point()).Normalize();
  // Every paint while the puck overlaps the paddle sends it away again; only the first, the
  // one that turns it round, is a hit. Outside play the puck lies still and makes no sound.
  const bool turned = !(dmyPalet->Position.DefaultValue.Y * Q.Y > 0);
  dmyPalet->Position.DefaultValue = TPoint3D{45 * Q.X, 90 * Q.Y, 0};
  if (turned && jeu == GameState::Partie && aniBouclePrincipale->Running())
    PlayFromPuck(paddle == raquetteJoueur ? TSoundEffect::PlayerPaddle : TSoundEffect::CpuPaddle);
}
