// A small fixed-voice mixer: samples start as voices with a gain per ear, and Mix adds the
// playing voices into an interleaved stereo block. Nothing allocates after construction, so
// Mix may run on an audio thread; the caller keeps Start and Mix apart (one lock, held briefly).
#pragma once

#include <array>
#include <cstddef>

namespace audio {

// Constant-power gains for pan -1 (left) .. +1 (right): the sum of their squares is 1.
struct StereoGain {
  float left, right;
};
StereoGain PanGain(float pan);

class SoundMixer {
 public:
  static constexpr int kVoices = 16;

  // Plays `frames` mono samples (not copied: they must outlive the mixer). With every voice busy
  // the one nearest its end gives way.
  void Start(const float* samples, std::size_t frames, StereoGain gain);
  void StopAll();
  // Writes `frames` stereo frames (left, right) into out: the voices' sum, clipped to -1 .. 1.
  void Mix(float* out, std::size_t frames);
  int Playing() const;

 private:
  struct Voice {
    const float* samples = nullptr;
    std::size_t frames = 0, position = 0;
    StereoGain gain{0, 0};
  };
  std::array<Voice, kVoices> voices_{};
};

}  // namespace audio
