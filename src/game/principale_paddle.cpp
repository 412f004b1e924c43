// The player's paddle: dragged along the near end with the left button, kept within the
// playing field, and gliding back to the centre line when released.
#include "game/principale.h"

using namespace core;
using namespace platform;

namespace {

// How far across the board the pointer's ray reaches at the paddle's distance: the ray's X
// direction scaled by the length of the eye point (W included). RayDir's W is 0, so turning
// the product into a point divides by nothing.
float RayReach(const TVector3D& RayPos, const TVector3D& RayDir) {
  const float L = RayPos.Length();
  return (RayDir * L * TVector3D{1, 0, 0, 1}).ToPoint3D().X;
}

}  // namespace

void TfPrincipale::raquetteJoueurMouseDown(TObject* Sender, TMouseButton /*Button*/,
                                           TShiftState Shift, float /*X*/, float /*Y*/,
                                           const TVector3D& RayPos, const TVector3D& RayDir) {
  if (!(Shift & ssLeft)) return;
  auto* paddle = dynamic_cast<TControl3D*>(Sender);
  if (!paddle) return;
  // The grip: where the paddle would stand for a pointer whose reach is 0.
  const TPoint3D at = paddle->Position.Point();
  paddle->Position.DefaultValue = TPoint3D{at.X - RayReach(RayPos, RayDir), at.Y, at.Z};
}

void TfPrincipale::raquetteJoueurMouseMove(TObject* Sender, TShiftState Shift, float /*X*/,
                                           float /*Y*/, const TVector3D& RayPos,
                                           const TVector3D& RayDir) {
  // The new place is shown by the next paint that the tick asks for, not by one per move.
  affichage3D->BeginUpdate();
  auto* paddle = dynamic_cast<TControl3D*>(Sender);
  if (paddle && (Shift & ssLeft)) {
    const TPoint3D at = paddle->Position.Point();
    paddle->Position.SetPoint(
        {paddle->Position.DefaultValue.X + RayReach(RayPos, RayDir), at.Y, at.Z});

    const float hi = PaddleReach();
    const float lo = -hi;
    // "Not at least lo" also catches a NaN reach.
    if (!(paddle->Position.X() >= lo)) paddle->Position.SetPoint({lo, at.Y, at.Z});
    if (paddle->Position.X() > hi) paddle->Position.SetPoint({hi, at.Y, at.Z});
  }
  affichage3D->EndUpdate();
}

void TfPrincipale::raquetteJoueurMouseUp(TObject* Sender, TMouseButton /*Button*/,
                                         TShiftState /*Shift*/, float /*X*/, float /*Y*/,
                                         const TVector3D& /*RayPos*/, const TVector3D& /*RayDir*/) {
  if (Sender == raquetteJoueur) GlidePaddleHome();
}

float TfPrincipale::PaddleReach() const {
  return (cubeBande->Width() - raquetteJoueur->Width()) / 2;
}

void TfPrincipale::GlidePaddleHome() {
  raquetteJoueur->AnimateFloat("Position.X", 0, 0.2f, TAnimationType::In,
                               TInterpolationType::Linear);
}
