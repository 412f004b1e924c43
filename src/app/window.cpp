// The SDL window and its OpenGL 3.3 core context.
#include "app/window.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/desktop_scale.h"
#include "app/standard_streams.h"
#include "app/system.h"
#include "app/video_driver.h"
#include "app/video_failure.h"
#include "platform/material.h"
#include "render/gl_info.h"

namespace app {

namespace {

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The sentence for SDL's video not starting, from what the environment asked for and whether
// the Wayland display was passed over for not answering.
std::string VideoFailureText(bool waylandSilent = false) {
  std::vector<std::string> drivers;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) drivers.emplace_back(SDL_GetVideoDriver(i));
  VideoRequest request = AskedForVideo();
  request.waylandSilent = waylandSilent;
  return VideoFailure(request, drivers);
}

void SetContextAttributes() {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  // No multisampled window: the renderer smooths edges in a target of its own where the GPU
  // does it cheaply, and a software rasteriser is spared the cost.
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
}

}  // namespace

Window::~Window() { Close(); }

bool Window::Open(const std::string& title, int width, int height, bool resizable,
                  std::string* error) {
  Close();
  if (!PrepareVideo()) {
    SetError(error, VideoFailureText());
    return false;
  }
  std::string notice;
  {
    // The drivers tried on the way (a display that does not answer, a GL driver that does not
    // load) print their own lines; the sentence set below says what failed.
    QuietStderr quiet;
    const VideoPlan plan = PlanSystemVideo(AskedForVideo());
    if (plan.nothingToTry) {
      SetError(error, VideoFailureText(plan.waylandSilent));
      return false;
    }
    // Each driver in turn, quietly; when none opens, a missing GL says more than a display
    // that was only a fallback.
    std::string displayError, glError;
    bool opened = false;
    if (plan.drivers.empty()) {
      opened = OpenOn(nullptr, title, width, height, resizable, displayError, glError);
    } else {
      for (const std::string& driver : plan.drivers) {
        opened = OpenOn(driver.c_str(), title, width, height, resizable, displayError, glError);
        if (opened) break;
      }
    }
    if (!opened) {
      if (glError.empty() && plan.waylandSilent) displayError = VideoFailureText(true);
      // Short of memory, descriptors or threads, the drivers fail as if there were no display
      // or no GL: the shortage is the cause to name.
      const std::string shortage = ShortageFailure(ProbeShortage());
      SetError(error, !shortage.empty() ? shortage : glError.empty() ? displayError : glError);
      return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    notice = plan.NoticeFor(driver ? driver : "");
  }
  // The notice may name folders and displays from the environment: shown escaped.
  if (!notice.empty()) std::fprintf(stderr, "rinkado: %s\n", VisibleText(notice).c_str());
  return true;
}

bool Window::OpenOn(const char* driver, const std::string& title, int width, int height,
                    bool resizable, std::string& displayError, std::string& glError) {
  // Unset, SDL reads SDL_VIDEODRIVER itself; a driver of the plan overrides it, which may name
  // a compositor the plan passed over.
  if (driver)
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_OVERRIDE);
  else
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  BeginDisplayWatch();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    EndDisplayWatch();
    displayError = VideoFailureText();
    return false;
  }
  sdlStarted_ = true;

  // With no display SDL quietly picks its invisible offscreen driver; a player would see
  // nothing at all, so only accept it when it was asked for by name (the drawing tests do).
  const char* current = SDL_GetCurrentVideoDriver();
  if (current && (std::strcmp(current, "offscreen") == 0 || std::strcmp(current, "dummy") == 0) &&
      !DriverRequested(Variable("SDL_VIDEODRIVER"), current)) {
    displayError = VideoFailureText();
    Close();
    return false;
  }

  // Where the game scales the window itself, at the desktop's scale.
  scale_ = PointScale(DesktopScaleFor(current ? current : ""));
  // Never larger than the work area of the screen it opens on (the first, for a window placed by
  // the system): a window half off the screen cannot be played.
  SDL_Rect usable{};
  if (scale_.PixelsPerPoint() > 1 && SDL_GetDisplayUsableBounds(0, &usable) == 0)
    scale_ = PointScale(ScaleThatFits(scale_.PixelsPerPoint(), static_cast<float>(width),
                                      static_cast<float>(height), usable.w, usable.h));

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (resizable) flags |= SDL_WINDOW_RESIZABLE;
  SetContextAttributes();
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                             scale_.ToPixels(static_cast<float>(width)),
                             scale_.ToPixels(static_cast<float>(height)), flags);
  WatchWindow(window_);
  if (window_) context_ = SDL_GL_CreateContext(window_);
  // A window system error on the way (an X server refusing a GLX context) also means no usable
  // GL.
  const bool xError = TakeDisplayError();
  if (!context_ || xError ||
      SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)) != 0 ||
      render::CurrentGlVersion() < 33) {
    glError = NoOpenGlFailure(AskedForVideo(), current ? current : "");
    Close();
    return false;
  }
  return true;
}

