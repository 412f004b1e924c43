// Which of SDL's video drivers the window is opened with. SDL 2 prefers X11 whenever DISPLAY is
// set, which in a Wayland session means XWayland: a scaled desktop then shows the game blurred
// or tiny. So where a Wayland compositor is offered the game asks for Wayland first and falls
// back to X11. SDL is never let near a compositor that did not answer the game's own query (its
// start-up crashes or waits for ever on one). The player's SDL_VIDEODRIVER wins otherwise.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/video_failure.h"

namespace app {

// What the game's own query learned of the compositor WAYLAND_DISPLAY names.
struct WaylandOffer {
  enum class Reply {
    kNobody,      // nothing listens there
    kSilent,      // something does, but it gave no compositor's answer in time
    kCompositor,  // a compositor answered
  };
  Reply reply = Reply::kNobody;
  // A window there would have no title bar (the compositor draws none and no plugin is there).
  bool titleBarMissing = false;
  // Set when libdecor's plugin folder is there but cannot be read: the folder and why.
  std::string pluginFolder;
  std::string pluginsUnreadable;
};

struct VideoPlan {
  // Tried in order until a window with its GL context opens; empty: SDL's own choice (which
  // reads SDL_VIDEODRIVER).
  std::vector<std::string> drivers;
  // No driver is left to try: the window fails with the video failure's sentence at once.
  bool nothingToTry = false;
  // The Wayland display named is not an answering compositor, and it was passed over.
  bool waylandSilent = false;
  std::string waylandDisplay;  // its name, as libwayland reads WAYLAND_DISPLAY
  // A Wayland window would have no title bar: X11 is tried first where it is there.
  bool titleBarMissing = false;
  std::string pluginFolder, pluginsUnreadable;  // from the offer

  // The sentence for stderr once a window opened on `driver` (empty when all is well): a missing
  // title bar or a silent compositor is said either way, as the player cannot tell why the game
  // is not on Wayland.
  std::string NoticeFor(const std::string& driver) const;
};

// `askWayland` queries the compositor (and, where it matters, libdecor's plugins); it is asked
// only when Wayland is on offer: WAYLAND_DISPLAY set, or SDL_VIDEODRIVER naming wayland.
VideoPlan PlanVideo(const VideoRequest& environment,
                    const std::function<WaylandOffer()>& askWayland);

}  // namespace app
