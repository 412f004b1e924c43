// The synthesized effects, measured as sound: length, clean ends, headroom, loudness, the pitch
// of each note and how the timbre moves (spectra and the spacing of zero crossings of the very
// buffers played, never the generator's formulas).
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "audio/sound_mixer.h"
#include "game/sound_effects.h"
#include "game/sound_synthesis.h"

using namespace audio;

namespace {

constexpr int kRate = 48000;
constexpr double kPi = 3.14159265358979323846;

float Peak(const std::vector<float>& s) {
  float most = 0;
  for (float x : s) most = std::max(most, std::fabs(x));
  return most;
}

std::size_t Frame(double seconds) { return static_cast<std::size_t>(seconds * kRate); }

// Share of the energy at or below `hz`, from a plain DFT of the whole buffer.
double EnergyBelow(const std::vector<float>& s, double hz) {
  const std::size_t n = s.size();
  double below = 0, total = 0;
  for (std::size_t k = 1; k <= n / 2; ++k) {
    double re = 0, im = 0;
    const double w = 2 * kPi * static_cast<double>(k) / static_cast<double>(n);
    for (std::size_t i = 0; i < n; ++i) {
      re += s[i] * std::cos(w * static_cast<double>(i));
      im -= s[i] * std::sin(w * static_cast<double>(i));
    }
    const double power = re * re + im * im;
    total += power;
    if (static_cast<double>(k) * kRate / static_cast<double>(n) <= hz) below += power;
  }
  return below / total;
}

// Power at `hz` over [from, to) seconds, through a Hann window.
double PowerAt(const std::vector<float>& s, double hz, double from, double to) {
  const std::size_t a = Frame(from), b = std::min(s.size(), Frame(to));
  double re = 0, im = 0;
  for (std::size_t i = a; i < b; ++i) {
    const double hann = 0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i - a) / (b - a));
    const double w = 2 * kPi * hz * static_cast<double>(i) / kRate;
    re += hann * s[i] * std::cos(w);
    im += hann * s[i] * std::sin(w);
  }
  return re * re + im * im;
}

// The frequency with the most energy between lo and hi Hz (1 Hz steps) over [from, to) s.
double LoudestBetween(const std::vector<float>& s, double lo, double hi, double from = 0,
                      double to = 1e9) {
  double best = lo, bestPower = -1;
  for (double f = lo; f <= hi; f += 1) {
    const double power = PowerAt(s, f, from, to);
    if (power > bestPower) {
      bestPower = power;
      best = f;
    }
  }
  return best;
}

// Pitch over [from, to) seconds from the spacing of upward zero crossings, each placed between
// its two samples.
double PitchBetween(const std::vector<float>& s, double from, double to) {
  const std::size_t a = Frame(from), b = std::min(s.size(), Frame(to));
  double first = -1, last = -1;
  int crossings = 0;
  for (std::size_t i = a + 1; i < b; ++i) {
    if (s[i - 1] < 0 && s[i] >= 0) {
      const double t = (static_cast<double>(i) - 1 + s[i - 1] / (s[i - 1] - s[i])) / kRate;
      if (first < 0) first = t;
      last = t;
      ++crossings;
    }
  }
  return crossings > 1 ? (crossings - 1) / (last - first) : 0;
}

double Correlation(const std::vector<float>& a, const std::vector<float>& b) {
  double ab = 0, aa = 0, bb = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    ab += a[i] * b[i];
    aa += a[i] * a[i];
    bb += b[i] * b[i];
  }
  return ab / std::sqrt(aa * bb);
}

double Rms(const std::vector<float>& s) {
  double sum = 0;
  for (float v : s) sum += v * v;
  return std::sqrt(sum / static_cast<double>(s.size()));
}

// A cue as it leaves the mixer in the middle of the window: its main sound and the two sides of
// its tail, spread as the game plays them.
std::vector<float> HeardInTheMiddle(const TEffectSamples& s) {
  SoundMixer mixer;
  mixer.Start(s.main.data(), s.main.size(), PanGain(0));
  mixer.Start(s.tailLeft.data(), s.tailLeft.size(), PanGain(-TSoundEffects::kTailSpread));
  mixer.Start(s.tailRight.data(), s.tailRight.size(), PanGain(TSoundEffects::kTailSpread));
  std::vector<float> out(2 * (s.main.size() + SoundMixer::kLatencyFrames));
  mixer.Mix(out.data(), out.size() / 2);
  return out;
}

// The RMS of the loudest 100 ms of a stereo stream, both ears together.
double ShortTermLoudness(const std::vector<float>& stereo) {
  const std::size_t window = 2 * Frame(0.1);
  double sum = 0, most = 0;
  for (std::size_t i = 0; i < stereo.size(); ++i) {
    sum += stereo[i] * stereo[i];
    if (i >= window) sum -= stereo[i - window] * stereo[i - window];
    most = std::max(most, sum);
  }
  return std::sqrt(most / static_cast<double>(window));
}

