// The real game's hot paths, headless: one clock step in play, one paint traversal of the whole
// scene, one pick over the table, and building the 3D mesh of the end-of-match message.
// Each reports allocs_per_iter; the step and the paint must show 0 in steady state.
#include "alloc_report.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "game/principale.h"
#include "support/game_harness.h"
#include "text/text_mesh.h"

using namespace core;
using namespace platform;
using alloc_counter::CounterIsLive;
using alloc_counter::ReportAllocations;
using testing_support::GameHarness;

namespace {

using BenchClock = std::chrono::steady_clock;

double Seconds(BenchClock::time_point a, BenchClock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// A match in play, driven as the real loop drives it: a clock step every 10 ms and a paint on a
// 60 per second cadence (the paddles' rebound runs in the paint, so without paints every puck
// would be a goal). A new match starts as soon as one ends, so the state stays "play".
class Match {
 public:
  explicit Match(std::uint64_t seed) : game(seed) {
    game.CountTicks();
    game.PressJouer();
    for (int i = 0; i < 300; ++i) Step();  // warm-up: serve, fade-in, ticks, rebounds
  }

  // One clock step; returns its duration. The paint that falls due after it and a restart of a
  // finished match are done outside the timed part.
  double Step() {
    const long long before = alloc_counter::Count();
    const auto t0 = BenchClock::now();
    game.clock.Step();
    const auto t1 = BenchClock::now();
    stepAllocations += alloc_counter::Count() - before;
    ++steps;
    // 100 steps and 60 paints per second: a paint after steps 1, 3 and 5 of every 5.
    paintPhase += 60;
    if (paintPhase >= 100) {
      paintPhase -= 100;
      game.Paint();
    }
    if (game.F().jeu != GameState::Partie) {
      ++matches;
      game.PressJouer();
    }
    return Seconds(t0, t1);
  }

  GameHarness game;
  long long stepAllocations = 0;
  long long steps = 0;
  long long matches = 0;

 private:
  int paintPhase = 0;
};

// One clock step of the game in play: the main-loop tick (puck step, bounces, goals, the
// computer's decision) and every running animation (fades, the computer's glide).
void BM_GameClockStep(benchmark::State& state) {
  const long long atStart = alloc_counter::Count();
  Match match(7);
  if (!CounterIsLive(state, atStart)) return;

  match.stepAllocations = 0;
  match.steps = 0;
  match.matches = 0;
  const int ticksBefore = match.game.Ticks();
  for (auto _ : state) state.SetIterationTime(match.Step());

  ReportAllocations(state, match.stepAllocations);
  const double steps = static_cast<double>(match.steps);
  state.counters["ticks_per_step"] = (match.game.Ticks() - ticksBefore) / steps;
  state.counters["matches_restarted"] = static_cast<double>(match.matches);
}
BENCHMARK(BM_GameClockStep)->UseManualTime();

// One paint traversal of the full scene in play through the recording back end: every 3D
// object, both paddles' rebound handlers and the panel's controls. The clock moves on between
// paints (untimed), so each paint sees the puck somewhere new.
void BM_GamePaintTraversal(benchmark::State& state) {
  const long long atStart = alloc_counter::Count();
  Match match(11);
  if (!CounterIsLive(state, atStart)) return;

  GameHarness& game = match.game;
  long long allocations = 0;
  for (auto _ : state) {
    match.Step();
    game.context.Clear();
    const long long before = alloc_counter::Count();
    const auto t0 = BenchClock::now();
    game.form->Paint(game.context, game.context);
    const auto t1 = BenchClock::now();
    allocations += alloc_counter::Count() - before;
    state.SetIterationTime(Seconds(t0, t1));
    benchmark::DoNotOptimize(game.context.draws.data());
  }
  ReportAllocations(state, allocations);
  state.counters["draws"] = static_cast<double>(game.context.draws.size());
}
BENCHMARK(BM_GamePaintTraversal)->UseManualTime();

// One pick at a point over the table: the ray from the camera through the view point tested
// against every visible 3D object, nearest hit kept.
void BM_GamePickOverTable(benchmark::State& state) {
  const long long atStart = alloc_counter::Count();
  Match match(3);
  if (!CounterIsLive(state, atStart)) return;

  // A point on the table's surface, to the right of centre on the player's half, clear of the
  // paddles and the puck's usual path.
  GameHarness& game = match.game;
  const TPointF at = game.OnScreen({4.0f, 8.0f, 1.5f});
  TControl3D* hit = nullptr;
  const long long before = alloc_counter::Count();
  for (auto _ : state) {
    hit = game.F().affichage3D->ObjectAt(at.X, at.Y);
    benchmark::DoNotOptimize(hit);
  }
  ReportAllocations(state, alloc_counter::Count() - before);
  if (hit != game.F().base) {
    state.SkipWithError("the pick did not land on the table");
    return;
  }
  state.SetLabel("hit base");
}
BENCHMARK(BM_GamePickOverTable);

// Building the 3D text mesh of the winner's message at the size the scene gives it: outlines,
// flattening, triangulation with holes and extrusion.
void BM_BuildText3DGagne(benchmark::State& state) {
  text::Text3DParams params;
  params.fontSize = 13;
  params.boxWidth = 10;
  params.boxHeight = 6;
  params.depth = 0.3f;
  params.flatness = 1;
  text::Text3DMeshes meshes;
  std::string error;
  if (!text::BuildText3D("Gagné :)", params, meshes, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const long long before = alloc_counter::Count();
  for (auto _ : state) {
    text::BuildText3D("Gagné :)", params, meshes, &error);
    benchmark::DoNotOptimize(meshes.front.vertices.data());
  }
  ReportAllocations(state, alloc_counter::Count() - before);
  state.counters["triangles"] = static_cast<double>(
      (meshes.front.indices.size() + meshes.back.indices.size() + meshes.shaft.indices.size()) / 3);
}
BENCHMARK(BM_BuildText3DGagne);

}  // namespace
