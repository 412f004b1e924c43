// Synthesis of the sound effects. The knocks, hits and the click are enveloped partials and
// filtered noise scaled to their own peak; the cues and jingles are struck notes (partials that
// each die at their own pace, a brightness that fades, pitch that moves) with a reverberant
// tail, all brought to one loudness.
#include "game/sound_synthesis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Equal-tempered pitches used by the cues and jingles, in Hz.
constexpr double kC4 = 261.63, kE4 = 329.63, kF4 = 349.23, kFs4 = 369.99, kG4 = 392.00;
constexpr double kB4 = 493.88, kC5 = 523.25, kE5 = 659.26, kG5 = 783.99, kC6 = 1046.50;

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

// ---- Struck notes for the cues and jingles ----

// sin(2 pi turns) from a polynomial: a library sine per partial and sample would take most of
// the start-up budget. Within 4e-6 of the true value, far below anything audible.
double SineOfTurns(double turns) {
  double p = turns - std::floor(turns);
  if (p >= 0.5) p -= 1;  // -0.5 .. 0.5
  if (p > 0.25) p = 0.5 - p;
  if (p < -0.25) p = -0.5 - p;
  const double x = 2 * kPi * p, x2 = x * x;
  return x * (1 - x2 / 6 * (1 - x2 / 20 * (1 - x2 / 42 * (1 - x2 / 72))));
}

// One partial of a note: its frequency as a multiple of the note's, its level and how fast it
// dies (a time constant in seconds): the upper ones die first, so a note darkens as it rings.
struct Partial {
  double ratio, level, decay;
};

struct Struck {
  double start, length;  // seconds; the note rings and is released to zero within its length
  double pitch;          // Hz
  double attack;         // seconds of a raised-cosine rise
  std::vector<Partial> partials;
  // The fundamental's frequency modulation: a modulator at fmRatio times the pitch, its index
  // falling with fmDecay: a bright, buzzy strike that mellows (a closing filter, cheaply).
  double fmRatio = 0, fmIndex = 0, fmDecay = 1;
  // Pitch movement: from glideFrom times the pitch up or down to it (time constant glideTime);
  // in the last droopShare of the note, a slide to droopTo times the pitch; vibrato of
  // vibratoDepth (a share of the pitch) at vibratoRate Hz from vibratoFrom seconds on.
  double glideFrom = 1, glideTime = 0.01;
  double droopTo = 1, droopShare = 0;
  double vibratoDepth = 0, vibratoRate = 0, vibratoFrom = 0;
};

void AddStruck(std::vector<float>& out, int rate, const Struck& n) {
  const std::size_t first = static_cast<std::size_t>(n.start * rate);
  const std::size_t count = std::min(static_cast<std::size_t>(n.length * rate),
                                     out.size() > first ? out.size() - first : 0);
  if (count < 2) return;
  const double length = static_cast<double>(count - 1) / rate;
  const double release = std::min(0.030, length / 3);
  const double droopFrom = length * (1 - n.droopShare);
  constexpr int kMaxPartials = 8;
  const std::size_t partials = std::min<std::size_t>(n.partials.size(), kMaxPartials);
  double phase[kMaxPartials] = {}, level[kMaxPartials], fall[kMaxPartials];
  for (std::size_t k = 0; k < partials; ++k) {
    level[k] = n.partials[k].level;
    fall[k] = std::exp(-1.0 / (n.partials[k].decay * rate));
  }
  const double glideFall = std::exp(-1.0 / (n.glideTime * rate));
  const double indexFall = std::exp(-1.0 / (n.fmDecay * rate));
  double glide = n.glideFrom - 1, index = n.fmIndex, modPhase = 0, vibratoPhase = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / rate;
    double bend = 1 + glide;
    if (t > droopFrom) bend *= 1 + (n.droopTo - 1) * (t - droopFrom) / (length - droopFrom);
    if (t > n.vibratoFrom && n.vibratoDepth > 0) {
      bend *= 1 + n.vibratoDepth * SineOfTurns(vibratoPhase);
      vibratoPhase += n.vibratoRate / rate;
    }
    const double step = n.pitch * bend / rate;  // turns per sample of the fundamental
    double shape = 1;
    if (t < n.attack) shape = 0.5 - 0.5 * std::cos(kPi * t / n.attack);
    if (length - t < release) shape *= 0.5 - 0.5 * std::cos(kPi * (length - t) / release);
    double wave = 0;
    if (n.fmIndex > 0) {
      const double mod = index / (2 * kPi) * SineOfTurns(modPhase);
      wave += level[0] * SineOfTurns(phase[0] + mod);
      modPhase += n.fmRatio * step;
      index *= indexFall;
    } else {
      wave += level[0] * SineOfTurns(phase[0]);
    }
    for (std::size_t k = 1; k < partials; ++k) wave += level[k] * SineOfTurns(phase[k]);
    for (std::size_t k = 0; k < partials; ++k) {
      phase[k] += n.partials[k].ratio * step;
      level[k] *= fall[k];
    }
    out[first + i] += static_cast<float>(wave * shape);
    glide *= glideFall;
  }
}

