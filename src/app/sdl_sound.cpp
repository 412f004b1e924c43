// SDL's audio device, opened and closed off the loop's thread, and the lock that keeps the
// loop's Play and the callback's Render apart.
// SDL's own device and a tiny mixer rather than SDL2_mixer: mixing a few mono buffers with a pan
// is twenty lines here, where SDL2_mixer would add a package, chunk bookkeeping and its own
// panning effect, and still need the same start-up synthesis.
#include "app/sdl_sound.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <mutex>
#include <system_error>
#include <vector>

namespace app {

// What the opening thread hands over, and the callback's way to the output: SDL may call the
// callback (or a late open may finish) after this SdlSound is gone, so both go through this
// shared record rather than through the SdlSound itself.
struct SdlSound::Opening {
  std::mutex mutex;
  bool finished = false;   // the opening thread has returned its device (0: none)
  bool abandoned = false;  // nobody waits any more: a device that opens late is closed again
  std::uint32_t device = 0;
  Device opened;
  SdlSound* output = nullptr;  // under the device's lock; null renders silence
};

namespace {

// Devices left behind in their threads, each counted until its thread ends after all: SDL's
// audio cannot start again beside one (starting it quits the old driver first, which would wait
// on that device for good).
std::atomic<int> devicesLeftBehind{0};

double Seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A device's record that SDL's thread may read until the process ends (no thread could be
// started to close the device): kept reachable, never freed.
void KeepForGood(std::shared_ptr<void> record) {
  static std::mutex mutex;
  static auto* kept = new std::vector<std::shared_ptr<void>>;
  const std::lock_guard lock(mutex);
  kept->push_back(std::move(record));
}

}  // namespace

SdlSound::System SdlSound::DefaultSystem() {
  return {&SdlSound::OpenDefaultDevice,
          [](std::function<void()> run) { return std::thread(std::move(run)); }};
}

SdlSound::~SdlSound() { Close(); }

bool SdlSound::DeviceLeftBehind() { return devicesLeftBehind > 0; }

std::uint32_t SdlSound::OpenDefaultDevice(void* callbackData, Device& opened) {
  // SDL_AudioInit rather than SDL_InitSubSystem: SDL_Quit then leaves audio alone, and a device
  // stuck in its thread cannot hold the window's closing (Close bounds its own wait).
  if (SDL_AudioInit(nullptr) != 0) return 0;
  SDL_AudioSpec want{}, got{};
  want.freq = kRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = kBlockFrames;
  want.callback = &SdlSound::Callback;
  want.userdata = callbackData;
  // SDL converts format, rate and channels to whatever the device wants, so the mixer's format
  // and the effects' rate are fixed; the block may change to the device's own period (the mixer
  // takes any length), which then shows in Opened(). It opens paused. Without a thread for the
  // device (a limit on processes) it does not open.
  const std::uint32_t device =
      SDL_OpenAudioDevice(nullptr, 0, &want, &got, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (!device) {
    SDL_AudioQuit();
    return 0;
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  opened = {driver ? driver : "", got.freq, got.samples};
  return device;
}

void SdlSound::BeginOpen() {
  if (opening_ || DeviceLeftBehind()) return;
  // Sound backends (ALSA above all) print their own complaints on stderr when there is no card;
  // a missing device must pass without a word, so stderr points at /dev/null while the device
  // opens. The loop's thread owns the redirection and ends it (Poll) even if the open never does.
  quiet_.emplace();
  quietUntil_ = Seconds() + kQuietSeconds;
  opening_ = std::make_shared<Opening>();
  try {
    opener_ = system_.startThread([opening = opening_, openDevice = system_.openDevice] {
      Device opened;
      std::uint32_t device = openDevice(opening.get(), opened);
      bool late = false;
      {
        const std::lock_guard lock(opening->mutex);
        if (opening->abandoned && device) SDL_CloseAudioDevice(device);
        late = opening->abandoned;
        opening->device = late ? 0 : device;
        opening->opened = std::move(opened);
        opening->finished = true;
      }
      // SDL frees its per-thread data (its error text) only for threads it started itself.
      SDL_TLSCleanup();
      if (late) --devicesLeftBehind;
    });
  } catch (const std::system_error&) {
    // No thread to open it on: no sound, and nothing said (the game plays on in silence).
    opening_.reset();
    quiet_.reset();
  }
}

SdlSound::State SdlSound::Poll() {
  if (device_) return State::Open;
  if (!opening_) return State::Closed;
  if (quiet_ && Seconds() >= quietUntil_) quiet_.reset();
  std::unique_lock lock(opening_->mutex, std::try_to_lock);
  if (!lock.owns_lock() || !opening_->finished) return State::Opening;
  const std::uint32_t device = opening_->device;
  opened_ = opening_->opened;
  lock.unlock();
  opener_.join();
  quiet_.reset();
  if (!device) {
    opening_.reset();
    return State::Closed;
  }
  SDL_LockAudioDevice(device);
  opening_->output = this;
  SDL_UnlockAudioDevice(device);
  device_ = device;
  SDL_PauseAudioDevice(device_, 0);
  return State::Open;
}

bool SdlSound::Open(double seconds) {
  BeginOpen();
  const double deadline = Seconds() + seconds;
  State state;
  while ((state = Poll()) == State::Opening && Seconds() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (state == State::Opening) Close();
  return state == State::Open;
}

void SdlSound::Close() {
  quiet_.reset();
  if (!opening_) return;
  const std::shared_ptr<Opening> opening = std::move(opening_);
  device_ = 0;
  {
    std::unique_lock lock(opening->mutex);
    if (!opening->finished) {
      // Still opening after all this time: it may never return. Its thread closes a device
      // that opens after all, and then no longer counts as left behind.
      opening->abandoned = true;
      ++devicesLeftBehind;
      lock.unlock();
      opener_.detach();
      return;
    }
  }
  if (opener_.joinable()) opener_.join();
  const std::uint32_t device = opening->device;
  if (!device) return;
  // Silence from here on, whatever the device's thread does: the mixer goes with this object.
  SDL_LockAudioDevice(device);
  opening->output = nullptr;
  SDL_UnlockAudioDevice(device);
  // Closing joins the device's thread, which may be stuck writing to a device that stopped
  // reading: wait a bounded time, then leave it to the process's exit. The closing thread counts
  // the device as left behind until it has closed it (the callback's record stays alive with it).
  auto close = std::make_shared<std::packaged_task<void()>>([opening, device] {
    SDL_CloseAudioDevice(device);
    SDL_AudioQuit();
  });
  const std::future<void> closed = close->get_future();
  ++devicesLeftBehind;
  std::thread closer;
  try {
    closer = system_.startThread([close] {
      (*close)();
      SDL_TLSCleanup();
      --devicesLeftBehind;
    });
  } catch (const std::system_error&) {
    // No thread to close it on, and closing it here could wait for good: it stays open, paused
    // (its callback no longer called), its record kept, until the process ends.
    SDL_PauseAudioDevice(device, 1);
    KeepForGood(opening);
    return;
  }
  if (closed.wait_for(std::chrono::duration<double>(kCloseSeconds)) == std::future_status::ready)
    closer.join();
  else
    closer.detach();
}

void SdlSound::Lock() { SDL_LockAudioDevice(device_); }
void SdlSound::Unlock() { SDL_UnlockAudioDevice(device_); }

void SdlSound::Callback(void* opening, std::uint8_t* stream, int bytes) {
  // SDL holds the device lock around this call.
  SdlSound* output = static_cast<Opening*>(opening)->output;
  if (!output) {
    std::memset(stream, 0, static_cast<std::size_t>(bytes));
    return;
  }
  output->Render(reinterpret_cast<float*>(stream),
                 static_cast<std::size_t>(bytes) / (2 * sizeof(float)));
}

}  // namespace app
