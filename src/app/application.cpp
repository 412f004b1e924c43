// The event loop: input between clock steps and paced paints, as LoopPolicy decides.
#include "app/application.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "app/assets.h"
#include "app/standard_streams.h"
#include "app/system.h"
#include "app/window_keys.h"
#include "platform/animation.h"
#include "platform/png_image.h"
#include "render/gl_renderer.h"
#include "text/font.h"

namespace app {

namespace {

// How long after the first frame the title bar is drawn anew (Window::RedrawTitleBar).
constexpr double kTitleBarSettleSeconds = 1.0;

double WallSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Events after which the driver may hand the window new buffers of another size.
bool WindowBuffersMayChange(int windowEvent) {
  switch (windowEvent) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      return true;
    default:
      return false;
  }
}

// A system cursor, or null where the desktop cannot draw it: one drawn from a cursor theme
// that lacks it (`name` is the theme's name for it) would crash SDL.
SDL_Cursor* SystemCursor(SDL_SystemCursor id, std::string_view name) {
  if (CursorsFromTheme() && !CursorThemeHas(name)) return nullptr;
  return SDL_CreateSystemCursor(id);
}

}  // namespace

Application::Application() = default;

Application::~Application() {
  if (handCursor_) SDL_FreeCursor(handCursor_);
  if (arrowCursor_) SDL_FreeCursor(arrowCursor_);
  sound_.Close();
  gamepads_.Close();
  renderer_.reset();  // GL objects go before their context
  window_.Close();
  // A sound device left stuck in its thread can hold the process's exit for good as well (the
  // disk driver's stdio stream, flushed at exit into a pipe nobody empties): with the window
  // gone, the game's own streams are flushed and the process ends here with Run's code.
  if (SdlSound::DeviceLeftBehind()) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(exitCode_);
  }
}

bool Application::Open(const std::string& title, int width, int height, std::string* error) {
  // The font first: it needs no display, and its absence is the clearer message.
  std::string fontError;
  if (!text::DefaultFont(&fontError)) {
    if (error) *error = fontError;
    return false;
  }
  PrepareEnvironment();
  if (!window_.Open(title, width, height, true, error)) return false;
  input_.SetScale(window_.Scale());
  renderer_ = std::make_unique<render::GlRenderer>();
  if (!renderer_->Init(error)) {
    renderer_.reset();
    window_.Close();
    return false;
  }
  // A GPU presents at the display's refresh, so that no frame tears (adaptive where the driver
  // has it: a late frame goes at once rather than a whole refresh later); the loop then aims its
  // paints at the refresh. A software rasteriser has nothing to wait for: the loop paces it.
  presentBlocks_ =
      !renderer_->Software() && (SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0);
  if (!presentBlocks_) SDL_GL_SetSwapInterval(0);
  // The system's picture of the window; without the file the window simply has none.
  const std::string iconPath = FindWindowIcon(RINKADO_APP_ID);
  core::TBitmap icon;
  if (!iconPath.empty() && platform::LoadPngFile(iconPath, icon, nullptr)) window_.SetIcon(icon);
  handCursor_ = SystemCursor(SDL_SYSTEM_CURSOR_HAND, "hand2");
  arrowCursor_ = SystemCursor(SDL_SYSTEM_CURSOR_ARROW, "left_ptr");
  // SDL's own cursor, shown as the pointer enters, is the theme's arrow: without one, none.
  if (!arrowCursor_ && CursorsFromTheme()) SDL_ShowCursor(SDL_DISABLE);
  return true;
}

std::shared_ptr<const core::TBitmap> Application::LoadImage(const std::string& name,
                                                            std::string* error) {
  std::string searched;
  const std::string path = FindAsset(name, &searched);
  if (path.empty()) {
    if (error)
      *error =
          "The image " + name + " was not found in " + searched + ": reinstall the game's assets.";
    return nullptr;
  }
  auto bitmap = std::make_shared<core::TBitmap>();
  std::string loadError;
  if (!platform::LoadPngFile(path, *bitmap, &loadError)) {
    if (error) *error = loadError;
    return nullptr;
  }
  imagesToRelease_.push_back(bitmap);
  return bitmap;
}

double Application::PaintNow(platform::TForm& form) {
  renderer_->BeginFrame(window_.DrawableWidth(), window_.DrawableHeight(), window_.Width(),
                        window_.Height());
  form.Paint(*renderer_, *renderer_);
  renderer_->EndFrame();
  const double drawn = WallSeconds();
  window_.Swap();
  if (!imagesToRelease_.empty()) ReleaseUploadedImages();
  return drawn;
}

