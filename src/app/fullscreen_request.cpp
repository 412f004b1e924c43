// When the recorded fullscreen mode is handed to the window.
#include "app/fullscreen_request.h"

namespace app {

bool FullscreenRequest::Due(double now, bool current, bool* on) {
  if (!pending_ || now < lastApplied_ + kSettleSeconds) return false;
  pending_ = false;
  // Pressed back to where the window is: nothing to ask.
  if (wanted_ == current) return false;
  *on = wanted_;
  return true;
}

}  // namespace app
