// Where the game's objects are, for the headless and the drawing tests alike: the computer's
// paddle, which has no field of its own, and where a board point is seen in the view.
#pragma once

#include "game/principale.h"

namespace testing_support {

// The computer's paddle is the parent of CPUAI.
inline platform::TControl3D* CpuPaddle(const TfPrincipale& form) {
  return static_cast<platform::TControl3D*>(form.CPUAI->Parent());
}

// The view fills the window, so these are window coordinates too.
inline platform::TPointF OnScreen(const TfPrincipale& form, platform::TPoint3D boardPoint) {
  const platform::TPoint3D scene = form.dmyPrincipal->LocalToAbsolute3D(boardPoint);
  return form.affichage3D->ProjectToView(glm::vec3(scene.X, scene.Y, scene.Z));
}

}  // namespace testing_support