constexpr TSoundEffect kCues[] = {TSoundEffect::Serve, TSoundEffect::PlayerGoal,
                                  TSoundEffect::CpuGoal, TSoundEffect::MatchWon,
                                  TSoundEffect::MatchLost};

}  // namespace

// Every buffer the game registers: short enough for what it marks, silent at both ends (a jump
// from or to silence is a click), and with headroom under full scale. The cues' tails are as
// long as their main sound, so the three end together.
TEST(SoundSynthesis, ShortCleanEndsAndHeadroom) {
  struct Designed {
    const char* name;
    std::vector<float> samples;
    double atMostSeconds;  // a knock or hit is over before the next one in a fast rally; a goal
                           // cue before the serve that follows; a jingle before the menu returns
  };
  std::vector<Designed> all;
  for (int i = 0; i < kSoundEffectCount; ++i) {
    const auto effect = static_cast<TSoundEffect>(i);
    TEffectSamples s = SynthesizeEffect(effect, kRate);
    const bool jingle = effect == TSoundEffect::MatchWon || effect == TSoundEffect::MatchLost;
    const bool cue = jingle || effect == TSoundEffect::PlayerGoal ||
                     effect == TSoundEffect::CpuGoal || effect == TSoundEffect::Serve;
    const double most = jingle ? 1.5 : cue ? 0.5 : 0.1;
    if (cue) {
      EXPECT_EQ(s.tailLeft.size(), s.main.size()) << i;
      EXPECT_EQ(s.tailRight.size(), s.main.size()) << i;
      all.push_back({"a left tail", std::move(s.tailLeft), most});
      all.push_back({"a right tail", std::move(s.tailRight), most});
    } else {
      EXPECT_TRUE(s.tailLeft.empty() && s.tailRight.empty()) << i;
    }
    all.push_back({"a main sound", std::move(s.main), most});
  }
  all.push_back({"the crack", SynthesizeCushionAccent(kRate), 0.1});
  for (std::size_t k = 0; k < all.size(); ++k) {
    const Designed& d = all[k];
    SCOPED_TRACE(testing::Message() << d.name << ", buffer " << k);
    ASSERT_GT(d.samples.size(), 100u);
    EXPECT_LE(static_cast<double>(d.samples.size()) / kRate, d.atMostSeconds);
    const float peak = Peak(d.samples);
    EXPECT_GT(peak, 0.01f);
    EXPECT_LE(peak, 0.65f);  // room for a knock and a crack on top before the limiter works
    EXPECT_LT(std::fabs(d.samples.front()), 1e-4f);
    EXPECT_LT(std::fabs(d.samples.back()), 1e-4f);
    // The first and last half millisecond stay well below the peak.
    const std::size_t edge = kRate / 2000;
    for (std::size_t i = 0; i < edge; ++i)
      EXPECT_LT(std::fabs(d.samples[d.samples.size() - 1 - i]), 0.25f * peak) << i;
    EXPECT_LT(std::fabs(d.samples[1]), 0.05f * peak);
  }
}

TEST(SoundSynthesis, SameEffectEveryTime) {
  for (TSoundEffect e : {TSoundEffect::Cushion, TSoundEffect::MatchWon}) {
    const TEffectSamples a = SynthesizeEffect(e, kRate), b = SynthesizeEffect(e, kRate);
    EXPECT_EQ(a.main, b.main);
    EXPECT_EQ(a.tailLeft, b.tailLeft);
  }
}

// The knock is dull, the crack over it bright, the tick of a click high and faint.
TEST(SoundSynthesis, WhereTheNoiseEffectsLie) {
  EXPECT_GT(EnergyBelow(SynthesizeEffect(TSoundEffect::Cushion, kRate).main, 1000), 0.85);
  EXPECT_LT(EnergyBelow(SynthesizeCushionAccent(kRate), 2000), 0.25);
  EXPECT_LT(EnergyBelow(SynthesizeEffect(TSoundEffect::Click, kRate).main, 1500), 0.2);
}

// The paddles' hits: the player's a little higher than the computer's.
TEST(SoundSynthesis, PaddleHitsAtTheirPitch) {
  EXPECT_NEAR(LoudestBetween(SynthesizeEffect(TSoundEffect::PlayerPaddle, kRate).main, 200, 2000),
              520, 5);
  EXPECT_NEAR(LoudestBetween(SynthesizeEffect(TSoundEffect::CpuPaddle, kRate).main, 200, 2000), 440,
              5);
}

