// SDL's audio device and the lock that keeps the loop's Play and the callback's Render apart.
// SDL's own device and a tiny mixer rather than SDL2_mixer: mixing a few mono buffers with a pan
// is twenty lines here, where SDL2_mixer would add a package, chunk bookkeeping and its own
// panning effect, and still need the same start-up synthesis.
#include "app/sdl_sound.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

namespace app {

namespace {

// Sound backends (ALSA above all) print their own complaints on stderr when there is no card; a
// missing device must pass without a word, so stderr points at /dev/null while the device opens.
class QuietStderr {
 public:
  QuietStderr() {
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) return;
    saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (saved_ >= 0) dup2(null, STDERR_FILENO);
    close(null);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

SdlSound::~SdlSound() { Close(); }

void SdlSound::Close() {
  if (!device_) return;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  device_ = 0;
}

bool SdlSound::Open() {
  if (device_) return true;
  const QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{}, got{};
  want.freq = kRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = kBlockFrames;
  want.callback = &SdlSound::Callback;
  want.userdata = this;
  // SDL converts format, rate and channels to whatever the device wants, so the mixer's format
  // and the effects' rate are fixed; the block may change to the device's own period (the
  // mixer takes any length), which then shows in Opened().
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (device_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  opened_ = {driver ? driver : "", got.freq, got.samples};
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlSound::Lock() { SDL_LockAudioDevice(device_); }
void SdlSound::Unlock() { SDL_UnlockAudioDevice(device_); }

void SdlSound::Callback(void* self, std::uint8_t* stream, int bytes) {
  // SDL holds the device lock around this call.
  static_cast<SdlSound*>(self)->Render(reinterpret_cast<float*>(stream),
                                       static_cast<std::size_t>(bytes) / (2 * sizeof(float)));
}

}  // namespace app
