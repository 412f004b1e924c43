// Telling a missing or wrong display apart from a video driver that was named but never started.
#include "app/video_failure.h"

#include <algorithm>
#include <vector>

namespace app {

namespace {

constexpr const char* kNoGl33 =
    "OpenGL 3.3 is not available: install Mesa (libgl1-mesa-dri) or a newer graphics driver.";

constexpr const char* kNoDisplay =
    "No display found: run the game from a desktop session (or set DISPLAY).";

// Folds only A to Z, so the result doesn't depend on the locale; bytes outside that range must
// match exactly.
bool SameName(std::string_view a, std::string_view b) {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  // The sizes must be compared first: std::equal is given no end for b and would read past it if b
  // were shorter.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [&lower](char x, char y) { return lower(x) == lower(y); });
}

// The display that is named but cannot be used is said by name, so that a wrong DISPLAY is easy
// to tell from a missing desktop.
std::string DisplayFailure(const std::string& display, const std::string& waylandDisplay,
                           bool waylandSilent) {
  constexpr const char* kAdvice =
      ": run the game from a desktop session or set DISPLAY to a running one.";
  // An empty Wayland name falls through to the general wording even when the flag is set, so the
  // sentence never has a gap where the name belongs.
  if (waylandSilent && !waylandDisplay.empty()) {
    // What was tried, each by name: the compositor that gave no answer, the X display after it.
    const std::string silent =
        "Wayland display " + waylandDisplay + " does not answer as a compositor";
    if (display.empty()) return "The " + silent + kAdvice;
    return "The display " + display + " could not be opened and the " + silent + kAdvice;
  }
  std::string names;
  // Empty names are skipped and "or" goes only between two: ":0" and "wayland-0" give "The display
  // :0 or wayland-0 could not be opened", ":0" alone gives no "or".
  for (const std::string* value : {&display, &waylandDisplay}) {
    if (value->empty()) continue;
    if (!names.empty()) names += " or ";
    names += *value;
  }
  if (names.empty()) return kNoDisplay;
  return "The display " + names + " could not be opened" + kAdvice;
}

}  // namespace

// Cuts the list at each comma, so ",x11,,wayland" gives x11 and wayland. The views point into the
// caller's characters, which must outlive the result.
std::vector<std::string_view> DriverNames(std::string_view drivers) {
  std::vector<std::string_view> names;
  while (!drivers.empty()) {
    const std::size_t comma = drivers.find(',');
    const std::string_view name = drivers.substr(0, comma);
    if (!name.empty()) names.push_back(name);
    // The last name has no comma after it. Without this break, npos + 1 would wrap to 0, nothing
    // would be removed and the loop would never end.
    if (comma == std::string_view::npos) break;
    drivers.remove_prefix(comma + 1);
  }
  return names;
}

std::string WaylandDisplayName(const VideoRequest& request) {
  return request.waylandDisplay.empty() ? "wayland-0" : request.waylandDisplay;
}

bool DriverRequested(std::string_view drivers, std::string_view driver) {
  const std::vector<std::string_view> names = DriverNames(drivers);
  return std::any_of(names.begin(), names.end(),
                     [driver](std::string_view name) { return SameName(name, driver); });
}

// Narrows the cause step by step: no driver named blames the display, none of the names available
// blames the variable, only X11 left blames DISPLAY, and anything else blames the driver's start.
std::string VideoFailure(const VideoRequest& request, std::span<const std::string> available) {
  const std::vector<std::string_view> names = DriverNames(request.drivers);
  if (names.empty())
    return DisplayFailure(request.display, request.waylandDisplay, request.waylandSilent);

  // Names this SDL lacks are dropped before the cause is chosen: "bogus,x11" leaves only x11 where
  // that is available, so the display is blamed and not the misspelt name.
  std::vector<std::string_view> known;
  for (std::string_view name : names) {
    if (std::any_of(available.begin(), available.end(),
                    [name](const std::string& a) { return SameName(name, a); }))
      known.push_back(name);
  }
  // Quotes the variable's whole value as the player wrote it, unavailable names included.
  const std::string asked = "'" + request.drivers + "'";
  if (known.empty()) {
    std::string list;
    for (const std::string& a : available) list += (list.empty() ? "" : ", ") + a;
    return "SDL_VIDEODRIVER names the video driver " + asked +
           ", which does not exist here: unset SDL_VIDEODRIVER or set it to one of " + list + ".";
  }
  // X11 starts exactly when its display opens: its failure is the display's.
  if (std::all_of(known.begin(), known.end(),
                  [](std::string_view n) { return SameName(n, "x11"); }))
    return DisplayFailure(request.display, "", false);
  // Reached only when at least one available driver other than x11 was named.
  std::string text = "The video driver " + asked + " named by SDL_VIDEODRIVER could not start";
  if (request.waylandSilent && DriverRequested(request.drivers, "wayland"))
    text += ", as the Wayland display " + WaylandDisplayName(request) +
            " does not answer as a compositor";
  text += ": ";
  if (!request.display.empty())
    return text + "unset SDL_VIDEODRIVER to play on the display " + request.display + ".";
  return text + "unset SDL_VIDEODRIVER, or run the game from a desktop session.";
}

std::string NoOpenGlFailure(const VideoRequest& request, std::string_view driver) {
  // An empty driver name, which the window passes when SDL reports none, also gets the advice to
  // install OpenGL.
  if (!SameName(driver, "dummy")) return kNoGl33;
  std::string text = "The video driver '" + std::string(driver) +
                     "' named by SDL_VIDEODRIVER draws no OpenGL: unset SDL_VIDEODRIVER";
  if (!request.display.empty()) return text + " to play on the display " + request.display + ".";
  return text + ", or run the game from a desktop session.";
}

std::string ShortageFailure(const Shortage& shortage) {
  switch (shortage.kind) {
    // Leaves the switch for the empty string at the end, which the window takes as a sign to use
    // its OpenGL or display sentence instead.
    case Shortage::Kind::None:
      break;
    case Shortage::Kind::Memory:
      return "There is not enough memory to open the game's window: the system is out of memory "
             "or the process's limit (ulimit -v) is too low.";
    case Shortage::Kind::Files: {
      // A negative limit is unknown and must not be printed; a limit of 1024 reads "the process
      // may have 1024 open at once".
      if (shortage.fileLimit < 0)
        return "Too many open files to open the game's window: raise the limit on open files "
               "(ulimit -n).";
      return "Too many open files to open the game's window: the process may have " +
             std::to_string(shortage.fileLimit) + " open at once; raise that limit (ulimit -n).";
    }
    case Shortage::Kind::Threads:
      return "The system lets the game start no thread: raise the limit on processes (ulimit -u).";
  }
  return "";
}

}  // namespace app
