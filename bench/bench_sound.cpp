// Sound: making the whole set of effects (done once at start-up, must stay within 5 ms),
// mixing one device block with every voice busy (the audio callback, must allocate nothing),
// and the time from a game event to its first sound out of SDL's disk audio driver.
#include "alloc_counter.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "alloc_report.h"

#include "app/sdl_sound.h"
#include "audio/sound_mixer.h"
#include "game/sound_synthesis.h"
#include "support/game_harness.h"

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
  constexpr int kFrames = app::SdlSound::kBlockFrames;
  float block[2 * kFrames];
  long long allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Loud enough together that the limiter works on every block.
    for (int v = 0; v < SoundMixer::kVoices; ++v)
      mixer.Start(samples.data(), samples.size(), PanGain(v / 8.0f - 1));
    state.ResumeTiming();
    const long long before = alloc_counter::Count();
    mixer.Mix(block, kFrames);
    allocations += alloc_counter::Count() - before;
    benchmark::DoNotOptimize(block);
  }
  ReportAllocations(state, allocations);
}
BENCHMARK(BM_MixBlockAllVoices)->Unit(benchmark::kMicrosecond);

// ---- Event to sound ----

using Clock = std::chrono::steady_clock;

// The real output, noting when the game asks it for a sound.
class TimedSound : public app::SdlSound {
 public:
  void PlayTogether(std::span<const Layer> layers, float pan) override {
    asked = Clock::now();
    ++plays;
    SdlSound::PlayTogether(layers, pan);
  }
  Clock::time_point asked;
  std::atomic<int> plays{0};
};

// Reads what SDL's disk driver writes into a pipe and notes when the first frame that is not
// silence arrives after being armed.
class PipeReader {
 public:
  explicit PipeReader(std::string path) : path_(std::move(path)) {
    thread_ = std::thread([this] { Run(); });
  }
  ~PipeReader() {
    stop_ = true;
    thread_.join();
  }
  void Arm() {
    heard_ = false;
    armed_ = true;
  }
  // The arrival of the first sound since Arm, or nothing within `wait`.
  bool Heard(Clock::duration wait, Clock::time_point* at) {
    const auto until = Clock::now() + wait;
    while (!heard_ && Clock::now() < until)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    if (!heard_) return false;
    *at = at_;
    return true;
  }

 private:
  void Run() {
    const int fd = open(path_.c_str(), O_RDONLY);  // waits for SDL to open the other end
    if (fd < 0) return;
    std::vector<float> buffer(4096);
    while (!stop_) {
      const ssize_t got = read(fd, buffer.data(), buffer.size() * sizeof(float));
      if (got <= 0) break;
      const auto now = Clock::now();
      if (!armed_) continue;
      const std::size_t count = static_cast<std::size_t>(got) / sizeof(float);
      if (std::any_of(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count),
                      [](float v) { return v != 0; })) {
        at_ = now;
        armed_ = false;
        heard_ = true;
      }
    }
    close(fd);
  }

  std::string path_;
  std::thread thread_;
  std::atomic<bool> stop_{false}, armed_{false}, heard_{false};
  Clock::time_point at_;
};

// A knock on the left cushion in the headless game, played on SDL's disk driver writing into a
// pipe: from the clock step that asks for the sound to the arrival of its first non-zero sample.
// The disk driver has no queue of its own; a sound card adds its queue (about two blocks) on top.
void BM_CushionToFirstSample(benchmark::State& state) {
  char dir[] = "/tmp/rinkado-latency.XXXXXX";
  if (!mkdtemp(dir)) return state.SkipWithError("no temporary directory");
  const std::string pipe = std::string(dir) + "/sound.raw";
  mkfifo(pipe.c_str(), 0600);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", pipe.c_str(), 1);
  {
    PipeReader reader(pipe);
    TimedSound sound;
    if (!sound.Open()) {
      state.SkipWithError("SDL's disk audio driver did not open");
    } else {
      testing_support::GameHarness h;
      h.F().SetSoundOutput(&sound);
      h.F().tbDifficulte->SetValue(1);
      h.PressJouer();
      std::vector<double> ms;
      unsigned phase = 1;
      for (auto _ : state) {
        // Silence first: whatever plays fades, and nothing new starts while muted.
        sound.SetMuted(true);
        h.RunFor(0.2);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        sound.SetMuted(false);
        // A different moment of the device's cycle each time.
        phase = phase * 1103515245u + 12345u;
        std::this_thread::sleep_for(std::chrono::microseconds((phase >> 8) % 11000));
        reader.Arm();
        h.F().dmyPalet->Position.SetPoint({-7, 0, 0});
        h.F().dmyPalet->Position.DefaultValue = {-1, 0.5f, 0};
        const int before = sound.plays;
        for (int i = 0; i < 50 && sound.plays == before; ++i) h.Steps(1);
        Clock::time_point heard;
        if (sound.plays == before || !reader.Heard(std::chrono::milliseconds(300), &heard)) {
          state.SkipWithError("the knock was not heard");
          break;
        }
        const double seconds = std::chrono::duration<double>(heard - sound.asked).count();
        state.SetIterationTime(seconds);
        ms.push_back(seconds * 1000);
      }
      std::sort(ms.begin(), ms.end());
      if (!ms.empty()) {
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["max_ms"] = ms.back();
      }
      state.counters["block_frames"] = sound.Opened().blockFrames;
      state.counters["rate"] = sound.Opened().rate;
      state.SetLabel("driver " + sound.Opened().driver);
      sound.Close();
    }
  }
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
  unlink(pipe.c_str());
  rmdir(dir);
}
BENCHMARK(BM_CushionToFirstSample)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace
