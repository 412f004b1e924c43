// The order of the video drivers to try.
#include "app/video_driver.h"

namespace app {

namespace {

constexpr const char* kNoTitleBarOnX11 =
    "Without libdecor's plugin (libdecor-0-plugin-1-cairo) a Wayland window would have no title "
    "bar here, so the game plays through X11 instead.";
constexpr const char* kNoTitleBar =
    "Without libdecor's plugin (libdecor-0-plugin-1-cairo) the window has no title bar: install "
    "it to move and close the window with the mouse.";

}  // namespace

VideoPlan PlanVideo(const VideoRequest& environment, const std::function<bool()>& titleBarMissing) {
  VideoPlan plan;
  if (!environment.drivers.empty() || environment.waylandDisplay.empty()) return plan;
  const bool x11 = !environment.display.empty();
  plan.titleBarMissing = titleBarMissing && titleBarMissing();
  plan.drivers = {"wayland"};
  if (x11)
    plan.drivers.insert(plan.titleBarMissing ? plan.drivers.begin() : plan.drivers.end(), "x11");
  return plan;
}

std::string VideoPlan::NoticeFor(const std::string& driver) const {
  if (!titleBarMissing) return "";
  if (driver == "wayland") return kNoTitleBar;
  if (driver == "x11") return kNoTitleBarOnX11;
  return "";
}

}  // namespace app
