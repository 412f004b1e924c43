// Where the game's sound effects come from: the puck's place as seen in the view gives the pan,
// so a knock on the left cushion is heard on the left whatever the board's turn.
#include <algorithm>

#include "game/principale.h"

using namespace core;
using namespace platform;

void TfPrincipale::SoundOutputChanged() {
  soundEffects_.reset();
  if (TSoundOutput* output = SoundOutput())
    soundEffects_ = std::make_unique<TSoundEffects>(*output);
}

void TfPrincipale::PlayFromPuck(TSoundEffect effect, float strength) {
  if (!soundEffects_) return;
  const TPoint3D at = dmyPalet->GetAbsolutePosition().ToPoint3D();
  const float x = affichage3D->ProjectToView(glm::vec3(at.X, at.Y, at.Z)).X;
  const float width = affichage3D->Width();
  const float pan = width > 0 ? std::clamp(2 * x / width - 1, -1.0f, 1.0f) : 0.0f;
  soundEffects_->Play(effect, pan, std::clamp(strength, 0.0f, 1.0f));
}

void TfPrincipale::PlayCentred(TSoundEffect effect) {
  if (soundEffects_) soundEffects_->Play(effect, 0, 1);
}
