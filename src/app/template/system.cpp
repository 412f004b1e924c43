// The seam for a system the game has not been ported to yet, in standard C++ alone: where a new
// port (the browser, macOS) starts. Copy this folder to src/<layer>/<system>/, name the system in
// CMakeLists.txt ("The system"), and answer each function in the system's own terms. As it is,
// every answer is the one that asks nothing of the system: SDL chooses the video driver, the
// window is never scaled by the game, no error watch, no cursor theme.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "app/system.h"

namespace app {

// ---------------------------------------------------------------------------------------------
// The process

// Standard C++ cannot tell a closed stream from an open one: a port checks its own descriptors.
bool EnsureStandardStreams() { return true; }

bool StandardOutputWasClosed() { return false; }

// Muting stderr needs the system's descriptors: here the drivers' lines stay.
QuietStderr::QuietStderr() {}
QuietStderr::~QuietStderr() {}

// stderr is where a failure is read: nothing more to show.
void ReportStartupFailure(const std::string&) {}

void PrepareEnvironment() {}

// std::clock counts the process's CPU time; a port with per-thread clocks uses them.
double ThreadCpuSeconds() { return ProcessCpuSeconds(); }
double ProcessCpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

Shortage ProbeShortage() { return {}; }

// ---------------------------------------------------------------------------------------------
// The display

VideoRequest AskedForVideo() {
  const char* drivers = std::getenv("SDL_VIDEODRIVER");
  VideoRequest request;
  request.drivers = drivers ? drivers : "";
  return request;
}

bool PrepareVideo() { return true; }

VideoPlan PlanSystemVideo(const VideoRequest&) { return {}; }

float DesktopScaleFor(std::string_view) { return 1.0f; }

void BeginDisplayWatch() {}
bool TakeDisplayError() { return false; }
void WatchWindow(SDL_Window*) {}
bool IsWindowDestroyed(const SDL_Event&) { return false; }
void EndDisplayWatch() {}

bool WindowManagerTakesFullscreen(SDL_Window*) { return true; }
bool IsWindowStateChange(const SDL_Event&, SDL_Window*, bool*) { return false; }

bool CursorsFromTheme() { return false; }
bool CursorThemeHas(std::string_view) { return true; }

bool DisplayLost(SDL_Window*) { return false; }
std::string DisplayLostText() { return "The display went away."; }

}  // namespace app
