// app::SdlSound: the mixed output on SDL's own audio device, mixed in SDL's audio callback
// under the device's lock. Without a device, or when it fails to open, it is silent and says
// nothing: sound is never a reason for the game not to run.
#pragma once

#include <cstdint>
#include <string>

#include "app/mixed_output.h"

namespace app {

class SdlSound : public MixedOutput {
 public:
  static constexpr int kRate = 48000;
  // 256 frames at 48 kHz: 5.3 ms a block. A sound waits up to a block for the next callback and
  // then behind the device's queue (two blocks with most drivers), so it leaves within about
  // 20 ms of its event, well inside the 30 ms that still feel simultaneous with the puck.
  static constexpr int kBlockFrames = 256;

  // What SDL opened: the driver, the rate and the frames of one callback block.
  struct Device {
    std::string driver;
    int rate = 0;
    int blockFrames = 0;
  };

  SdlSound() : MixedOutput(kRate) {}
  ~SdlSound() override;
  SdlSound(const SdlSound&) = delete;
  SdlSound& operator=(const SdlSound&) = delete;

  // Opens the default device; false (and silence) when there is none.
  bool Open();
  bool IsOpen() const { return device_ != 0; }
  void Close();
  // Meaningful while open.
  const Device& Opened() const { return opened_; }

 protected:
  bool Live() const override { return device_ != 0; }
  void Lock() override;
  void Unlock() override;

 private:
  static void Callback(void* self, std::uint8_t* stream, int bytes);

  std::uint32_t device_ = 0;
  Device opened_;
};

}  // namespace app
