// The event loop: fixed 10 ms clock schedule, input between steps, paced paints.
#include "app/application.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

#include "app/assets.h"
#include "platform/animation.h"
#include "platform/png_image.h"
#include "render/gl_renderer.h"
#include "text/font.h"

namespace app {

namespace {

double WallSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

platform::TShiftState KeysHeld() {
  const SDL_Keymod mod = SDL_GetModState();
  platform::TShiftState keys = 0;
  if (mod & KMOD_SHIFT) keys |= platform::ssShift;
  if (mod & KMOD_CTRL) keys |= platform::ssCtrl;
  if (mod & KMOD_ALT) keys |= platform::ssAlt;
  return keys;
}

bool ToButton(Uint8 sdlButton, platform::TMouseButton& button) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      button = platform::TMouseButton::mbLeft;
      return true;
    case SDL_BUTTON_RIGHT:
      button = platform::TMouseButton::mbRight;
      return true;
    case SDL_BUTTON_MIDDLE:
      button = platform::TMouseButton::mbMiddle;
      return true;
    default:
      return false;
  }
}

platform::TKey ToKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_LEFT:
      return platform::TKey::Left;
    case SDLK_RIGHT:
      return platform::TKey::Right;
    case SDLK_UP:
      return platform::TKey::Up;
    case SDLK_DOWN:
      return platform::TKey::Down;
    case SDLK_HOME:
      return platform::TKey::Home;
    case SDLK_END:
      return platform::TKey::End;
    case SDLK_TAB:
      return platform::TKey::Tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return platform::TKey::Enter;
    case SDLK_SPACE:
      return platform::TKey::Space;
    default:
      return platform::TKey::Other;
  }
}

}  // namespace

Application::Application() = default;

Application::~Application() {
  if (handCursor_) SDL_FreeCursor(static_cast<SDL_Cursor*>(handCursor_));
  if (arrowCursor_) SDL_FreeCursor(static_cast<SDL_Cursor*>(arrowCursor_));
  renderer_.reset();  // GL objects go before their context
  window_.Close();
}

bool Application::Open(const std::string& title, int width, int height, std::string* error) {
  // The font first: it needs no display, and its absence is the clearer message.
  std::string fontError;
  if (!text::DefaultFont(&fontError)) {
    if (error) *error = fontError;
    return false;
  }
  if (!window_.Open(title, width, height, true, error)) return false;
  // The loop paces paints itself; a blocking swap would hold the clock back.
  SDL_GL_SetSwapInterval(0);
  renderer_ = std::make_unique<render::GlRenderer>();
  if (!renderer_->Init(error)) {
    renderer_.reset();
    window_.Close();
    return false;
  }
  handCursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
  arrowCursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  return true;
}

std::shared_ptr<const platform::TBitmap> Application::LoadImage(const std::string& name,
                                                                std::string* error) {
  const std::string path = FindAsset(name);
  if (path.empty()) {
    if (error) *error = "The table texture " + name + " was not found: reinstall the game's assets.";
    return nullptr;
  }
  auto bitmap = std::make_shared<platform::TBitmap>();
  std::string loadError;
  if (!platform::LoadPngFile(path, *bitmap, &loadError)) {
    if (error) *error = loadError;
    return nullptr;
  }
  return bitmap;
}

void Application::PaintNow(platform::TForm& form) {
  renderer_->BeginFrame(window_.DrawableWidth(), window_.DrawableHeight(),
                        static_cast<float>(window_.Width()), static_cast<float>(window_.Height()));
  form.Paint(*renderer_, *renderer_);
  renderer_->EndFrame();
  window_.Swap();
}

void Application::UpdateCursor(platform::TForm& form) {
  const int wanted = form.CurrentCursor() == platform::TCursor::crHandPoint ? 1 : 0;
  if (wanted == shownCursor_) return;
  shownCursor_ = wanted;
  SDL_Cursor* cursor = static_cast<SDL_Cursor*>(wanted ? handCursor_ : arrowCursor_);
  if (cursor) SDL_SetCursor(cursor);
}

