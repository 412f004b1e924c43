// app::MixedOutput: a sound output that keeps the samples registered with it, plays them as
// voices of an audio::SoundMixer and renders the mix block by block, with mute fading what
// plays. Device-free: SdlSound gives it a device and a lock; tests render it directly.
#pragma once

#include <cstddef>
#include <vector>

#include "audio/sound_mixer.h"
#include "platform/sound.h"

namespace app {

class MixedOutput : public platform::TSoundOutput {
 public:
  explicit MixedOutput(int rate) : rate_(rate) {}
  MixedOutput(const MixedOutput&) = delete;
  MixedOutput& operator=(const MixedOutput&) = delete;

  // Muting fades out what is playing (within a few milliseconds, without a click) and drops
  // what comes until sound is on again; sounds started after that play in full.
  void SetMuted(bool muted);
  bool Muted() const { return muted_; }

  int SampleRate() const override { return rate_; }
  platform::TSampleId AddSample(std::vector<float> samples) override;
  void Play(platform::TSampleId sample, float pan, float gain) override;
  void PlayTogether(std::span<const Layer> layers, float pan) override;
  // Fades everything playing out, as muting does.
  void StopAll() override;

  // The next `frames` stereo frames of the mix (left, right, interleaved). The device's callback
  // calls it with the lock held; it allocates nothing.
  void Render(float* stereo, std::size_t frames) { mixer_.Mix(stereo, frames); }

 protected:
  // Whether sounds can play at all (a device is open); without one they are dropped.
  virtual bool Live() const { return true; }
  // Keep Play and Render apart when they run on different threads.
  virtual void Lock() {}
  virtual void Unlock() {}

 private:
  int rate_;
  bool muted_ = false;
  audio::SoundMixer mixer_;  // touched under the lock only
  // The mixer's voices point into these buffers: a sample is never dropped or changed once added
  // (growing the bank moves the vectors, not their buffers).
  std::vector<std::vector<float>> samples_;
};

}  // namespace app
