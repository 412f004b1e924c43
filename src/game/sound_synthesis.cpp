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

// sin(2 pi turns) from a polynomial, without a branch: a library sine per partial and sample,
// or one that branches on the quadrant, would take most of the start-up budget. Within 4e-6 of
// the true value, far below anything audible. Turns must be above -16.
double SineOfTurns(double turns) {
  const double shifted = turns + 16.5;
  const double p =
      shifted - static_cast<double>(static_cast<long long>(shifted)) - 0.5;  // -0.5 .. 0.5
  const double r = 0.25 - std::fabs(0.25 - std::fabs(p));  // 0 .. 0.25, same sine as |p|
  const double x = 2 * kPi * r, x2 = x * x;
  // Products with constant reciprocals: without fast-math a division stays a division.
  return std::copysign(
      x * (1 -
           x2 * (1.0 / 6) * (1 - x2 * (1.0 / 20) * (1 - x2 * (1.0 / 42) * (1 - x2 * (1.0 / 72))))),
      p);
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

// cos and sin of a phase that advances by a fixed step each sample: one complex product per
// sample instead of a sine.
struct Phasor {
  double c = 1, s = 0, stepC = 1, stepS = 0;
  void SetStep(double turns) {
    stepC = std::cos(2 * kPi * turns);
    stepS = std::sin(2 * kPi * turns);
  }
  void Advance() {
    const double nextC = c * stepC - s * stepS;
    s = s * stepC + c * stepS;
    c = nextC;
  }
  // Rounding makes the length drift; pulled back to 1 now and then.
  void Renormalize() {
    const double g = (3 - (c * c + s * s)) / 2;
    c *= g;
    s *= g;
  }
};

void AddStruck(std::vector<float>& out, int rate, const Struck& n) {
  const std::size_t first = static_cast<std::size_t>(n.start * rate);
  const std::size_t count = std::min(static_cast<std::size_t>(n.length * rate),
                                     out.size() > first ? out.size() - first : 0);
  if (count < 2) return;
  const double length = static_cast<double>(count - 1) / rate;
  const double release = std::min(0.030, length / 3);
  const double droopFrom = length * (1 - n.droopShare);
  const bool bends = n.glideFrom != 1 || n.droopShare > 0 || n.vibratoDepth > 0;
  // A bending note is retuned every kSegment samples (1.3 ms at 48 kHz), its phase unbroken.
  constexpr std::size_t kSegment = 64;
  constexpr int kMaxPartials = 8;
  const std::size_t partials = std::min<std::size_t>(n.partials.size(), kMaxPartials);
  Phasor partial[kMaxPartials], modulator;  // partial[0]: see carrier
  double level[kMaxPartials], fall[kMaxPartials];
  for (std::size_t k = 0; k < partials; ++k) {
    level[k] = n.partials[k].level;
    fall[k] = std::exp(-1.0 / (n.partials[k].decay * rate));
  }
  const double indexFall = std::exp(-1.0 / (n.fmDecay * rate));
  double index = n.fmIndex;
  std::size_t upper[kMaxPartials], live = 0;  // the upper partials still heard
  // The fundamental as heard, its phase pushed by the modulator (`pushed`, radians).
  Phasor carrier;
  double pushed = 0;
  const double perSample = 1.0 / rate, perAttack = 0.5 / n.attack, perRelease = 0.5 / release;
  for (std::size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) * perSample;
    if (i % kSegment == 0) {
      if (i == 0 || bends) {
        const double mid = t + 0.5 * kSegment / rate;
        double bend = 1 + (n.glideFrom - 1) * std::exp(-mid / n.glideTime);
        if (mid > droopFrom)
          bend *= 1 + (n.droopTo - 1) * std::min(1.0, (mid - droopFrom) / (length - droopFrom));
        if (mid > n.vibratoFrom && n.vibratoDepth > 0)
          bend *= 1 + n.vibratoDepth * std::sin(2 * kPi * n.vibratoRate * (mid - n.vibratoFrom));
        const double step = n.pitch * bend / rate;  // turns per sample of the fundamental
        carrier.SetStep(n.partials[0].ratio * step);
        for (std::size_t k = 1; k < partials; ++k) partial[k].SetStep(n.partials[k].ratio * step);
        modulator.SetStep(n.fmRatio * step);
      }
      for (std::size_t k = 1; k < partials; ++k) partial[k].Renormalize();
      modulator.Renormalize();
      carrier.Renormalize();
      // The upper partials die within a fraction of the note: once under -100 dB they are
      // dropped rather than computed to the end.
      live = 0;
      for (std::size_t k = 1; k < partials; ++k)
        if (level[k] > 1e-5) upper[live++] = k;
    }
    double shape = 1;  // raised-cosine ends: cos(pi u) = sin(2 pi (u / 2 + 1/4))
    if (t < n.attack) shape = 0.5 - 0.5 * SineOfTurns(t * perAttack + 0.25);
    if (length - t < release) shape *= 0.5 - 0.5 * SineOfTurns((length - t) * perRelease + 0.25);
    // The fundamental, its phase pushed by the modulator by index * sin(modulator): the push
    // changes by at most a few tenths of a radian from one sample to the next, so the carrier
    // turns by its own step times e^(i change), the latter from short series (within 1e-7).
    // Once the index is down to 0.01 its sidebands are 46 dB under the note and the plain tone
    // goes on.
    if (index > 0.01) {
      const double push = index * modulator.s, change = push - pushed, c2 = change * change;
      const double turnC = 1 - c2 * 0.5 * (1 - c2 * (1.0 / 12) * (1 - c2 * (1.0 / 30)));
      const double turnS =
          change * (1 - c2 * (1.0 / 6) * (1 - c2 * (1.0 / 20) * (1 - c2 * (1.0 / 42))));
      const double nextC = carrier.c * turnC - carrier.s * turnS;
      carrier.s = carrier.s * turnC + carrier.c * turnS;
      carrier.c = nextC;
      pushed = push;
      index *= indexFall;
    }
    double wave = level[0] * carrier.s;
    carrier.Advance();
    level[0] *= fall[0];
    for (std::size_t j = 0; j < live; ++j) {
      const std::size_t k = upper[j];
      wave += level[k] * partial[k].s;
      partial[k].Advance();
      level[k] *= fall[k];
    }
    modulator.Advance();
    out[first + i] += static_cast<float>(wave * shape);
  }
}

