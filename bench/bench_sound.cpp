// Sound: making the whole set of effects (done once at start-up, must stay within a few ms) and
// mixing one 512-frame block with every voice busy (the audio callback, must allocate nothing).
#include "alloc_counter.h"

#include <benchmark/benchmark.h>

#include <vector>

#include "alloc_report.h"

#include "audio/sound_mixer.h"
#include "game/sound_synthesis.h"

using namespace audio;
using alloc_counter::CounterIsLive;
using alloc_counter::ReportAllocations;

namespace {

void BM_SynthesizeAllEffects(benchmark::State& state) {
  for (auto _ : state) {
    for (int i = 0; i < kSoundEffectCount; ++i)
      benchmark::DoNotOptimize(SynthesizeEffect(static_cast<TSoundEffect>(i), 48000));
    benchmark::DoNotOptimize(SynthesizeCushionAccent(48000));
  }
}
BENCHMARK(BM_SynthesizeAllEffects)->Unit(benchmark::kMillisecond);

void BM_MixBlockAllVoices(benchmark::State& state) {
  const long long atStart = alloc_counter::Count();
  const std::vector<float> samples = SynthesizeEffect(TSoundEffect::MatchWon, 48000).main;
  if (!CounterIsLive(state, atStart)) return;
  SoundMixer mixer;
  float block[2 * 512];
  long long allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int v = 0; v < SoundMixer::kVoices; ++v)
      mixer.Start(samples.data(), samples.size(), PanGain(v / 8.0f - 1));
    state.ResumeTiming();
    const long long before = alloc_counter::Count();
    mixer.Mix(block, 512);
    allocations += alloc_counter::Count() - before;
    benchmark::DoNotOptimize(block);
  }
  ReportAllocations(state, allocations);
}
BENCHMARK(BM_MixBlockAllVoices)->Unit(benchmark::kMicrosecond);

}  // namespace
