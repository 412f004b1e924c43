// A small fixed-voice mixer: samples start as voices with a gain per ear, and Mix adds the
// playing voices into an interleaved stereo block, then through a peak limiter. Nothing
// allocates after construction, so Mix may run on an audio thread; the caller keeps Start and
// Mix apart (one lock, held briefly).
#pragma once

#include <array>
#include <cstddef>

#include "audio/peak_limiter.h"

namespace audio {

// Constant-power gains for pan -1 (left) .. +1 (right): the sum of their squares is 1.
struct StereoGain {
  float left, right;
};
StereoGain PanGain(float pan);

class SoundMixer {
 public:
  static constexpr int kVoices = 16;
  // A voice faded out goes to silence over this many frames (8 ms at 48 kHz): a cut that short
  // is heard as a stop, not as a click.
  static constexpr int kFadeFrames = 384;
  // What a voice's first frame waits in the mixer before it comes out: the limiter's look-ahead.
  static constexpr int kLatencyFrames = PeakLimiter::kDelayFrames;

  // Plays `frames` mono samples (not copied: they must outlive the mixer). With every voice busy
  // the one nearest its end gives way.
  void Start(const float* samples, std::size_t frames, StereoGain gain);
  // Silences every voice at once (a click if one was loud: FadeOutAll is the gentle stop).
  void StopAll();
  // Every playing voice fades to silence over kFadeFrames, then stops; voices started later
  // play in full.
  void FadeOutAll();
  // Writes `frames` stereo frames (left, right) into out: the voices' sum, limited to
  // PeakLimiter::kThreshold, kLatencyFrames late.
  void Mix(float* out, std::size_t frames);
  int Playing() const;

 private:
  struct Voice {
    const float* samples = nullptr;
    std::size_t frames = 0, position = 0;
    StereoGain gain{0, 0};
    int fadeLeft = 0;  // frames of fading left; 0 when not fading
  };
  std::array<Voice, kVoices> voices_{};
  PeakLimiter limiter_;
};

}  // namespace audio