// A room's short answer to the dry sound: for each side three damped feedback echoes and a
// diffusing all-pass (a small Schroeder reverberator), the sides with delays of their own so
// that they differ and sound wide. The room runs at a quarter of the rate (its echoes are dull:
// there is little up there to lose, and it is a quiet layer) and is brought back up by
// interpolation; both sides fade to zero over their last 40 ms.
struct Room {
  double echoMs[3];
  double diffuseMs;
};

void AddTails(TEffectSamples& s, int rate, const Room (&sides)[2], double ringSeconds, double wet) {
  constexpr std::size_t kDown = 4;
  const std::size_t size = s.main.size(), few = size / kDown + 2;
  const double fewRate = static_cast<double>(rate) / kDown;
  std::vector<float> in(few, 0.0f);
  for (std::size_t i = 0; i < size; ++i) in[i / kDown] += s.main[i] * (1.0f / kDown);
  // The six echoes run side by side in one pass: their damping filters are independent chains.
  constexpr int kEchoes = 6;
  std::vector<float> loop[kEchoes], wetFew[2] = {std::vector<float>(few), std::vector<float>(few)};
  std::size_t delay[kEchoes], at[kEchoes] = {};
  float feedback[kEchoes], damped[kEchoes] = {};
  for (int e = 0; e < kEchoes; ++e) {
    const double ms = sides[e / 3].echoMs[e % 3];
    delay[e] = static_cast<std::size_t>(ms * 0.001 * fewRate);
    loop[e].assign(delay[e], 0.0f);
    // Each pass round the loop loses the share that makes it die by 60 dB in ringSeconds.
    feedback[e] = static_cast<float>(std::pow(10.0, -3.0 * ms * 0.001 / ringSeconds));
  }
  const float share = static_cast<float>(wet / 3);
  for (std::size_t i = 0; i < few; ++i) {
    float sum[2] = {0, 0};
    for (int e = 0; e < kEchoes; ++e) {
      float& slot = loop[e][at[e]];
      const float echo = slot;
      damped[e] += 0.7f * (echo - damped[e]);  // highs die faster in a room
      slot = in[i] + feedback[e] * damped[e];
      sum[e / 3] += echo;
      if (++at[e] == delay[e]) at[e] = 0;
    }
    wetFew[0][i] = sum[0] * share;
    wetFew[1][i] = sum[1] * share;
  }
  std::vector<float>* outs[2] = {&s.tailLeft, &s.tailRight};
  const std::size_t fade = std::min(size, static_cast<std::size_t>(0.040 * rate));
  for (int side = 0; side < 2; ++side) {
    std::vector<float>& w = wetFew[side];
    const std::size_t diffuse = static_cast<std::size_t>(sides[side].diffuseMs * 0.001 * fewRate);
    std::vector<float> line(diffuse, 0.0f);
    constexpr float kDiffuse = 0.6f;
    for (std::size_t i = 0, k = 0; i < few; ++i) {
      const float held = line[k];
      const float v = w[i] + kDiffuse * held;
      w[i] = held - kDiffuse * v;
      line[k] = v;
      if (++k == diffuse) k = 0;
    }
    std::vector<float>& out = *outs[side];
    out.resize(size);
    for (std::size_t j = 0, i = 0; i < size; ++j)
      for (std::size_t r = 0; r < kDown && i < size; ++r, ++i)
        out[i] = w[j] + static_cast<float>(r) * (1.0f / kDown) * (w[j + 1] - w[j]);
    for (std::size_t i = 0; i < fade; ++i)
      out[size - 1 - i] *=
          static_cast<float>(0.5 - 0.5 * SineOfTurns(0.5 * static_cast<double>(i) / fade + 0.25));
  }
}

