// Synthesis of the sound effects: each is a sum of enveloped partials and filtered noise, scaled
// to its own peak level so that the effects sit together at a moderate volume.
#include "game/sound_synthesis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Equal-tempered pitches used by the cues and jingles, in Hz.
constexpr double kC4 = 261.63, kE4 = 329.63, kF4 = 349.23, kFs4 = 369.99, kG4 = 392.00;
constexpr double kC5 = 523.25, kE5 = 659.26, kG5 = 783.99, kC6 = 1046.50;

// The effects' own noise, so that making them never moves the game's random sequence.
class Noise {
 public:
  double Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<double>(state_ >> 11) / 4503599627370496.0 - 1.0;  // -1 .. 1
  }

 private:
  std::uint64_t state_ = 0x9E3779B97F4A7C15ull;
};

// A note's shape: a raised-cosine attack from zero, an exponential decay, and a raised-cosine
// release that reaches zero on the note's last sample. Returns 0 outside the note.
double Envelope(double t, double length, double attack, double decay, double release) {
  if (t < 0 || t > length) return 0;
  double e = decay > 0 ? std::exp(-t / decay) : 1.0;
  if (t < attack) e *= 0.5 - 0.5 * std::cos(kPi * t / attack);
  const double left = length - t;
  if (left < release) e *= 0.5 - 0.5 * std::cos(kPi * left / release);
  return e;
}

struct Note {
  double start, length;  // seconds
  double pitch;          // Hz of the fundamental
  double amplitude;
  double attack, decay, release;  // seconds (decay: time constant; 0 holds the level)
  double second, third;           // levels of the 2nd and 3rd harmonics, for the timbre
};

// The partials come from one rotating phasor and the decay from a running factor rather than a
// sine and an exponential per sample: the whole set of effects is made in a few milliseconds.
void AddNote(std::vector<float>& out, int rate, const Note& n) {
  const int first = static_cast<int>(n.start * rate);
  const int count = static_cast<int>(n.length * rate);
  const double length = static_cast<double>(count - 1) / rate;
  const double turnC = std::cos(2 * kPi * n.pitch / rate),
               turnS = std::sin(2 * kPi * n.pitch / rate);
  const double fall = n.decay > 0 ? std::exp(-1.0 / (n.decay * rate)) : 1.0;
  double c = 1, s = 0, level = n.amplitude;
  for (int i = 0; i < count && first + i < static_cast<int>(out.size()); ++i) {
    const double t = static_cast<double>(i) / rate;
    // sin 2w = 2 sin w cos w; sin 3w = sin w (3 - 4 sin^2 w).
    const double wave = s + n.second * 2 * s * c + n.third * s * (3 - 4 * s * s);
    double shape = level;
    if (t < n.attack) shape *= 0.5 - 0.5 * std::cos(kPi * t / n.attack);
    if (length - t < n.release) shape *= 0.5 - 0.5 * std::cos(kPi * (length - t) / n.release);
    out[first + i] += static_cast<float>(wave * shape);
    const double nextC = c * turnC - s * turnS;
    s = s * turnC + c * turnS;
    c = nextC;
    level *= fall;
  }
}

// Scales to the wanted peak; the envelopes already put the ends at zero.
void Normalize(std::vector<float>& out, float peak) {
  float most = 0;
  for (float s : out) most = std::max(most, std::fabs(s));
  if (most <= 0) return;
  for (float& s : out) s *= peak / most;
}

std::vector<float> Silence(int rate, double seconds) {
  return std::vector<float>(static_cast<std::size_t>(seconds * rate + 0.5), 0.0f);
}

// A felt-and-wood knock: a low partial that drops in pitch as it dies, over low-passed noise.
std::vector<float> Knock(int rate) {
  auto out = Silence(rate, 0.070);
  Noise noise;
  double phase = 0, low = 0;
  const double length = static_cast<double>(out.size() - 1) / rate;
  const double smooth = 1 - std::exp(-2 * kPi * 600.0 / rate);  // one-pole low-pass at 600 Hz
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    phase += 2 * kPi * (140 + 90 * std::exp(-t / 0.012)) / rate;
    low += smooth * (noise.Next() - low);
    const double body = std::sin(phase) * Envelope(t, length, 0.002, 0.018, 0.010);
    const double thud = low * Envelope(t, length, 0.001, 0.008, 0.010);
    out[i] = static_cast<float>(body + 1.5 * thud);
  }
  Normalize(out, 0.50f);
  return out;
}

