// The one sentence for a video start-up that failed: a display that cannot be opened, a video
// driver (SDL_VIDEODRIVER) that does not exist or could not start, or no OpenGL. Pure text, no SDL:
// the window gathers the facts and the tests give them directly.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// What the environment asked for when the video could not start ("" for an unset variable).
struct VideoRequest {
  std::string drivers;         // SDL_VIDEODRIVER: one name, or several separated by commas
  std::string display;         // DISPLAY
  std::string waylandDisplay;  // WAYLAND_DISPLAY
  // The Wayland display did not answer the game's own query as a compositor and was passed over.
  bool waylandSilent = false;
};

// The drivers SDL_VIDEODRIVER's value lists, in order (empty names left out).
std::vector<std::string_view> DriverNames(std::string_view drivers);

// The Wayland display libwayland connects to: WAYLAND_DISPLAY, wayland-0 when it is unset.
std::string WaylandDisplayName(const VideoRequest& request);

// Whether `drivers` (SDL_VIDEODRIVER's value) names `driver`, compared as SDL compares them
// (case aside).
bool DriverRequested(std::string_view drivers, std::string_view driver);

// The sentence for a failed start, given the drivers this SDL has (`available`). Only when the
// drivers asked for could have opened a display does it blame the display.
std::string VideoFailure(const VideoRequest& request, std::span<const std::string> available);

// The sentence for no OpenGL 3.3 on the video driver that started (`driver`, SDL's name). SDL's
// dummy driver draws nothing at all: installing a GL driver would not help, choosing another
// video driver would.
std::string NoOpenGlFailure(const VideoRequest& request, std::string_view driver);

// What the process was short of when its video failed to start, found by probing its limits.
struct Shortage {
  enum class Kind { None, Memory, Files, Threads };
  Kind kind = Kind::None;
  long fileLimit = -1;  // how many descriptors the process may hold (RLIMIT_NOFILE), -1 unknown
};

// The sentence for a start that failed for want of memory, descriptors or threads: named as the
// cause, with the limit to raise; "" when nothing was short (the other sentences then apply).
std::string ShortageFailure(const Shortage& shortage);

}  // namespace app
