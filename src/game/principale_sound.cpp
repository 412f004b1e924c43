// Where the game's sound effects come from: the puck's place on the board, as the view shows it
// with the board stood as play stands it, gives the pan; so a knock on the left cushion is heard
// on the left, and a serve from its corner even while the menu's turn is still being undone.
#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "game/principale.h"
#include "platform/motion.h"

using namespace core;
using namespace platform;

void TfPrincipale::SoundOutputChanged() {
  soundEffects_.reset();
  if (TSoundOutput* output = SoundOutput())
    soundEffects_ = std::make_unique<TSoundEffects>(*output);
}

void TfPrincipale::PlayFromPuck(TSoundEffect effect, float strength) {
  if (!soundEffects_) return;
  // Play stands the board by turning its Z angle back to 0, but "Jouer" serves before the first
  // tick of play does so: turned as the menu left it, the corner could be seen anywhere. Turn
  // it back here too, without touching the scene. The board's parent is the view, so its own
  // frame is its place in the scene.
  Pose board = dmyPrincipal->CurrentPose();
  board.orientation *=
      glm::angleAxis(glm::radians(-dmyPrincipal->RotationAngle.Z()), glm::vec3(0, 0, 1));
  const glm::vec4 at = FrameMatrix(board) * dmyPalet->LocalMatrix() * glm::vec4(0, 0, 0, 1);
  const float x = affichage3D->ProjectToView(glm::vec3(at)).X;
  const float width = affichage3D->Width();
  const float pan = width > 0 ? std::clamp(2 * x / width - 1, -1.0f, 1.0f) : 0.0f;
  soundEffects_->Play(effect, pan, std::clamp(strength, 0.0f, 1.0f));
}

void TfPrincipale::PlayCentred(TSoundEffect effect) {
  if (soundEffects_) soundEffects_->Play(effect, 0, 1);
}