// The loudness of a cue as heard: the RMS of its loudest 100 ms (to the nearest 10 ms), main
// sound and tail together.
double Loudness(const TEffectSamples& s, int rate) {
  const std::size_t block = static_cast<std::size_t>(0.01 * rate);
  constexpr std::size_t kBlocks = 10;
  double blocks[kBlocks] = {}, sum = 0, most = 0;
  for (std::size_t start = 0, b = 0; start < s.main.size(); start += block, ++b) {
    double energy = 0;
    for (std::size_t i = start; i < std::min(start + block, s.main.size()); ++i) {
      const double v = s.main[i] + 0.5 * (s.tailLeft[i] + s.tailRight[i]);
      energy += v * v;
    }
    sum += energy - blocks[b % kBlocks];
    blocks[b % kBlocks] = energy;
    most = std::max(most, sum);
  }
  return std::sqrt(most / static_cast<double>(block * kBlocks));
}

// Every cue and jingle at this loudness, so that none stands out from the others.
constexpr double kCueLoudness = 0.2;

// The cue from its notes: `seconds` long in all, its tail `wet` times the dry level.
TEffectSamples Cue(int rate, double seconds, const std::vector<Struck>& notes, double wet) {
  TEffectSamples s;
  s.main = Silence(rate, seconds);
  for (const Struck& n : notes) AddStruck(s.main, rate, n);
  AddTails(s, rate, {{{29.7, 37.1, 41.1}, 5.0}, {{31.3, 35.9, 43.7}, 3.7}}, 0.7, wet);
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
      // The chord's E5 and G5 ring under the last note, the G5 doubled a hair sharp so that
      // the two beat slowly.
      for (double ratio : {kE5 / kC6, kG5 / kC6, 1.003 * kG5 / kC6})
        notes.back().partials.push_back({ratio, 0.3, 0.30});
      return Cue(rate, 1.25, notes, 0.28);
    }
    case TSoundEffect::MatchLost: {
      // A falling chromatic line, dull and slow, the last note wavering and sinking.
      Struck like{0, 0, 0, 0.015, Hollow(0.30), 1, 0.9, 0.05};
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
