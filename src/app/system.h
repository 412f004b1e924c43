// The app's one seam to the system it runs on: what depends on the operating system or the
// desktop is asked here and nowhere else. Each system implements it in a folder of its own
// (linux/: X11 and Wayland; windows/), chosen by CMakeLists.txt for the system built for; a new
// port (the browser, macOS) starts from template/, which needs nothing but standard C++.
#pragma once

#include <string>
#include <string_view>

#include "app/video_driver.h"
#include "app/video_failure.h"

struct SDL_Window;
union SDL_Event;

namespace app {

// ---------------------------------------------------------------------------------------------
// The process

// Opens the null device on any of the standard streams (descriptors 0, 1 and 2) that is closed.
// Call first thing in main: otherwise the next file or connection opened (the X connection, say)
// becomes "stderr" and an error message written there corrupts it. False when the null device
// cannot be opened.
bool EnsureStandardStreams();

// Whether stdout was closed when the program started, so that EnsureStandardStreams put the null
// device in its place: text written there never arrives (FlushStandardOutput).
bool StandardOutputWasClosed();

// While alive, stderr goes to the null device: the drivers probed while a window and its GL
// context are made print their own complaints, and the game says what failed in one sentence
// of its own instead. Left alone when LIBGL_DEBUG asks for those diagnostics.
class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;  // the real stderr, restored on destruction
};

// Shows a start-up failure, already written to stderr as `sentence` (one sentence, without the
// program's name), where the player will see it too: a message box on Windows, where a GUI
// program's stderr reaches nobody; nothing more on Linux, where stderr is the terminal or the
// session's log. RINKADO_NO_MESSAGE_BOX=1 keeps the box away (tests that must not wait on a click).
void ReportStartupFailure(const std::string& sentence);

// Sets what the libraries under SDL read from the environment (the window's class, the software
// rasteriser's vectors and threads) before the window opens; a value the user set is kept.
void PrepareEnvironment();

// CPU time used so far, in seconds: by the calling thread, and by all the process's threads.
double ThreadCpuSeconds();
double ProcessCpuSeconds();

// What the process is short of now, looked for in that order: memory (a reservation the size of
// the game's drawing fails), descriptors (a handful more will not open), threads (none starts).
Shortage ProbeShortage();

// ---------------------------------------------------------------------------------------------
// The display

// What the environment asks of the video: SDL_VIDEODRIVER and the displays the system names.
VideoRequest AskedForVideo();

// Called as the window starts to open, before SDL: false when there is no display to try at all
// (the window then fails at once with the video failure's sentence); otherwise sets what SDL's
// libraries read from the environment as they start.
bool PrepareVideo();

// The video drivers to try, in order, for `request` (the compositor asked where there is one).
VideoPlan PlanSystemVideo(const VideoRequest& request);

// The desktop's scale for a window on SDL's video driver `driver`, where the game sizes and draws
// its window at that scale itself; 1 where the driver measures windows in points already.
float DesktopScaleFor(std::string_view driver);

// The watch over the window system's errors, from before SDL starts (Begin) until after it quits
// (End): while the window opens an error marks the attempt as failed (TakeDisplayError), once it
// is open errors are ignored, and a connection lost for good ends the game with one sentence.
void BeginDisplayWatch();
bool TakeDisplayError();
// Lets the system's word that `window` was destroyed by another program reach the event queue.
void WatchWindow(SDL_Window* window);
// Whether `event` says the watched window was destroyed by another program.
bool IsWindowDestroyed(const SDL_Event& event);
void EndDisplayWatch();

// True where the window manager will take `window` to fullscreen when SDL asks; false where
// nobody answers that request (a bare X server), so the window covers the screen itself.
bool WindowManagerTakesFullscreen(SDL_Window* window);
// Whether `event` is the system's word that the window manager changed `window`'s state, and
// then (*fullscreen) whether that state holds it in fullscreen now.
bool IsWindowStateChange(const SDL_Event& event, SDL_Window* window, bool* fullscreen);

// Whether the desktop draws SDL's system cursors from a cursor theme (which may lack one), and
// whether that theme holds the cursor `name` (the theme's name for it).
bool CursorsFromTheme();
bool CursorThemeHas(std::string_view name);

// Whether the display `window` was on went away under the game (SDL says that with the same
// SDL_QUIT as a quit the player asked for), and the sentence for it.
bool DisplayLost(SDL_Window* window);
std::string DisplayLostText();

}  // namespace app
