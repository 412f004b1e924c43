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

// The compositor is asked only when Wayland is in play: named in the requested drivers, or, with
// none requested, when a Wayland display is set. The other cases return before askWayland is
// called.
VideoPlan PlanVideo(const VideoRequest& environment,
                    const std::function<WaylandOffer()>& askWayland) {
  using Reply = WaylandOffer::Reply;
  VideoPlan plan;
  const bool forced = !environment.drivers.empty();
  if (forced && !DriverRequested(environment.drivers, "wayland")) return plan;
  if (!forced && environment.waylandDisplay.empty()) {
    // Left to itself, SDL would go on from a failed X11 to a wayland-0 nobody named, unasked.
    if (!environment.display.empty()) plan.drivers = {"x11"};
    return plan;
  }
  WaylandOffer offer;
  offer.reply = Reply::kCompositor;  // nobody to ask: SDL finds out
  // An empty std::function throws when called, so without one the preset reply stands.
  if (askWayland) offer = askWayland();
  if (offer.reply != Reply::kCompositor) {
    // Wayland is struck off; what the player asked for besides, or X11, is still tried.
    plan.waylandSilent = offer.reply == Reply::kSilent;
    plan.waylandDisplay = WaylandDisplayName(environment);
    if (forced) {
      // A request for wayland and x11 keeps just x11; a request for wayland alone leaves the list
      // empty.
      for (std::string_view name : DriverNames(environment.drivers))
        if (!DriverRequested(name, "wayland")) plan.drivers.emplace_back(name);
    } else if (!environment.display.empty()) {
      plan.drivers = {"x11"};
    }
    // Tells this empty list, where each candidate was struck off, from the empty plans returned
    // elsewhere.
    plan.nothingToTry = plan.drivers.empty();
    return plan;
  }
  // The title bar fields stay unset for requested drivers, so NoticeFor says nothing about a title
  // bar then.
  if (forced) return plan;
  const bool x11 = !environment.display.empty();
  plan.titleBarMissing = offer.titleBarMissing;
  plan.pluginFolder = offer.pluginFolder;
  plan.pluginsUnreadable = offer.pluginsUnreadable;
  plan.drivers = {"wayland"};
  // With both displays set, the order is wayland, x11; a missing title bar turns it into x11,
  // wayland, so Wayland remains the fallback.
  if (x11)
    plan.drivers.insert(plan.titleBarMissing ? plan.drivers.begin() : plan.drivers.end(), "x11");
  return plan;
}

std::string VideoPlan::NoticeFor(const std::string& driver) const {
  // Comes before the title bar check because PlanVideo returns a silent plan without filling in
  // titleBarMissing.
  if (waylandSilent && driver == "x11")
    return "The Wayland display " + waylandDisplay +
           " does not answer as a compositor, so the game plays through X11.";
  if (!titleBarMissing) return "";
  if (!pluginsUnreadable.empty()) {
    const std::string unreadable =
        "libdecor's plugin folder " + pluginFolder + " cannot be read (" + pluginsUnreadable + ")";
    if (driver == "wayland") return unreadable + ", so the window has no title bar.";
    if (driver == "x11")
      return unreadable +
             ", so a Wayland window would have no title bar here and the game plays "
             "through X11 instead.";
    return "";
  }
  if (driver == "wayland") return kNoTitleBar;
  if (driver == "x11") return kNoTitleBarOnX11;
  return "";
}

}  // namespace app
