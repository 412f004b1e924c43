// app::Window: the game's one SDL window with an OpenGL 3.3 core context and a depth buffer (no
// multisampling: the renderer smooths edges itself; the swap interval is the caller's choice).
// Opening fails with one sentence that says what is missing rather than running without a
// visible display, and keeps the drivers' own complaints off stderr.
#pragma once

#include <string>

struct SDL_Window;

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
  bool Open(const std::string& title, int width, int height, bool resizable, std::string* error);
  void Close();
  bool IsOpen() const { return window_ != nullptr; }

  // Client area in window units (what the form lays out in) and in pixels (what GL draws).
  int Width() const;
  int Height() const;
  int DrawableWidth() const;
  int DrawableHeight() const;
  // The smallest client area the user can resize the window to, in window units.
  void SetMinimumSize(int width, int height);

  // Minimised or unmapped: nobody can see or reach it.
  bool Hidden() const;
  // Has the keyboard focus, as the last events pumped said.
  bool Focused() const;

  // Desktop fullscreen (the screen's size, no mode change); the client area changes as on any
  // resize. False and *error when the system refuses.
  bool SetFullscreen(bool on, std::string* error = nullptr);
  bool Fullscreen() const;
  // The image the system shows for the window (task bar, switcher); RGBA8, rows top first.
  void SetIcon(const core::TBitmap& icon);

  void Swap();
  SDL_Window* Handle() const { return window_; }

 private:
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;  // SDL_GLContext
  bool sdlStarted_ = false;
};

}  // namespace app
