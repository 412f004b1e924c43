// How a benchmark reports its heap allocations: a check that the counting allocator is really in
// the program, and the allocs_per_iter counter that must read 0 on the tick and paint paths.
#pragma once

#include <benchmark/benchmark.h>

#include "alloc_counter.h"

namespace alloc_counter {

// Set-up allocates; if the count did not move since `atStart`, the counter is not in the program
// and a figure of 0 would mean nothing, so the benchmark is skipped with an error instead.
inline bool CounterIsLive(benchmark::State& state, long long atStart) {
  if (Count() > atStart) return true;
  state.SkipWithError("allocation counter is not live");
  return false;
}

// `allocations` made over all the iterations, reported per iteration.
inline void ReportAllocations(benchmark::State& state, long long allocations) {
  state.counters["allocs_per_iter"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

}  // namespace alloc_counter
