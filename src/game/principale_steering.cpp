// The player's paddle steered without a mouse: keys (Left, Right and the keys at the places of A
// and D) and a gamepad's d-pad move it along its end at a steady pace, the left stick places it
// as a drag does (at rest the centre line, fully over a field edge), and letting go of all of
// them glides it back to the centre as a released drag does; a press on the paddle holds it
// against all of them. Only in play, and only at clock steps, so that it moves at the clock's
// pace and not at the keyboard's repeat rate. The pad's buttons stand for clicks: A "Jouer" (or a
// click on the help page or an end message), Y or Back "Aide" (B or Back a click on the help
// page), the shoulder buttons a step of the difficulty bar. Enter and Space on the help page are
// a click on it.
#include <cmath>

#include "game/principale.h"

using namespace core;
using namespace platform;

namespace {

// Board units per second while a key is held: the paddle's whole travel (12.5) in half a
// second. Measured against the computer with a scripted player (200 ms reaction, a press
// judged to 10 %): slower lets more of the fast bars' pucks past, faster overshoots more
// often at the default bar.
constexpr float kKeySpeed = 25;
// How far from rest the stick must be pushed before it takes the paddle: a worn stick's rest
// reading stays inside it. Play measured the same from 0.1 to 0.4, the travel beyond being
// stretched over the whole field.
constexpr float kStickDeadZone = 0.25f;
// Past this the stick counts as pushed all the way: many pads stop short of 1 along one axis.
constexpr float kStickFull = 0.95f;
// The share of the way to the stick's point that the paddle covers at each clock step: 90 % of
// a move in 60 ms, and a shaking thumb's wobble halved.
constexpr float kStickFollow = 0.35f;

// The keys that push the paddle, a bit each, so that releasing one of two keys held the same way
// keeps it going. (The d-pad and the stick are read from the form, which holds the pad's state.)
enum : unsigned {
  kLeftKey = 1u << 0,
  kAKey = 1u << 1,
  kRightKey = 1u << 2,
  kDKey = 1u << 3,
};
constexpr unsigned kTowardsLeft = kLeftKey | kAKey;
constexpr unsigned kTowardsRight = kRightKey | kDKey;

unsigned SteeringBit(TKey key) {
  switch (key) {
    case TKey::Left:
      return kLeftKey;
    case TKey::A:
      return kAKey;
    case TKey::Right:
      return kRightKey;
    case TKey::D:
      return kDKey;
    default:
      return 0;
  }
}

// The stick's reading past the dead zone, from 0 to 1 either way; rest, drift and NaN give 0.
float StickDeflection(float raw) {
  const float size = std::fabs(raw);
  if (!(size > kStickDeadZone)) return 0;
  const float deflection = (size - kStickDeadZone) / (kStickFull - kStickDeadZone);
  return std::copysign(deflection < 1 ? deflection : 1.0f, raw);
}

// Ends the glide back of an earlier release, where it has brought the paddle, so that it does
// not pull against the keys.
void StopGlide(TControl3D& paddle) {
  const auto& children = paddle.Children();
  for (std::size_t i = 0; i < children.size(); ++i) {
    if (TFloatAnimation* glide = children[i]->RunningAnimationOf("Position.X"))
      glide->StopAtCurrent();
  }
}

}  // namespace

TfPrincipale::~TfPrincipale() { Clock().RemoveStepListener(this); }

bool TfPrincipale::KeyNotTaken(TKey key) {
  // The form keeps the keys from the controls behind the help page; Enter and Space are a click
  // on it, as they are on a button.
  if (memAide->Visible() && (key == TKey::Enter || key == TKey::Space)) {
    memAide->Click();
    return true;
  }
  const unsigned bit = SteeringBit(key);
  if (!bit) return false;
  // Kept outside play too: a key still held when a match starts steers from its first step.
  steeringHeld_ |= bit;
  return jeu == GameState::Partie;
}

void TfPrincipale::KeyReleased(TKey key) { steeringHeld_ &= ~SteeringBit(key); }

void TfPrincipale::GamepadButtonChanged(TGamepadButton button, bool down) {
  if (!down) return;
  // The buttons do what a click would where the pointer can reach: nothing but the page while
  // it is shown, which A, B and Back close. Shown, not asked for: the page comes and goes at
  // the main loop's tick, and until then the pointer reaches what it covers, or does not.
  const bool page = memAide->Visible();
  switch (button) {
    case TGamepadButton::A:
      if (page)
        memAide->Click();
      else if (jeu == GameState::Perdu || jeu == GameState::Gagne)
        affichage3D->Click();
      else
        btnJouer->Click();
      break;
    case TGamepadButton::B:
      if (page) memAide->Click();
      break;
    case TGamepadButton::Back:
      if (page)
        memAide->Click();
      else
        btnAide->Click();
      break;
    case TGamepadButton::Y:
      if (!page) btnAide->Click();
      break;
    case TGamepadButton::LeftShoulder:
      if (!page) tbDifficulte->KeyDown(TKey::Left);
      break;
    case TGamepadButton::RightShoulder:
      if (!page) tbDifficulte->KeyDown(TKey::Right);
      break;
    default:
      break;
  }
}

void TfPrincipale::ClockWillStep() {
  const bool left =
      (steeringHeld_ & kTowardsLeft) != 0 || GamepadButtonHeld(TGamepadButton::DPadLeft);
  const bool right =
      (steeringHeld_ & kTowardsRight) != 0 || GamepadButtonHeld(TGamepadButton::DPadRight);
  const float stick = StickDeflection(GamepadAxisValue(TGamepadAxis::LeftX));
  // A press on the paddle holds it: what the steering lets go of meanwhile leaves it there.
  const bool pressed = PaddlePressed();
  if (pressed || jeu != GameState::Partie || (!left && !right && stick == 0)) {
    if (steering_) {
      steering_ = false;
      if (!pressed) GlidePaddleHome();
    }
    return;
  }
  steering_ = true;
  // A drag released meanwhile may have started a glide of its own. Stopped before the step, it
  // is freed within the step, as every finished glide is.
  StopGlide(*raquetteJoueur);

  // The drag's limits.
  const float hi = PaddleReach();
  const float lo = -hi;
  float x = raquetteJoueur->Position.X();
  if (left || right) {
    // Both ways at once hold it where it is.
    const float step = kKeySpeed * static_cast<float>(AnimationClock::kStepInterval);
    x += (right ? step : 0) - (left ? step : 0);
  } else {
    x += (stick * hi - x) * kStickFollow;
  }
  if (!(x >= lo)) x = lo;
  if (x > hi) x = hi;
  raquetteJoueur->Position.SetX(x);
}