void Application::HandleEvent(const void* raw, platform::TForm& form, bool& quit) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
  platform::TMouseButton button;
  switch (e.type) {
    case SDL_QUIT:
      quit = true;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
        form.SetClientSize(static_cast<float>(window_.Width()), static_cast<float>(window_.Height()));
      else if (e.window.event == SDL_WINDOWEVENT_EXPOSED)
        form.Invalidate();
      else if (e.window.event == SDL_WINDOWEVENT_CLOSE)
        quit = true;
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (ToButton(e.button.button, button)) {
        // Keep receiving the drag when the pointer leaves the window.
        if (!captureMouse_) captureMouse_ = SDL_CaptureMouse(SDL_TRUE) == 0;
        form.MouseDown(button, KeysHeld(), static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (ToButton(e.button.button, button)) {
        form.MouseUp(button, KeysHeld(), static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        if (captureMouse_ && (SDL_GetMouseState(nullptr, nullptr) == 0)) {
          SDL_CaptureMouse(SDL_FALSE);
          captureMouse_ = false;
        }
      }
      break;
    case SDL_MOUSEMOTION:
      form.MouseMove(KeysHeld(), static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      break;
    case SDL_KEYDOWN:
      form.KeyDown(ToKey(e.key.keysym.sym));
      break;
    default:
      break;
  }
}

int Application::Run(platform::TForm& form, const LoopOptions& options) {
  constexpr double kStep = platform::AnimationClock::kStepInterval;
  auto& clock = form.Clock();

  // The first frame is drawn before the clock starts: its one-off costs (shader variants,
  // texture upload, mipmaps: 150 to 280 ms under a software GL) then never hold a step back,
  // nor trip the stall rule below and drop steps.
  form.SetClientSize(static_cast<float>(window_.Width()), static_cast<float>(window_.Height()));
  PaintNow(form);
  if (options.stats) options.stats->firstPresent = WallSeconds();

  // The clock reads the scheduled time of the step it is running, so a step that runs late
  // (a slow paint, a busy machine) is followed by catch-up steps of exactly 10 ms each.
  const double start = WallSeconds();
  double scheduled = start;
  clock.SetTimeSource([&scheduled] { return scheduled; });

  double paintRate = options.paintRate;
  if (paintRate <= 0) {
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window_.Handle());
    paintRate = (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
                    ? mode.refresh_rate
                    : 60.0;
  }
  const double paintInterval = 1.0 / paintRate;

  double nextStep = start + kStep;
  double nextPaint = start + paintInterval;
  bool quit = false;
  double paintCost = 0;  // recent paints' wall time, a slowly decaying maximum

  while (!quit) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(&event, form, quit);
    UpdateCursor(form);

    double now = WallSeconds();
    if (options.runSeconds > 0 && now - start >= options.runSeconds) break;

    // After a long stall (suspend, debugger) the past is not replayed.
    if (now - nextStep > 0.25) nextStep = now;
    bool stepped = false;
    while (now >= nextStep) {
      stepped = true;
      scheduled = nextStep;
      if (options.beforeStep) options.beforeStep(nextStep - start);
      clock.Step();
      if (options.stats) options.stats->stepTimes.push_back(WallSeconds());
      nextStep += kStep;
    }

    // A paint that would not end before the next step is due waits for that step and goes
    // right after it: then it holds no step back unless it is longer than a whole step.
    const bool fits = stepped || nextStep - WallSeconds() >= paintCost;
    if (form.NeedsPaint() && now >= nextPaint && fits) {
      const double cpu0 = ThreadCpuSeconds();
      const double wall0 = WallSeconds();
      if (options.stats) options.stats->paintTimes.push_back(now);
      PaintNow(form);
      paintCost = std::max(WallSeconds() - wall0, paintCost * 0.9);
      if (options.stats) options.stats->paintCpu.push_back(ThreadCpuSeconds() - cpu0);
      // Keep to the display's cadence; after a late paint start the cadence again from now.
      nextPaint += paintInterval;
      if (nextPaint < now) nextPaint = now + paintInterval;
      continue;  // a step may have come due while painting
    }

    double wake = nextStep;
    if (form.NeedsPaint() && nextPaint < wake && fits) wake = nextPaint;
    const double wait = wake - WallSeconds();
    if (wait > 0.002) {
      // Wake early for input; the remainder is slept precisely below.
      SDL_WaitEventTimeout(nullptr, static_cast<int>((wait - 0.001) * 1000));
    }
    const double rest = wake - WallSeconds();
    if (rest > 0 && !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
      std::this_thread::sleep_for(std::chrono::duration<double>(rest));
  }
  clock.SetTimeSource(nullptr);
  return 0;
}

}  // namespace app
