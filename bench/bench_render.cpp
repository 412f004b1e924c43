// A full frame of the real OpenGL renderer drawing the real game in play, at the starting window
// size and at full HD, through SDL's offscreen driver (Mesa's software rasteriser on this kind
// of machine). A frame is timed from the start of the paint until one pixel has been read back
// after the swap, which cannot happen before the GPU (or llvmpipe) has finished the frame.
#include "alloc_counter.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include <SDL.h>

#include "app/application.h"
#include "game/principale.h"
#include "platform/random.h"
#include "render/gl_renderer.h"
#include "support/manual_clock.h"

using namespace core;
using namespace platform;

namespace {

using BenchClock = std::chrono::steady_clock;

// The real window, renderer and form, opened at the size under test. The offscreen driver keeps
// the drawing surface at the size the window was created with (resizing it later only moves the
// viewport past the surface's edge), so each size gets a window of its own from the start.
struct RenderRig {
  app::Application application;
  std::unique_ptr<testing_support::ManualClock> clock;
  std::unique_ptr<TfPrincipale> form;
  int paintPhase = 0;
  long long matches = 0;

  ~RenderRig() {
    form.reset();  // the scene goes first, as in the program
    clock.reset();
  }

  bool Open(int w, int h, std::string* error) {
    // Before SDL starts; an explicit choice (x11 under Xvfb, say) is respected.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!application.Open("Rinkado", w, h, error)) return false;
    auto stone = application.LoadImage("stone.png", error);
    if (!stone) return false;
    clock = std::make_unique<testing_support::ManualClock>();
    platform::RandSeed(5);
    form = std::make_unique<TfPrincipale>(stone);
    // The form's clock goes on manual time before its first step.
    clock->Drive(form->Clock());
    form->Caption = "Rinkado";
    form->SetClientSize(static_cast<float>(application.GetWindow().Width()),
                        static_cast<float>(application.GetWindow().Height()));
    PressJouer();
    return true;
  }

  void PressJouer() {
    const TRectF r = form->btnJouer->AbsoluteRect();
    const float x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
    form->MouseDown(TMouseButton::mbLeft, 0, x, y);
    form->MouseUp(TMouseButton::mbLeft, 0, x, y);
  }

  // Game time between two paints at 60 per second: one or two 10 ms steps (five per three
  // paints), a new match whenever one ends.
  void AdvanceToNextPaint() {
    do {
      clock->Step();
      paintPhase += 60;
    } while (paintPhase < 100);
    paintPhase -= 100;
    if (form->jeu != GameState::Partie) {
      ++matches;
      PressJouer();
    }
  }

  // Paint, present, then wait for the frame by reading one pixel of it.
  void Frame() {
    application.PaintNow(*form);
    unsigned char pixel[4];
    glReadPixels(application.GetWindow().DrawableWidth() / 2,
                 application.GetWindow().DrawableHeight() / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixel);
    benchmark::DoNotOptimize(pixel);
  }
};

void BM_RenderFrame(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0));
  const int h = static_cast<int>(state.range(1));
  RenderRig rig;
  std::string error;
  if (!rig.Open(w, h, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const int drawableW = rig.application.GetWindow().DrawableWidth();
  const int drawableH = rig.application.GetWindow().DrawableHeight();
  if (drawableW != w || drawableH != h) {
    state.SkipWithError("the window did not get the size asked for");
    return;
  }
  // Warm-up: shaders, mesh and texture uploads, the glyph atlas, the 3D text; and on a software
  // rasteriser, the frames it takes to trust that the window keeps the last frame, after which
  // it compiles the variants that partial frames use.
  for (int i = 0; i < 150; ++i) {
    rig.AdvanceToNextPaint();
    rig.Frame();
  }

  long long allocations = 0;
  for (auto _ : state) {
    rig.AdvanceToNextPaint();
    const long long before = alloc_counter::Count();
    const auto t0 = BenchClock::now();
    rig.Frame();
    const auto t1 = BenchClock::now();
    allocations += alloc_counter::Count() - before;
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  state.counters["allocs_per_iter"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  state.SetLabel(std::string(SDL_GetCurrentVideoDriver()) + ", " +
                 reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", " +
                 std::to_string(rig.application.Renderer().Samples()) + "x MSAA");
}
BENCHMARK(BM_RenderFrame)
    ->Args({345, 540})
    ->Args({1920, 1080})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
