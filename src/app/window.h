// app::Window: the game's one SDL window with an OpenGL 3.3 core context (depth buffer,
// multisampling when available, vsync when available). Opening fails with one sentence that
// says what is missing rather than running without a visible display.
#pragma once

#include <string>

struct SDL_Window;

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
  int Samples() const { return samples_; }

  // Minimised or unmapped: nobody can see or reach it.
  bool Hidden() const;

  void Swap();
  SDL_Window* Handle() const { return window_; }

 private:
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;  // SDL_GLContext
  bool sdlStarted_ = false;
  int samples_ = 0;
};

}  // namespace app