// Each note of the cues and jingles, measured in the middle of its time: the loudest frequency
// from a minor third below to a major third above, so that a note still ringing from before or
// a wrong octave would show.
TEST(SoundSynthesis, NotesAtTheirPitches) {
  struct Note {
    double start, length, hz;
  };
  struct Case {
    TSoundEffect effect;
    std::vector<Note> notes;
  };
  const Case cases[] = {
      {TSoundEffect::Serve, {{0.06, 0.15, 659.26}}},                         // up to E5
      {TSoundEffect::PlayerGoal, {{0, 0.11, 523.25}, {0.11, 0.2, 783.99}}},  // C5 G5
      {TSoundEffect::CpuGoal, {{0, 0.12, 392.00}, {0.12, 0.15, 261.63}}},    // G4 C4
      {TSoundEffect::MatchWon,                                               // C5 E5 G5 C6
       {{0, 0.15, 523.25}, {0.15, 0.15, 659.26}, {0.30, 0.15, 783.99}, {0.45, 0.4, 1046.50}}},
      {TSoundEffect::MatchLost,  // G4 F#4 F4 E4
       {{0, 0.2, 392.00}, {0.2, 0.2, 369.99}, {0.4, 0.2, 349.23}, {0.6, 0.3, 329.63}}},
  };
  for (const Case& c : cases) {
    const auto samples = SynthesizeEffect(c.effect, kRate).main;
    for (const Note& n : c.notes) {
      SCOPED_TRACE(testing::Message() << static_cast<int>(c.effect) << " at " << n.start);
      const double hz = LoudestBetween(samples, n.hz * 0.84, n.hz * 1.26, n.start + 0.25 * n.length,
                                       n.start + 0.75 * n.length);
      EXPECT_NEAR(hz, n.hz, n.hz * 0.006);
    }
  }
}

// The cues and jingles as heard in the middle of the window: one loudness for all (within
// 1 dB), under the knocks' and hits' peaks.
TEST(SoundSynthesis, CuesShareOneLoudness) {
  double quietest = 1e9, loudest = 0;
  for (TSoundEffect e : kCues) {
    SCOPED_TRACE(static_cast<int>(e));
    const auto heard = HeardInTheMiddle(SynthesizeEffect(e, kRate));
    const double loudness = ShortTermLoudness(heard);
    quietest = std::min(quietest, loudness);
    loudest = std::max(loudest, loudness);
    EXPECT_LT(Peak(heard), 0.6f);
  }
  EXPECT_LT(20 * std::log10(loudest / quietest), 1.0);
}

// Timbre, not plain tones: each cue's last note has partials above its fundamental, which die
// sooner than it does (the note is brighter struck than ringing), and the two sides of the tail
// carry real sound that differs from side to side (width).
TEST(SoundSynthesis, CuesHaveTimbreAndAWideTail) {
  struct Case {
    TSoundEffect effect;
    double noteAt, pitch;  // the last note: when it is fully struck, and its pitch
  };
  const Case cases[] = {{TSoundEffect::Serve, 0.06, 659.26},
                        {TSoundEffect::PlayerGoal, 0.115, 783.99},
                        {TSoundEffect::CpuGoal, 0.135, 261.63},
                        {TSoundEffect::MatchWon, 0.455, 1046.50},
                        {TSoundEffect::MatchLost, 0.615, 329.63}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.effect));
    const TEffectSamples s = SynthesizeEffect(c.effect, kRate);
    // The second and third partials' power over the fundamental's, early and later in the note.
    auto upperShare = [&](double from) {
      const double to = from + 0.04;
      return (PowerAt(s.main, 2 * c.pitch, from, to) + PowerAt(s.main, 3 * c.pitch, from, to)) /
             PowerAt(s.main, c.pitch, from, to);
    };
    const double struck = upperShare(c.noteAt), ringing = upperShare(c.noteAt + 0.08);
    EXPECT_GT(struck, 0.01);  // within 20 dB of the fundamental
    EXPECT_GT(struck, 2 * ringing);
    EXPECT_GT(Rms(s.tailLeft), 0.15 * Rms(s.main));
    EXPECT_GT(Rms(s.tailRight), 0.15 * Rms(s.main));
    EXPECT_LT(std::fabs(Correlation(s.tailLeft, s.tailRight)), 0.6);
  }
}

// Pitch that moves: the serve rises into its note, the computer's goal sags at its end, the lost
// match's last note wavers and sinks.
TEST(SoundSynthesis, PitchMovements) {
  const auto serve = SynthesizeEffect(TSoundEffect::Serve, kRate).main;
  EXPECT_LT(PitchBetween(serve, 0.004, 0.020), 0.93 * PitchBetween(serve, 0.08, 0.18));

  const auto cpuGoal = SynthesizeEffect(TSoundEffect::CpuGoal, kRate).main;
  EXPECT_LT(PitchBetween(cpuGoal, 0.38, 0.41), 0.975 * PitchBetween(cpuGoal, 0.18, 0.26));

  const auto lost = SynthesizeEffect(TSoundEffect::MatchLost, kRate).main;
  double low = 1e9, high = 0;
  for (double t = 0.80; t < 1.05; t += 0.02) {
    const double hz = PitchBetween(lost, t, t + 0.03);
    low = std::min(low, hz);
    high = std::max(high, hz);
  }
  EXPECT_GT(high / low, 1.008);  // the vibrato, more than a tenth of a semitone each way
  EXPECT_LT(PitchBetween(lost, 1.20, 1.24), 0.975 * PitchBetween(lost, 0.75, 0.85));
}
