// Which of SDL's video drivers the window is opened with. SDL 2 prefers X11 whenever DISPLAY is
// set, which in a Wayland session means XWayland: a scaled desktop then shows the game blurred
// or tiny. So where a Wayland compositor is offered the game asks for Wayland first and falls
// back to X11. The player's SDL_VIDEODRIVER always wins.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/video_failure.h"

namespace app {

struct VideoPlan {
  // Tried in order until a window with its GL context opens; empty: SDL's own choice (which
  // reads SDL_VIDEODRIVER).
  std::vector<std::string> drivers;
  // A Wayland window would have no title bar: X11 is tried first where it is there.
  bool titleBarMissing = false;

  // The sentence for stderr once a window opened on `driver` (empty when all is well): a missing
  // title bar is said either way, as the player cannot tell why the game is not on Wayland.
  std::string NoticeFor(const std::string& driver) const;
};

// `titleBarMissing` answers whether a window on the Wayland compositor would have no title bar
// (the compositor draws none and no plugin is there to draw one); it is asked only when Wayland
// is on offer.
VideoPlan PlanVideo(const VideoRequest& environment, const std::function<bool()>& titleBarMissing);

}  // namespace app