// A room's short answer to the dry sound: three damped feedback echoes and a diffusing
// all-pass (a small Schroeder reverberator), with delays of its own for each side so that the
// two sides differ and sound wide. Fades to zero over its last 40 ms.
std::vector<float> Tail(const std::vector<float>& dry, int rate, const double (&echoMs)[3],
                        double diffuseMs, double ringSeconds) {
  std::vector<float> out(dry.size(), 0.0f);
  for (double ms : echoMs) {
    const std::size_t delay = static_cast<std::size_t>(ms * 0.001 * rate);
    // Each pass round the loop loses the share that makes it die by 60 dB in ringSeconds.
    const double feedback = std::pow(10.0, -3.0 * ms * 0.001 / ringSeconds);
    std::vector<float> loop(delay, 0.0f);
    double damped = 0;
    for (std::size_t i = 0, at = 0; i < out.size(); ++i) {
      const double echo = loop[at];
      damped += 0.35 * (echo - damped);  // highs die faster in a room
      loop[at] = static_cast<float>(dry[i] + feedback * damped);
      out[i] += static_cast<float>(echo / 3);
      if (++at == delay) at = 0;
    }
  }
  const std::size_t delay = static_cast<std::size_t>(diffuseMs * 0.001 * rate);
  std::vector<float> line(delay, 0.0f);
  constexpr double kDiffuse = 0.6;
  for (std::size_t i = 0, at = 0; i < out.size(); ++i) {
    const double in = out[i], held = line[at];
    const double v = in + kDiffuse * held;
    out[i] = static_cast<float>(held - kDiffuse * v);
    line[at] = static_cast<float>(v);
    if (++at == delay) at = 0;
  }
  const std::size_t fade = std::min(out.size(), static_cast<std::size_t>(0.040 * rate));
  for (std::size_t i = 0; i < fade; ++i)
    out[out.size() - 1 - i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * i / fade));
  return out;
}

// The loudness of a cue as heard: the RMS of its loudest 100 ms, main sound and tail together.
double Loudness(const TEffectSamples& s, int rate) {
  const std::size_t window = static_cast<std::size_t>(0.1 * rate);
  double sum = 0, most = 0;
  std::vector<double> squares(s.main.size());
  for (std::size_t i = 0; i < s.main.size(); ++i) {
    const double v = s.main[i] + 0.5 * (s.tailLeft[i] + s.tailRight[i]);
    squares[i] = v * v;
    sum += squares[i];
    if (i >= window) sum -= squares[i - window];
    most = std::max(most, sum);
  }
  return std::sqrt(most / static_cast<double>(window));
}

// Every cue and jingle at this loudness, so that none stands out from the others.
constexpr double kCueLoudness = 0.17;

// The cue from its notes: `seconds` long in all, its tail `wet` times the dry level.
TEffectSamples Cue(int rate, double seconds, const std::vector<Struck>& notes, double wet) {
  TEffectSamples s;
  s.main = Silence(rate, seconds);
  for (const Struck& n : notes) AddStruck(s.main, rate, n);
  s.tailLeft = Tail(s.main, rate, {29.7, 37.1, 41.1}, 5.0, 0.7);
  s.tailRight = Tail(s.main, rate, {31.3, 35.9, 43.7}, 3.7, 0.7);
  for (float& v : s.tailLeft) v *= static_cast<float>(wet);
  for (float& v : s.tailRight) v *= static_cast<float>(wet);
  const float scale = static_cast<float>(kCueLoudness / Loudness(s, rate));
  for (auto* part : {&s.main, &s.tailLeft, &s.tailRight})
    for (float& v : *part) v *= scale;
  return s;
}