// The table's image is 1.9 MB that nothing reads once the renderer has its own copy.
void Application::ReleaseUploadedImages() {
  std::erase_if(imagesToRelease_, [this](const std::shared_ptr<core::TBitmap>& image) {
    if (!renderer_->HoldsUpload(*image)) return false;
    std::vector<std::uint8_t>().swap(image->rgba);
    return true;
  });
}

void Application::UpdateCursor(platform::TForm& form) {
  const int wanted = form.CurrentCursor() == core::TCursor::crHandPoint ? 1 : 0;
  if (wanted == shownCursor_) return;
  shownCursor_ = wanted;
  SDL_Cursor* cursor = wanted ? handCursor_ : arrowCursor_;
  if (cursor) SDL_SetCursor(cursor);
}

void Application::HandleEvent(const SDL_Event* event, platform::TForm& form, bool& quit) {
  const SDL_Event& e = *event;
  if (e.type == SDL_KEYDOWN) {
    // The mode the presses ask for, which the window may not have reached yet (ApplyFullscreen).
    const bool fullscreen = fullscreenRequest_.Wanted(window_.Fullscreen());
    switch (WindowKeyFor(e.key.keysym.sym, e.key.keysym.mod, e.key.repeat != 0, fullscreen)) {
      case WindowKeyAction::ToggleFullscreen:
        fullscreenRequest_.Toggle(window_.Fullscreen());
        return;
      case WindowKeyAction::LeaveFullscreen:
        fullscreenRequest_.Want(false);
        return;
      case WindowKeyAction::Quit:
        quit = true;
        return;
      case WindowKeyAction::ToggleSound:
        sound_.SetMuted(!sound_.Muted());
        return;
      case WindowKeyAction::None:
        break;
    }
  }
  if (input_.Deliver(*event, form) || gamepads_.Deliver(*event, form)) return;
  switch (e.type) {
    case SDL_QUIT:
      quit = true;
      break;
    case SDL_WINDOWEVENT:
      if (renderer_ && WindowBuffersMayChange(e.window.event)) renderer_->WindowChanged();
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          e.window.event == SDL_WINDOWEVENT_RESIZED)
        form.SetClientSize(window_.Width(), window_.Height());
      else if (e.window.event == SDL_WINDOWEVENT_EXPOSED)
        form.Invalidate();
      else if (e.window.event == SDL_WINDOWEVENT_CLOSE)
        quit = true;
      break;
    case SDL_SYSWMEVENT:
      // Destroyed by another client: the same end as closing it.
      if (IsWindowDestroyed(e)) quit = true;
      window_.FollowSystemEvent(e);
      break;
    default:
      break;
  }
}

