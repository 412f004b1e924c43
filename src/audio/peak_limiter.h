// A look-ahead peak limiter for an interleaved stereo stream: the output is the input delayed
// by kDelayFrames and scaled by a gain that slides down ahead of any frame louder than
// kThreshold, so that no frame leaves above it and no wave gets a flat top. Below the threshold
// (and once the gain has recovered) the delayed input passes bit for bit. Allocation-free.
#pragma once

#include <array>
#include <cstddef>

namespace audio {

class PeakLimiter {
 public:
  // The gain reaches its lowest over the look-ahead window: 2 ms at 48 kHz, short enough to
  // stay unnoticed beside a block of the device, long enough to fold a low knock's first peak
  // without bending its wave.
  static constexpr int kWindow = 96;
  static constexpr int kDelayFrames = kWindow - 1;
  // Headroom below full scale, so that a device's own conversion never clips either.
  static constexpr float kThreshold = 0.9f;

  PeakLimiter() { envelope_.fill(1); }

  // Limits `frames` stereo frames in place.
  void Process(float* stereo, std::size_t frames);
  // The gain applied to the last frame written: 1 when nothing is being limited.
  float Gain() const { return lastGain_; }

 private:
  float Released(float gain) const;

  // The last kWindow input frames (the delay line).
  std::array<float, 2 * kWindow> delay_{};
  // A rising run of the gains each frame asks for, for their minimum over the window.
  std::array<float, kWindow> minValue_{};
  std::array<std::size_t, kWindow> minFrame_{};
  std::size_t minHead_ = 0, minCount_ = 0;
  // The last kWindow envelope values, averaged into the gain: the average of a window of
  // values each no higher than the gain a frame needs is itself no higher.
  std::array<float, kWindow> envelope_{};
  double envelopeSum_ = kWindow;
  int envelopeBelowOne_ = 0;
  float held_ = 1;  // the envelope: the window's minimum, released slowly upwards
  float lastGain_ = 1;
  std::size_t frame_ = 0;
};

}  // namespace audio
