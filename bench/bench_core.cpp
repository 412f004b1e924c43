// Hot paths of the platform core in steady state: one clock step with a handful of running
// animations, and one paint of a game-sized scene. Each reports allocs_per_iter, which must be 0.
#define RINKADO_DEFINE_ALLOC_COUNTER
#include "alloc_counter.h"

#include <benchmark/benchmark.h>

#include "alloc_report.h"

#include "platform/animation.h"
#include "support/manual_clock.h"
#include "support/platform_scene.h"
#include "support/recording_context.h"

using namespace core;
using namespace platform;
using alloc_counter::CounterIsLive;
using alloc_counter::ReportAllocations;
using testing_support::ManualClock;
using testing_support::PlatformScene;
using testing_support::RecordingContext;

namespace {

TFloatAnimation* Looping(TObject& parent, const char* path, float start, float stop, float duration,
                         TInterpolationType interpolation) {
  auto* animation = new TFloatAnimation;
  animation->SetParent(&parent);
  animation->SetPropertyName(path);
  animation->StartValue = start;
  animation->StopValue = stop;
  animation->Duration = duration;
  animation->Interpolation = interpolation;
  animation->Loop = true;
  return animation;
}

// Five animations like the game's: the main loop, whose handler turns the board and moves the
// puck as a tick does, a fade, two paddle glides and a second handler-driven one.
void BM_ClockStep(benchmark::State& state) {
  const long long atStart = alloc_counter::Count();
  ManualClock clock;
  PlatformScene scene;
  clock.Drive(scene.form.Clock());
  TFloatAnimation* mainLoop =
      Looping(*scene.view, "RotationCenter.Y", 0, 1, 0.1f, TInterpolationType::Linear);
  mainLoop->Delay = 0.1f;
  mainLoop->OnProcess = [&scene](TObject*) {
    scene.board->RotationAngle.SetZ(scene.board->RotationAngle.Z() + 2);
    const TPoint3D p = scene.puck->Position.Point();
    const TPoint3D d = scene.puck->Position.DefaultValue.Normalize();
    scene.puck->Position.SetPoint(p + d * TPoint3D{0.01f, 0.01f, 0.01f});
  };
  scene.puck->Position.DefaultValue = {1, 1, 0};
  TFloatAnimation* fade = Looping(*scene.puck, "Opacity", 0, 1, 0.5f, TInterpolationType::Linear);
  TFloatAnimation* cpuGlide =
      Looping(*scene.cpuPaddle, "Position.X", -6, 6, 0.3f, TInterpolationType::Sinusoidal);
  TFloatAnimation* playerGlide =
      Looping(*scene.paddle, "position.x", 5, 0, 0.2f, TInterpolationType::Linear);
  TFloatAnimation* spin =
      Looping(*scene.disc, "RotationAngle.Y", 0, 360, 1, TInterpolationType::Linear);
  int processed = 0;
  spin->OnProcess = [&processed](TObject*) { ++processed; };
  for (TFloatAnimation* a : {mainLoop, fade, cpuGlide, playerGlide, spin}) a->Start();

  if (!CounterIsLive(state, atStart)) return;
  clock.Steps(200);  // warm up: past the delay, through several loop wraps
  const long long before = alloc_counter::Count();
  for (auto _ : state) {
    clock.Step();
    benchmark::DoNotOptimize(processed);
  }
  ReportAllocations(state, alloc_counter::Count() - before);
  state.counters["running"] = static_cast<double>(scene.form.Clock().RunningCount());
}
BENCHMARK(BM_ClockStep);

// One full paint of the game-sized scene: 3D objects with both paddles' OnRender handlers, then
// the panel's controls, all through the recording back end.
void BM_PaintScene(benchmark::State& state) {
  const long long atStart = alloc_counter::Count();
  PlatformScene scene;
  RecordingContext context;
  int rendered = 0;
  auto onRender = [&rendered](TObject* sender, TContext3D&) {
    // What the rebound handler reads on every paint.
    auto* paddle = static_cast<TControl3D*>(sender);
    benchmark::DoNotOptimize(paddle->AbsoluteToLocal3D({0, 0, 6}));
    ++rendered;
  };
  scene.paddle->OnRender = onRender;
  scene.cpuPaddle->OnRender = onRender;
  scene.score->SetText(" 3 : 5");

  if (!CounterIsLive(state, atStart)) return;
  for (int i = 0; i < 10; ++i) {  // warm up
    context.Clear();
    scene.form.Paint(context, context);
  }
  const long long before = alloc_counter::Count();
  for (auto _ : state) {
    context.Clear();
    scene.puck->Position.SetX(scene.puck->Position.X() > 5 ? -5 : scene.puck->Position.X() + 0.1f);
    scene.form.Paint(context, context);
    benchmark::DoNotOptimize(context.draws.data());
  }
  ReportAllocations(state, alloc_counter::Count() - before);
  state.counters["draws"] = static_cast<double>(context.draws.size());
}
BENCHMARK(BM_PaintScene);

}  // namespace

BENCHMARK_MAIN();
