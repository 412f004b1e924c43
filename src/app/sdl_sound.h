// app::SdlSound: the game's sound output on SDL's own audio device, mixed by platform::SoundMixer
// in SDL's audio callback. Without a device, or when it fails to open, it is silent and says
// nothing: sound is never a reason for the game not to run.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/sound.h"
#include "platform/sound_mixer.h"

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

  // Makes the effects and opens the default device; false (and silence) when there is none.
  bool Open();
  bool IsOpen() const { return device_ != 0; }
  void Close();

  // Muting stops what is playing at once and drops what comes until sound is on again.
  void SetMuted(bool muted);
  bool Muted() const { return muted_; }

  void Play(platform::TSoundEffect effect, float pan, float strength) override;

 private:
  static void Callback(void* self, std::uint8_t* stream, int bytes);

  std::uint32_t device_ = 0;
  bool muted_ = false;
  platform::SoundMixer mixer_;  // touched under SDL's device lock only
  std::array<std::vector<float>, platform::kSoundEffectCount> effects_;
  std::vector<float> accent_;
};

}  // namespace app
