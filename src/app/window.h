// app::Window: the game's one SDL window with an OpenGL 3.3 core context and a depth buffer (no
// multisampling: the renderer smooths edges itself; the swap interval is the caller's choice).
// Opening fails with one sentence that says what is missing rather than running without a
// visible display, and keeps the drivers' own complaints off stderr.
#pragma once

#include <string>

#include "app/point_scale.h"

struct SDL_Window;
union SDL_Event;

namespace core {
struct TBitmap;
}

namespace app {

class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Initialises SDL's video, creates the window (w x h window units, placed by the system) and
  // makes its GL context current. False and *error on failure, with everything undone.
  // Where a Wayland compositor is offered it is tried first, then X11 (video_driver.h); a
  // window that opens without a title bar is said in one sentence on stderr.
  bool Open(const std::string& title, int width, int height, bool resizable, std::string* error);
  void Close();
  bool IsOpen() const { return window_ != nullptr; }

  // Client area in window units (points: what the form lays out in) and in pixels (what GL
  // draws). A desktop scale that is not whole makes the points fractional.
  float Width() const;
  float Height() const;
  int DrawableWidth() const;
  int DrawableHeight() const;
  // Pixels per window unit where the game scales the window itself (X11 on a HiDPI desktop);
  // input in the window system's pixels goes through it.
  const PointScale& Scale() const { return scale_; }
  // The smallest client area the user can resize the window to, in window units.
  void SetMinimumSize(int width, int height);

  // Minimised or unmapped: nobody can see or reach it.
  bool Hidden() const;
  // Has the keyboard focus, as the last events pumped said.
  bool Focused() const;

  // Desktop fullscreen (the screen's size, no mode change); the client area changes as on any
  // resize. Where no window manager takes the window to fullscreen (a bare X server), the window
  // covers the screen itself and goes back to where it was. False and *error when the system
  // refuses.
  bool SetFullscreen(bool on, std::string* error = nullptr);
  bool Fullscreen() const;
  // Follows the window manager's own changes to the window's state: a fullscreen it left by
  // itself is left for SDL too, so that the game's mode is the window's and F11 asks for it
  // again.
  void FollowSystemEvent(const SDL_Event& event);
  // The image the system shows for the window (task bar, switcher); RGBA8, rows top first.
  void SetIcon(const core::TBitmap& icon);

  // Where SDL draws the title bar itself (libdecor, on Wayland), has it drawn anew. Its first
  // drawing can come out at the wrong buffer scale (half the bar, no buttons) and stays so until
  // the window's state changes; drawn once the window has settled, it is whole.
  void RedrawTitleBar();

  void Swap();
  SDL_Window* Handle() const { return window_; }

 private:
  // One attempt on one driver (null: SDL's own choice); on failure everything is undone and the
  // reason is left in one of the two.
  bool OpenOn(const char* driver, const std::string& title, int width, int height, bool resizable,
              std::string& displayError, std::string& glError);

  // Fullscreen without a window manager: the window moved and sized to cover its display.
  bool SetOwnFullscreen(bool on, std::string* error);

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;  // SDL_GLContext
  bool sdlStarted_ = false;
  PointScale scale_;
  bool ownFullscreen_ = false;
  // The window manager has shown the window in fullscreen since it was last asked for: only a
  // state without it after that is the window manager leaving, not its answer still to come.
  bool managerFullscreenSeen_ = false;
  // Where the window was before it covered the screen itself, in pixels.
  int windowedX_ = 0, windowedY_ = 0, windowedWidth_ = 0, windowedHeight_ = 0;
};

}  // namespace app
