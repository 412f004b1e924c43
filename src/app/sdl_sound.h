// app::SdlSound: a sound output on SDL's own audio device: a bank of the samples registered with
// it, mixed by audio::SoundMixer in SDL's audio callback. Without a device, or when it fails to
// open, it is silent and says nothing: sound is never a reason for the game not to run.
#pragma once

#include <cstdint>
#include <vector>

#include "audio/sound_mixer.h"
#include "platform/sound.h"

namespace app {

class SdlSound : public platform::TSoundOutput {
 public:
  static constexpr int kRate = 48000;
  // 512 frames at 48 kHz: about 11 ms a block, so an effect starts within the 30 ms that still
  // feel simultaneous with the puck.
  static constexpr int kBlockFrames = 512;

  SdlSound() = default;
  ~SdlSound() override;
  SdlSound(const SdlSound&) = delete;
  SdlSound& operator=(const SdlSound&) = delete;

  // Opens the default device; false (and silence) when there is none.
  bool Open();
  bool IsOpen() const { return device_ != 0; }
  void Close();

  // Muting stops what is playing at once and drops what comes until sound is on again.
  void SetMuted(bool muted);
  bool Muted() const { return muted_; }

  int SampleRate() const override { return kRate; }
  // Kept whether or not the device is open; they play only while it is.
  platform::TSampleId AddSample(std::vector<float> samples) override;
  void Play(platform::TSampleId sample, float pan, float gain) override;
  void PlayTogether(std::span<const Layer> layers, float pan) override;
  void StopAll() override;

 private:
  static void Callback(void* self, std::uint8_t* stream, int bytes);

  std::uint32_t device_ = 0;
  bool muted_ = false;
  audio::SoundMixer mixer_;  // touched under SDL's device lock only
  // The mixer's voices point into these buffers: a sample is never dropped or changed once added
  // (growing the bank moves the vectors, not their buffers).
  std::vector<std::vector<float>> samples_;
};

}  // namespace app