int Application::Run(platform::TForm& form, const LoopOptions& options) {
  auto& clock = form.Clock();
  // A step reads the time the policy gave it; between steps (an animation joining an idle clock,
  // hidden time being forgotten) the clock reads the real time.
  double stepTime = 0;
  bool inStep = false;
  clock.SetTimeSource([&] { return inStep ? stepTime : WallSeconds(); });
  // The source reads this frame's locals: take it back however Run ends, an exception included.
  struct RestoreTimeSource {
    platform::AnimationClock& clock;
    ~RestoreTimeSource() { clock.SetTimeSource(nullptr); }
  } restore{clock};

  // The first frame is drawn before the loop starts: its one-off costs (shader variants, texture
  // upload, mipmaps: 150 to 280 ms under a software GL) then never hold a later step back. The
  // first step still carries the time of that paint, as every step carries the real time since
  // the previous one.
  form.SetClientSize(window_.Width(), window_.Height());
  PaintNow(form);
  if (options.stats) options.stats->firstPresent = WallSeconds();
  // The compositor's scale reaches the title bar some frames after the window shows.
  double titleBarRedraw = WallSeconds() + kTitleBarSettleSeconds;
  // The sound device after the first frame, and off the loop: probing the system's sound (a
  // missing card takes SDL up to 100 ms, a sound server that hangs for ever) never delays the
  // picture or the play. Until it has opened, and for good without a device, the form gets no
  // output at all, so it makes no sounds to play.
  sound_.BeginOpen();
  bool soundSettled = false;
  // Gamepads after it too (SDL's device scan takes some 4 ms): those plugged in already arrive
  // as events, like those plugged in later. Without SDL's support the game takes none.
  gamepads_.Open();

  double paintRate = options.paintRate;
  if (paintRate <= 0) {
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window_.Handle());
    paintRate =
        (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
            ? mode.refresh_rate
            : 60.0;
  }

  const double start = WallSeconds();
  LoopPolicy policy(start, 1.0 / paintRate);
  policy.SetPresentBlocks(presentBlocks_);
  if (window_.Hidden()) policy.Hide();
  bool quit = false;

  while (!quit) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      HandleEvent(&event, form, quit);
      if (event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEBUTTONDOWN ||
          event.type == SDL_MOUSEBUTTONUP || event.type == SDL_FINGERDOWN ||
          event.type == SDL_FINGERMOTION || event.type == SDL_FINGERUP)
        policy.InputArrived(WallSeconds());
      if (event.type == SDL_WINDOWEVENT) FollowVisibility(event.window.event, policy, clock);
    }
    if (quit) break;  // before any wait: a hidden window may have been destroyed
    UpdateCursor(form);
    ApplyFullscreen();
    if (titleBarRedraw > 0 && WallSeconds() >= titleBarRedraw) {
      window_.RedrawTitleBar();
      titleBarRedraw = 0;
    }
    if (!soundSettled) {
      const SdlSound::State sound = sound_.Poll();
      soundSettled = sound != SdlSound::State::Opening;
      if (sound == SdlSound::State::Open) form.SetSoundOutput(&sound_);
    }

    const double now = WallSeconds();
    if (options.runSeconds > 0 && now - start >= options.runSeconds) break;
    policy.SetFocus(window_.Focused(), now);
    policy.SetBackgroundAllowed(options.backgroundAllowed && options.backgroundAllowed(), now);

    const LoopDecision next = policy.Next(now, form.NeedsPaint());
    switch (next.action) {
      case LoopAction::Step:
        if (options.beforeStep) options.beforeStep(now - start);
        stepTime = next.time;
        inStep = true;
        clock.Step();
        inStep = false;
        policy.Stepped(now);
        if (options.stats) options.stats->stepTimes.push_back(WallSeconds());
        break;
      case LoopAction::Paint: {
        const double cpu0 = ThreadCpuSeconds();
        // All threads: a software rasteriser draws on several.
        const double processCpu0 = ProcessCpuSeconds();
        if (options.stats) options.stats->paintTimes.push_back(now);
        const double drawn = PaintNow(form);
        policy.Painted(now, drawn, WallSeconds(), ProcessCpuSeconds() - processCpu0);
        if (options.stats) options.stats->paintCpu.push_back(ThreadCpuSeconds() - cpu0);
        break;
      }
      case LoopAction::Wait:
        WaitUntil(next.time, options.runSeconds > 0 ? start + options.runSeconds : next.time,
                  !policy.Background());
        break;
    }
  }
  form.SetSoundOutput(nullptr);
  // SDL says a lost display with the same SDL_QUIT as a quit that was asked for.
  if (DisplayLost(window_.Handle())) {
    std::fprintf(stderr, "rinkado: %s\n", VisibleText(DisplayLostText()).c_str());
    exitCode_ = 1;
    return exitCode_;
  }
  exitCode_ = 0;
  return exitCode_;
}

void Application::ApplyFullscreen() {
  bool on = false;
  if (!fullscreenRequest_.Due(WallSeconds(), window_.Fullscreen(), &on)) return;
  // SDL waits here for the window manager's answer.
  window_.SetFullscreen(on);
  fullscreenRequest_.Applied(WallSeconds());
}

void Application::FollowVisibility(int windowEvent, LoopPolicy& policy,
                                   platform::AnimationClock& clock) {
  switch (windowEvent) {
    case SDL_WINDOWEVENT_HIDDEN:
    case SDL_WINDOWEVENT_MINIMIZED:
      policy.Hide();
      break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_EXPOSED:
      if (policy.Hidden() && !window_.Hidden()) {
        // The match stood still while nobody could see it; it goes on from there.
        clock.ForgetElapsed();
        policy.Show(WallSeconds());
      }
      break;
    default:
      break;
  }
}

void Application::WaitUntil(double wake, double deadline, bool precise) {
  wake = std::min(wake, deadline);
  if (std::isinf(wake)) {
    SDL_WaitEvent(nullptr);
    return;
  }
  const double wait = wake - WallSeconds();
  if (!precise) {
    // In the background a step a millisecond late changes nothing anyone sees: one wake-up,
    // not two, every step.
    if (wait > 0) SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil(wait * 1000)));
    return;
  }
  if (wait > 0.002) {
    // Wake early for input; the remainder is slept precisely below.
    SDL_WaitEventTimeout(nullptr, static_cast<int>((wait - 0.001) * 1000));
  }
  const double rest = wake - WallSeconds();
  if (rest > 0 && !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
    std::this_thread::sleep_for(std::chrono::duration<double>(rest));
}

}  // namespace app
