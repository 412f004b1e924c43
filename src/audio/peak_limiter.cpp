// The limiter's gain: for each frame the gain it needs (threshold over its peak), the minimum
// of that over the look-ahead window, released slowly, then averaged over the window so the
// gain moves smoothly and is already down when the loud frame leaves the delay line.
#include "audio/peak_limiter.h"

#include <algorithm>
#include <cmath>

namespace audio {

namespace {

// The gap to full gain shrinks by a factor e every 50 ms at 48 kHz (and the step below closes
// it after about 150 ms): quicker would make the level pump audibly.
constexpr float kRelease = 1.0f / 2400;
// A small constant step as well, so that the envelope reaches exactly 1 rather than creeping
// towards it and never letting a quiet mix through untouched.
constexpr float kReleaseStep = 1e-5f;

}  // namespace

float PeakLimiter::Released(float gain) const {
  return std::min(1.0f, gain + (1 - gain) * kRelease + kReleaseStep);
}

void PeakLimiter::Process(float* stereo, std::size_t frames) {
  for (std::size_t i = 0; i < frames; ++i, ++frame_) {
    const float left = stereo[2 * i], right = stereo[2 * i + 1];
    // Both ears take the same gain: the image stays where the pan put it.
    const float peak = std::max(std::fabs(left), std::fabs(right));
    const float need = peak > kThreshold ? kThreshold / peak : 1.0f;

    // Minimum of `need` over the last kWindow frames: a ring of rising values, the oldest
    // dropped first so that the ring never holds more than the window.
    if (minCount_ > 0 && minFrame_[minHead_] + kWindow <= frame_) {
      minHead_ = (minHead_ + 1) % kWindow;
      --minCount_;
    }
    while (minCount_ > 0 && minValue_[(minHead_ + minCount_ - 1) % kWindow] >= need) --minCount_;
    minValue_[(minHead_ + minCount_) % kWindow] = need;
    minFrame_[(minHead_ + minCount_) % kWindow] = frame_;
    ++minCount_;
    held_ = std::min(minValue_[minHead_], Released(held_));

    const std::size_t slot = frame_ % kWindow;
    if (envelope_[slot] < 1) --envelopeBelowOne_;
    envelopeSum_ += static_cast<double>(held_) - envelope_[slot];
    envelope_[slot] = held_;
    if (held_ < 1) ++envelopeBelowOne_;
    // Exactly 1 when the window holds nothing else: gains under 2^-23 (peaks far over full
    // scale) do not leave the running sum exactly as they entered it, and the error would carry
    // into every later limiting.
    if (envelopeBelowOne_ == 0) envelopeSum_ = kWindow;
    const float gain = envelopeBelowOne_ == 0 ? 1.0f : static_cast<float>(envelopeSum_ / kWindow);

    delay_[2 * slot] = left;
    delay_[2 * slot + 1] = right;
    const std::size_t oldest = (frame_ + 1) % kWindow;  // the frame kDelayFrames ago
    stereo[2 * i] = delay_[2 * oldest] * gain;
    stereo[2 * i + 1] = delay_[2 * oldest + 1] * gain;
    lastGain_ = gain;
  }
}

}  // namespace audio
