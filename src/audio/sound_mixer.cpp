// The mixer's voices, their fades and the pan law.
#include "audio/sound_mixer.h"

#include <algorithm>
#include <cmath>

namespace audio {

// Turns pan into an angle from 0 to a quarter turn: pan 0 gives about 0.707 per ear. NaN counts as
// centre, since clamp would let it through into the mix.
StereoGain PanGain(float pan) {
  const float p = std::clamp(std::isnan(pan) ? 0.0f : pan, -1.0f, 1.0f);
  const float angle = (p + 1) * 0.25f * 3.14159265f;
  return {std::cos(angle), std::sin(angle)};
}

void SoundMixer::Start(const float* samples, std::size_t frames, StereoGain gain) {
  if (!samples || frames == 0) return;
  Voice* chosen = &voices_[0];
  std::size_t leastLeft = static_cast<std::size_t>(-1);
  for (Voice& v : voices_) {
    if (!v.samples) {
      chosen = &v;
      break;
    }
    std::size_t left = v.frames - v.position;
    // A fading voice ends at whichever comes first: with 1000 samples but 100 fade frames left it
    // counts as 100.
    if (v.fadeLeft > 0) left = std::min(left, static_cast<std::size_t>(v.fadeLeft));
    if (left < leastLeft) {
      leastLeft = left;
      chosen = &v;
    }
  }
  *chosen = Voice{samples, frames, 0, gain, 0};
}

void SoundMixer::StopAll() { voices_.fill(Voice{}); }

void SoundMixer::FadeOutAll() {
  // A voice already fading keeps its ramp; restarting it would jump the level back up.
  for (Voice& v : voices_)
    if (v.samples && v.fadeLeft == 0) v.fadeLeft = kFadeFrames;
}

void SoundMixer::Mix(float* out, std::size_t frames) {
  std::fill(out, out + 2 * frames, 0.0f);
  for (Voice& v : voices_) {
    if (!v.samples) continue;
    std::size_t n = std::min(frames, v.frames - v.position);
    const float* s = v.samples + v.position;
    if (v.fadeLeft > 0) {
      // A straight ramp to zero: its steps (1 / kFadeFrames of the voice's level) are far
      // below anything the ear hears as a click.
      n = std::min(n, static_cast<std::size_t>(v.fadeLeft));
      for (std::size_t i = 0; i < n; ++i) {
        // fadeLeft carries over between blocks, so the ramp continues where it stopped: from 384
        // the first factor is 383/384 and the last is 0.
        const float fade = static_cast<float>(v.fadeLeft - static_cast<int>(i) - 1) / kFadeFrames;
        out[2 * i] += s[i] * v.gain.left * fade;
        out[2 * i + 1] += s[i] * v.gain.right * fade;
      }
      v.fadeLeft -= static_cast<int>(n);
      v.position += n;
      if (v.position == v.frames || v.fadeLeft == 0) v = Voice{};
      continue;
    }
    for (std::size_t i = 0; i < n; ++i) {
      out[2 * i] += s[i] * v.gain.left;
      out[2 * i + 1] += s[i] * v.gain.right;
    }
    v.position += n;
    // Clearing samples is what marks the slot free for Start.
    if (v.position == v.frames) v = Voice{};
  }
  // Runs even when no voice plays, so that the frames still in the limiter's delay line come out
  // and its gain recovers.
  limiter_.Process(out, frames);
}

int SoundMixer::Playing() const {
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(),
                                        [](const Voice& v) { return v.samples != nullptr; }));
}

}  // namespace audio