void Window::Close() {
  if (context_) {
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    context_ = nullptr;
  }
  if (window_) {
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  if (sdlStarted_) {
    SDL_Quit();
    sdlStarted_ = false;
  }
  EndDisplayWatch();
  scale_ = PointScale();
  ownFullscreen_ = false;
  managerFullscreenSeen_ = false;
}

bool Window::Hidden() const {
  return window_ && (SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0;
}

bool Window::Focused() const {
  return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

float Window::Width() const {
  int w = 0, h = 0;
  if (window_) SDL_GetWindowSize(window_, &w, &h);
  return scale_.ToPoints(static_cast<float>(w));
}

float Window::Height() const {
  int w = 0, h = 0;
  if (window_) SDL_GetWindowSize(window_, &w, &h);
  return scale_.ToPoints(static_cast<float>(h));
}

int Window::DrawableWidth() const {
  int w = 0, h = 0;
  if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}

int Window::DrawableHeight() const {
  int w = 0, h = 0;
  if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

void Window::SetMinimumSize(int width, int height) {
  if (window_)
    SDL_SetWindowMinimumSize(window_, scale_.ToPixelsAtLeast(static_cast<float>(width)),
                             scale_.ToPixelsAtLeast(static_cast<float>(height)));
}

bool Window::SetFullscreen(bool on, std::string* error) {
  if (!window_) return false;
  // SDL would report the screen's size for a window that never gets it.
  if (ownFullscreen_ || (on && !Fullscreen() && !WindowManagerTakesFullscreen(window_)))
    return SetOwnFullscreen(on, error);
  managerFullscreenSeen_ = false;
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    SetError(error, std::string("The window could not ") + (on ? "enter" : "leave") +
                        " fullscreen: " + SDL_GetError() + ".");
    return false;
  }
  return true;
}

bool Window::SetOwnFullscreen(bool on, std::string* error) {
  if (on == ownFullscreen_) return true;
  if (on) {
    SDL_Rect bounds{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) {
      SetError(error,
               std::string("The window could not enter fullscreen: ") + SDL_GetError() + ".");
      return false;
    }
    SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
    SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
    // With nobody to redirect them, the server grants both at once; the size reaches the form
    // through the resize events of the real change.
    SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    SDL_SetWindowSize(window_, bounds.w, bounds.h);
    SDL_RaiseWindow(window_);
  } else {
    SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
    SDL_SetWindowPosition(window_, windowedX_, windowedY_);
  }
  ownFullscreen_ = on;
  return true;
}

bool Window::Fullscreen() const {
  return window_ &&
         (ownFullscreen_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0);
}

void Window::FollowSystemEvent(const SDL_Event& event) {
  bool fullscreen = false;
  if (!window_ || ownFullscreen_ || !IsWindowStateChange(event, window_, &fullscreen)) return;
  if (fullscreen) {
    managerFullscreenSeen_ = true;
  } else if (managerFullscreenSeen_ &&
             (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    managerFullscreenSeen_ = false;
    SDL_SetWindowFullscreen(window_, 0);
  }
}

void Window::SetIcon(const core::TBitmap& icon) {
  if (!window_ || icon.IsEmpty()) return;
  // SDL copies the pixels; the surface only borrows the bitmap's for the call.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(icon.rgba.data()), icon.width,
                                         icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return;
  SDL_SetWindowIcon(window_, surface);
  SDL_FreeSurface(surface);
}

void Window::RedrawTitleBar() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!window_ || !driver || std::strcmp(driver, "wayland") != 0) return;
  // libdecor draws the bar again only when something on it changes: another title, then ours.
  const std::string title = SDL_GetWindowTitle(window_);
  SDL_SetWindowTitle(window_, (title + " ").c_str());
  SDL_SetWindowTitle(window_, title.c_str());
}

void Window::Swap() {
  if (window_) SDL_GL_SwapWindow(window_);
}

}  // namespace app
