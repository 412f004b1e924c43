// app::Application: the window, the drawing back end and the event loop that drives a form.
// The loop delivers input between clock steps and paints; when to step, paint or wait is
// LoopPolicy's decision (loop_policy.h), so this class is the glue to SDL and the renderer.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/fullscreen_request.h"
#include "app/loop_policy.h"
#include "app/sdl_gamepad.h"
#include "app/sdl_input.h"
#include "app/sdl_sound.h"
#include "app/window.h"
#include "platform/form.h"
#include "platform/material.h"

struct SDL_Cursor;
union SDL_Event;

namespace render {
class GlRenderer;
}

namespace app {

// What the loop measured, for the measuring tools (times in seconds, steady clock).
struct LoopStats {
  std::vector<double> stepTimes;   // wall time at which each clock step ran
  std::vector<double> paintTimes;  // wall time at which each paint started
  std::vector<double> paintCpu;    // CPU time of each paint (drawing + swap)
  double firstPresent = 0;         // wall time of the first presented frame
};

struct LoopOptions {
  double runSeconds = 0;  // stop after this long; 0 runs until the window is closed
  double paintRate = 0;   // paints per second at most; 0 follows the display (60 if unknown)
  // Called before every clock step with the seconds since the loop began (scripted input).
  std::function<void(double elapsed)> beforeStep;
  // Whether the form may paint at the background rate while the window has no keyboard focus
  // (LoopPolicy); asked on every turn of the loop. Unset: never, the full rate always.
  std::function<bool()> backgroundAllowed;
  LoopStats* stats = nullptr;
};

class Application {
 public:
  Application();
  ~Application();

  // Opens the window and the drawing back end and checks the UI font. False and *error (one
  // sentence naming what is missing) on failure.
  bool Open(const std::string& title, int width, int height, std::string* error);
  // Loads an image shipped with the game (see FindAsset for where it is looked for). Needs no
  // window, so a missing file is reported before one flashes up. The image is for drawing only:
  // once this application's renderer holds an upload of it, its pixels are let go (its size and
  // stamp stay, and the upload is drawn for the renderer's life).
  std::shared_ptr<const core::TBitmap> LoadImage(const std::string& name, std::string* error);

  // Runs the loop until the window closes (or options.runSeconds); returns the exit code. The
  // sound device starts opening once the first frame is presented, and the form gets it as an
  // output when it has opened; the loop never waits for it.
  int Run(platform::TForm& form, const LoopOptions& options = {});

  Window& GetWindow() { return window_; }
  // Sound on or off; M in the window toggles it too. Works before Open.
  void SetMuted(bool muted) { sound_.SetMuted(muted); }
  bool Muted() const { return sound_.Muted(); }
  render::GlRenderer& Renderer() { return *renderer_; }
  // Paints the form once now (tools and tests); returns when its drawing ended, before the
  // present.
  double PaintNow(platform::TForm& form);

 private:
  void HandleEvent(const SDL_Event* event, platform::TForm& form, bool& quit);
  void ReleaseUploadedImages();
  void UpdateCursor(platform::TForm& form);
  // Hides or shows the loop's work as the window is minimised, unmapped or shown again.
  void FollowVisibility(int windowEvent, LoopPolicy& policy, platform::AnimationClock& clock);
  // Sleeps until `wake` (or `deadline`, if sooner), returning early when an event comes;
  // `precise` finishes the wait to the sub-millisecond rather than at the next millisecond.
  void WaitUntil(double wake, double deadline, bool precise);

  // Hands the fullscreen mode F11 and Escape ask for to the window, at the window manager's pace.
  void ApplyFullscreen();

  Window window_;
  FullscreenRequest fullscreenRequest_;
  std::unique_ptr<render::GlRenderer> renderer_;
  // Loaded images whose pixels are still held, until the renderer has uploaded them.
  std::vector<std::shared_ptr<core::TBitmap>> imagesToRelease_;
  SdlInput input_;
  SdlGamepads gamepads_;
  SdlSound sound_;
  SDL_Cursor* handCursor_ = nullptr;
  SDL_Cursor* arrowCursor_ = nullptr;
  int shownCursor_ = -1;
  bool presentBlocks_ = false;
  int exitCode_ = 0;  // what Run returned, for an exit that cannot wait for the sound device
};

}  // namespace app