// A mallet on a bright bar: strong octave, a third partial and a short inharmonic shimmer.
std::vector<Partial> Bright(double ring) {
  return {{1, 1.0, ring}, {2, 0.45, ring / 2}, {3, 0.25, ring / 3.5}, {4.2, 0.12, ring / 8}};
}
// A soft, hollow tone: odd partials only, dying together, like a muted pipe.
std::vector<Partial> Hollow(double ring) {
  return {{1, 1.0, ring}, {3, 0.18, ring / 2}, {5, 0.06, ring / 3}};
}

// Notes one after another, `step` seconds apart, each ringing `ring` seconds (the last one
// `last`), then the tail.
std::vector<Struck> Line(std::initializer_list<double> pitches, double step, double last,
                         const Struck& like) {
  std::vector<Struck> notes;
  double start = 0;
  std::size_t index = 0;
  for (double pitch : pitches) {
    Struck n = like;
    n.start = start;
    n.pitch = pitch;
    const bool final = ++index == pitches.size();
    n.length = final ? last : step + 0.02;
    if (!final) {  // only the last note bends
      n.droopShare = 0;
      n.vibratoDepth = 0;
    }
    notes.push_back(n);
    start += step;
  }
  return notes;
}

TEffectSamples Dry(std::vector<float> main) {
  TEffectSamples s;
  s.main = std::move(main);
  return s;
}

}  // namespace

std::vector<float> SynthesizeCushionAccent(int sampleRate) { return Crack(sampleRate); }

TEffectSamples SynthesizeEffect(TSoundEffect effect, int rate) {
  switch (effect) {
    case TSoundEffect::Cushion:
      return Dry(Knock(rate));
    case TSoundEffect::PlayerPaddle:
      return Dry(Hit(rate, 520));
    case TSoundEffect::CpuPaddle:  // a little lower: the far paddle
      return Dry(Hit(rate, 440));
    case TSoundEffect::PlayerGoal: {
      // Up a fifth, bright and struck hard: good news.
      Struck like{0, 0, 0, 0.003, Bright(0.18), 2, 2.2, 0.05};
      return Cue(rate, 0.46, Line({kC5, kG5}, 0.11, 0.30, like), 0.30);
    }
    case TSoundEffect::CpuGoal: {
      // Down a fifth, hollow and soft, the last note sagging as it dies.
      Struck like{0, 0, 0, 0.012, Hollow(0.16), 1, 0.8, 0.06};
      like.droopTo = 0.94;
      like.droopShare = 0.35;
      return Cue(rate, 0.46, Line({kG4, kC4}, 0.12, 0.30, like), 0.30);
    }
    case TSoundEffect::Serve: {
      // The puck appears: a soft tone that rises a fourth into place, with an airy octave.
      Struck rise{0, 0.24, kE5, 0.040, {{1, 1.0, 0.12}, {2, 0.30, 0.05}, {3, 0.08, 0.03}},
                  1, 0.6,  0.05};
      rise.glideFrom = kB4 / kE5;
      rise.glideTime = 0.025;
      return Cue(rate, 0.36, {rise}, 0.35);
    }
    case TSoundEffect::MatchWon: {
      // A rising arpeggio that lands on a ringing chord, its top octave shimmering.
      Struck like{0, 0, 0, 0.003, Bright(0.22), 2, 2.0, 0.06};
      auto notes = Line({kC5, kE5, kG5, kC6}, 0.15, 0.62, like);
      for (double pitch : {kE5, kG5}) {
        Struck held = like;
        held.start = 0.45;
        held.length = 0.62;
        held.pitch = pitch;
        held.partials = {{1, 0.35, 0.30}, {2, 0.10, 0.12}, {1.003, 0.12, 0.30}};
        notes.push_back(held);
      }
      return Cue(rate, 1.25, notes, 0.28);
    }
    case TSoundEffect::MatchLost: {
      // A falling chromatic line, dull and slow, the last note wavering and sinking.
      Struck like{0, 0, 0, 0.015, Hollow(0.30), 1, 0.5, 0.10};
      like.vibratoDepth = 0.008;
      like.vibratoRate = 5.5;
      like.vibratoFrom = 0.15;
      like.droopTo = 0.95;
      like.droopShare = 0.30;
      return Cue(rate, 1.35, Line({kG4, kFs4, kF4, kE4}, 0.20, 0.70, like), 0.30);
    }
    case TSoundEffect::Click: {
      auto out = Silence(rate, 0.015);
      AddNote(out, rate, {0, 0.015, 2800, 1.0, 0.0005, 0.003, 0.004, 0.0, 0.0});
      Normalize(out, 0.15f);
      return Dry(out);
    }
  }
  return {};
}
