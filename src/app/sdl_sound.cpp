// SDL's audio device, the lock that keeps the loop's Play and the callback's Mix apart, and mute.
// SDL's own device and a tiny mixer rather than SDL2_mixer: mixing a few mono buffers with a pan
// is twenty lines here, where SDL2_mixer would add a package, chunk bookkeeping and its own
// panning effect, and still need the same start-up synthesis.
#include "app/sdl_sound.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <utility>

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
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = kBlockFrames;
  want.callback = &SdlSound::Callback;
  want.userdata = this;
  // No changes allowed: SDL converts to whatever the device wants, so the mixer's format and
  // the effects' rate are fixed.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlSound::SetMuted(bool muted) {
  muted_ = muted;
  if (muted) StopAll();
}

void SdlSound::StopAll() {
  if (!device_) return;
  SDL_LockAudioDevice(device_);
  mixer_.StopAll();
  SDL_UnlockAudioDevice(device_);
}

platform::TSampleId SdlSound::AddSample(std::vector<float> samples) {
  samples_.push_back(std::move(samples));
  return static_cast<platform::TSampleId>(samples_.size() - 1);
}

void SdlSound::Play(platform::TSampleId sample, float pan, float gain) {
  const Layer layer{sample, gain};
  PlayTogether({&layer, 1}, pan);
}

void SdlSound::PlayTogether(std::span<const Layer> layers, float pan) {
  if (!device_ || muted_) return;
  const audio::StereoGain ears = audio::PanGain(pan);
  // Held for a voice's few words, never while mixing a block; one hold for all the layers, so
  // that the callback cannot start a block between them.
  SDL_LockAudioDevice(device_);
  for (const Layer& layer : layers) {
    if (layer.sample < 0 || static_cast<std::size_t>(layer.sample) >= samples_.size()) continue;
    const std::vector<float>& samples = samples_[static_cast<std::size_t>(layer.sample)];
    mixer_.Start(samples.data(), samples.size(),
                 {ears.left * layer.gain, ears.right * layer.gain});
  }
  SDL_UnlockAudioDevice(device_);
}

void SdlSound::Callback(void* self, std::uint8_t* stream, int bytes) {
  // SDL holds the device lock around this call.
  auto* sound = static_cast<SdlSound*>(self);
  sound->mixer_.Mix(reinterpret_cast<float*>(stream),
                    static_cast<std::size_t>(bytes) / (2 * sizeof(float)));
}

}  // namespace app