// The crack of a fast puck: high-passed noise and a high partial, over in a few milliseconds.
std::vector<float> Crack(int rate) {
  auto out = Silence(rate, 0.030);
  Noise noise;
  double low = 0;
  const double length = static_cast<double>(out.size() - 1) / rate;
  const double smooth = 1 - std::exp(-2 * kPi * 2000.0 / rate);  // what remains is above 2 kHz
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double n = noise.Next();
    low += smooth * (n - low);
    const double high = (n - low) + 0.6 * std::sin(2 * kPi * 3200 * t);
    out[i] = static_cast<float>(high * Envelope(t, length, 0.0005, 0.004, 0.004));
  }
  Normalize(out, 0.35f);
  return out;
}

// A paddle's hit: a hard plastic tone with a short noise transient on top.
std::vector<float> Hit(int rate, double pitch) {
  auto out = Silence(rate, 0.090);
  AddNote(out, rate, {0, 0.090, pitch, 1.0, 0.001, 0.022, 0.015, 0.35, 0.15});
  Noise noise;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    out[i] += static_cast<float>(0.5 * noise.Next() * Envelope(t, 0.012, 0.0005, 0.003, 0.003));
  }
  Normalize(out, 0.60f);
  return out;
}

// Notes one after the other, each `step` seconds apart, the last one `last` seconds long.
std::vector<float> Melody(int rate, std::initializer_list<double> pitches, double step, double last,
                          double decay, double second, float peak) {
  const double total = step * static_cast<double>(pitches.size() - 1) + last;
  auto out = Silence(rate, total);
  double start = 0;
  std::size_t index = 0;
  for (double pitch : pitches) {
    const bool final = ++index == pitches.size();
    const double length = final ? last : step;
    AddNote(out, rate,
            {start, length, pitch, 1.0, 0.006, final ? decay * 2 : decay, 0.020, second, 0.05});
    start += step;
  }
  Normalize(out, peak);
  return out;
}

}  // namespace

std::vector<float> SynthesizeCushionAccent(int sampleRate) { return Crack(sampleRate); }

std::vector<float> SynthesizeEffect(TSoundEffect effect, int rate) {
  switch (effect) {
    case TSoundEffect::Cushion:
      return Knock(rate);
    case TSoundEffect::PlayerPaddle:
      return Hit(rate, 520);
    case TSoundEffect::CpuPaddle:  // a little lower: the far paddle
      return Hit(rate, 440);
    case TSoundEffect::PlayerGoal:  // up a fifth: good news
      return Melody(rate, {kC5, kG5}, 0.120, 0.220, 0.15, 0.25, 0.55f);
    case TSoundEffect::CpuGoal:  // down a fifth, softer
      return Melody(rate, {kG4, kC4}, 0.120, 0.220, 0.15, 0.10, 0.45f);
    case TSoundEffect::Serve: {
      // A soft swell as the puck fades in.
      auto out = Silence(rate, 0.250);
      AddNote(out, rate, {0, 0.250, kE5, 1.0, 0.060, 0.120, 0.080, 0.0, 0.0});
      Normalize(out, 0.25f);
      return out;
    }
    case TSoundEffect::MatchWon:  // a rising arpeggio to the octave
      return Melody(rate, {kC5, kE5, kG5, kC6}, 0.160, 0.560, 0.25, 0.20, 0.60f);
    case TSoundEffect::MatchLost:  // a falling chromatic line
      return Melody(rate, {kG4, kFs4, kF4, kE4}, 0.220, 0.560, 0.40, 0.10, 0.55f);
    case TSoundEffect::Click: {
      auto out = Silence(rate, 0.015);
      AddNote(out, rate, {0, 0.015, 2800, 1.0, 0.0005, 0.003, 0.004, 0.0, 0.0});
      Normalize(out, 0.15f);
      return out;
    }
  }
  return {};
}
