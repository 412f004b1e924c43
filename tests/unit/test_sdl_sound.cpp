// The sound on SDL's own device, with SDL's file-writing ("disk") and silent ("dummy") drivers:
// it opens off the caller's thread and plays through the callback, closes, stays silent without
// a device or a thread, and a device that answers only after Close gave up on it is closed by
// its own thread.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/sdl_sound.h"
#include "support/child_process.h"

namespace {

namespace fs = std::filesystem;
using app::SdlSound;
using State = SdlSound::State;

// Polls until `done` holds or five seconds pass; whether it held.
template <typename Done>
bool WaitFor(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

State Settle(SdlSound& sound) {
  State state = sound.Poll();
  WaitFor([&] { return (state = sound.Poll()) != State::Opening; });
  return state;
}

// The system with a device whose opening is recorded (`device`: the id SDL gave).
SdlSound::System Recording(std::uint32_t& device) {
  SdlSound::System system = SdlSound::DefaultSystem();
  system.openDevice = [&device](void* data, SdlSound::Device& opened) {
    return device = SdlSound::OpenDefaultDevice(data, opened);
  };
  return system;
}

std::thread Refused(std::function<void()>) {
  throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}

// SDL_AUDIODRIVER and the disk driver's file for one test, the environment restored after it.
class SdlSoundTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE"}) {
      const char* value = std::getenv(name);
      saved_.push_back({name, value ? value : "", value != nullptr});
    }
    file_ = fs::temp_directory_path() / ("rinkado-sound-" + std::to_string(getpid()) + ".raw");
    setenv("SDL_DISKAUDIOFILE", file_.string().c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  void TearDown() override {
    // A device a test left behind has its own thread close it: the next test starts clean.
    EXPECT_TRUE(WaitFor([] { return !SdlSound::DeviceLeftBehind(); }));
    fs::remove(file_);
    for (const Saved& s : saved_) {
      if (s.set)
        setenv(s.name, s.value.c_str(), 1);
      else
        unsetenv(s.name);
    }
  }

  // Whether the disk driver has written a sample other than 0 (stereo 32-bit floats).
  bool SoundWritten() const {
    std::ifstream in(file_, std::ios::binary);
    for (float sample; in.read(reinterpret_cast<char*>(&sample), sizeof sample);)
      if (sample != 0) return true;
    return false;
  }
  std::uintmax_t Written() const {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(file_, error);
    return error ? 0 : size;
  }

  struct Saved {
    const char* name;
    std::string value;
    bool set;
  };
  std::vector<Saved> saved_;
  fs::path file_;
};

TEST_F(SdlSoundTest, OpensOffTheCallersThreadPlaysThroughTheCallbackAndCloses) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  std::uint32_t device = 0;
  SdlSound sound(Recording(device));
  sound.BeginOpen();
  ASSERT_EQ(Settle(sound), State::Open);
  EXPECT_TRUE(sound.IsOpen());
  EXPECT_NE(device, 0u);
  EXPECT_EQ(sound.Opened().driver, "disk");
  EXPECT_EQ(sound.Opened().rate, SdlSound::kRate);
  EXPECT_GT(sound.Opened().blockFrames, 0);
  EXPECT_EQ(SDL_GetAudioDeviceStatus(device), SDL_AUDIO_PLAYING);

  // What the output plays reaches the device.
  const platform::TSampleId sample = sound.AddSample(std::vector<float>(4800, 0.5f));
  sound.Play(sample, 0, 1);
  EXPECT_TRUE(WaitFor([&] { return SoundWritten(); }));

  sound.Close();
  EXPECT_FALSE(sound.IsOpen());
  EXPECT_EQ(sound.Poll(), State::Closed);
  EXPECT_FALSE(SdlSound::DeviceLeftBehind());
  // Nothing writes any more.
  const std::uintmax_t written = Written();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(Written(), written);
  // And it opens again.
  EXPECT_TRUE(sound.Open());
}

TEST_F(SdlSoundTest, IsSilentWithoutADeviceOrAThread) {
  setenv("SDL_AUDIODRIVER", "rinkado-no-such-driver", 1);
  SdlSound none;
  none.BeginOpen();
  EXPECT_EQ(Settle(none), State::Closed);
  none.Play(none.AddSample(std::vector<float>(480, 0.5f)), 0, 1);  // dropped
  EXPECT_FALSE(none.Open());

  // A system that refuses threads (a limit on processes): no sound, and nothing thrown.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  SdlSound::System refusing = SdlSound::DefaultSystem();
  refusing.startThread = Refused;
  SdlSound unthreaded(refusing);
  EXPECT_NO_THROW(unthreaded.BeginOpen());
  EXPECT_EQ(unthreaded.Poll(), State::Closed);
  EXPECT_FALSE(unthreaded.Open());
  EXPECT_FALSE(SdlSound::DeviceLeftBehind());
}

// The device answers only once released, after Close has given up waiting for it.
TEST_F(SdlSoundTest, ADeviceThatOpensAfterCloseGaveUpIsClosed) {
  std::promise<void> answer;
  std::shared_future<void> answered = answer.get_future().share();
  std::atomic<std::uint32_t> device{0};
  SdlSound::System late = SdlSound::DefaultSystem();
  late.openDevice = [answered, &device](void* data, SdlSound::Device& opened) {
    answered.wait();
    const std::uint32_t id = SdlSound::OpenDefaultDevice(data, opened);
    device = id;
    return id;
  };
  {
    SdlSound sound(late);
    sound.BeginOpen();
    EXPECT_EQ(sound.Poll(), State::Opening);
    sound.Close();
    EXPECT_EQ(sound.Poll(), State::Closed);
    EXPECT_TRUE(SdlSound::DeviceLeftBehind());
    // No second device beside the one that may still be stuck.
    sound.BeginOpen();
    EXPECT_EQ(sound.Poll(), State::Closed);
  }
  answer.set_value();
  ASSERT_TRUE(WaitFor([] { return !SdlSound::DeviceLeftBehind(); }));
  ASSERT_NE(device, 0u);
  EXPECT_EQ(SDL_GetAudioDeviceStatus(device), SDL_AUDIO_STOPPED) << "the late device is open";
  // Sound can start again.
  SdlSound again;
  EXPECT_TRUE(again.Open());
}

// No thread for the closing: the device is not closed where that could wait for good, but left
// paused and counted as left behind (in a child: it stays so for the process's life).
TEST_F(SdlSoundTest, ADeviceWithNoThreadToCloseItIsLeftPaused) {
  const std::string result = testing_support::RunInChild([](int out) {
    std::uint32_t device = 0;
    int starts = 0;
    SdlSound::System system = Recording(device);
    system.startThread = [&starts](std::function<void()> run) {
      if (++starts > 1) return Refused(std::move(run));
      return std::thread(std::move(run));
    };
    SdlSound sound(system);
    if (!sound.Open()) return testing_support::Say(out, "did not open");
    try {
      sound.Close();
    } catch (const std::exception& e) {
      return testing_support::Say(out, std::string("Close threw: ") + e.what());
    }
    testing_support::Say(
        out,
        std::string(SdlSound::DeviceLeftBehind() ? "left behind" : "not left behind") +
            (SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_PAUSED ? ", paused" : ", not paused"));
  });
  EXPECT_EQ(result, "left behind, paused");
}

}  // namespace
