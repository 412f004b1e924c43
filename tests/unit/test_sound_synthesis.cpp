// The synthesized effects, measured as sound: level, length, clean ends, and where their energy
// or pitch lies (a spectrum or the spacing of zero crossings, never the generator's formulas).
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "audio/sound_mixer.h"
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

// Pitch over [from, to) seconds from the spacing of upward zero crossings, each placed between
// its two samples.
double PitchBetween(const std::vector<float>& s, double from, double to) {
  const std::size_t a = static_cast<std::size_t>(from * kRate);
  const std::size_t b = std::min(s.size(), static_cast<std::size_t>(to * kRate));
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

// The frequency with the most energy between lo and hi Hz (1 Hz steps).
double LoudestBetween(const std::vector<float>& s, double lo, double hi) {
  double best = lo, bestPower = -1;
  for (double f = lo; f <= hi; f += 1) {
    double re = 0, im = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
      const double w = 2 * kPi * f * static_cast<double>(i) / kRate;
      re += s[i] * std::cos(w);
      im += s[i] * std::sin(w);
    }
    if (re * re + im * im > bestPower) {
      bestPower = re * re + im * im;
      best = f;
    }
  }
  return best;
}

struct Designed {
  const char* name;
  std::vector<float> samples;
  double seconds;
  float peak;
};

std::vector<Designed> AllEffects() {
  auto e = [](TSoundEffect effect) { return SynthesizeEffect(effect, kRate); };
  return {
      {"cushion knock", e(TSoundEffect::Cushion), 0.070, 0.50f},
      {"cushion crack", SynthesizeCushionAccent(kRate), 0.030, 0.35f},
      {"player's paddle", e(TSoundEffect::PlayerPaddle), 0.090, 0.60f},
      {"computer's paddle", e(TSoundEffect::CpuPaddle), 0.090, 0.60f},
      {"player's goal", e(TSoundEffect::PlayerGoal), 0.340, 0.55f},
      {"computer's goal", e(TSoundEffect::CpuGoal), 0.340, 0.45f},
      {"serve", e(TSoundEffect::Serve), 0.250, 0.25f},
      {"match won", e(TSoundEffect::MatchWon), 1.040, 0.60f},
      {"match lost", e(TSoundEffect::MatchLost), 1.220, 0.55f},
      {"click", e(TSoundEffect::Click), 0.015, 0.15f},
  };
}

}  // namespace

TEST(SoundSynthesis, LevelLengthAndCleanEnds) {
  for (const Designed& d : AllEffects()) {
    SCOPED_TRACE(d.name);
    ASSERT_FALSE(d.samples.empty());
    EXPECT_NEAR(static_cast<double>(d.samples.size()) / kRate, d.seconds, 0.001);
    EXPECT_NEAR(Peak(d.samples), d.peak, 0.005);  // within full scale by design
    // A jump from or to silence is a click: the first and last samples are silence, and the
    // first and last half millisecond stay well below the peak.
    EXPECT_LT(std::fabs(d.samples.front()), 1e-4f);
    EXPECT_LT(std::fabs(d.samples.back()), 1e-4f);
    const std::size_t edge = kRate / 2000;
    for (std::size_t i = 0; i < edge; ++i) {
      EXPECT_LT(std::fabs(d.samples[d.samples.size() - 1 - i]), 0.25f * d.peak) << i;
    }
    EXPECT_LT(std::fabs(d.samples[1]), 0.05f * d.peak);
  }
}

TEST(SoundSynthesis, SameEffectEveryTime) {
  EXPECT_EQ(SynthesizeEffect(TSoundEffect::Cushion, kRate),
            SynthesizeEffect(TSoundEffect::Cushion, kRate));
}

// The knock is dull, the crack over it bright, the tick of a click high and faint.
TEST(SoundSynthesis, WhereTheNoiseEffectsLie) {
  EXPECT_GT(EnergyBelow(SynthesizeEffect(TSoundEffect::Cushion, kRate), 1000), 0.85);
  EXPECT_LT(EnergyBelow(SynthesizeCushionAccent(kRate), 2000), 0.25);
  EXPECT_LT(EnergyBelow(SynthesizeEffect(TSoundEffect::Click, kRate), 1500), 0.2);
}

// The paddles' hits: the player's a little higher than the computer's.
TEST(SoundSynthesis, PaddleHitsAtTheirPitch) {
  EXPECT_NEAR(LoudestBetween(SynthesizeEffect(TSoundEffect::PlayerPaddle, kRate), 200, 2000), 520,
              5);
  EXPECT_NEAR(LoudestBetween(SynthesizeEffect(TSoundEffect::CpuPaddle, kRate), 200, 2000), 440, 5);
  EXPECT_NEAR(LoudestBetween(SynthesizeEffect(TSoundEffect::Serve, kRate), 200, 2000), 659, 5);
}

// Each note of the cues and jingles, measured in the middle of its time.
TEST(SoundSynthesis, NotesAtTheirPitches) {
  struct Note {
    double start, length, hz;
  };
  struct Case {
    TSoundEffect effect;
    std::vector<Note> notes;
  };
  const Case cases[] = {
      {TSoundEffect::PlayerGoal, {{0, 0.12, 523.25}, {0.12, 0.22, 783.99}}},  // C5 G5
      {TSoundEffect::CpuGoal, {{0, 0.12, 392.00}, {0.12, 0.22, 261.63}}},     // G4 C4
      {TSoundEffect::MatchWon,                                                // C5 E5 G5 C6
       {{0, 0.16, 523.25}, {0.16, 0.16, 659.26}, {0.32, 0.16, 783.99}, {0.48, 0.56, 1046.50}}},
      {TSoundEffect::MatchLost,  // G4 F#4 F4 E4
       {{0, 0.22, 392.00}, {0.22, 0.22, 369.99}, {0.44, 0.22, 349.23}, {0.66, 0.56, 329.63}}},
  };
  for (const Case& c : cases) {
    const auto samples = SynthesizeEffect(c.effect, kRate);
    for (const Note& n : c.notes) {
      SCOPED_TRACE(testing::Message() << static_cast<int>(c.effect) << " at " << n.start);
      const double hz = PitchBetween(samples, n.start + 0.25 * n.length, n.start + 0.75 * n.length);
      EXPECT_NEAR(hz, n.hz, n.hz * 0.005);
    }
  }
}

// Pan law and mixing: both ears at equal power in the middle, one ear alone at the edges;
// voices add, end when their samples do, and the sum never leaves full scale.
TEST(SoundMixer, PanAndMix) {
  struct Case {
    float pan, left, right;
  };
  const Case cases[] = {{-1, 1, 0},
                        {0, 0.70710678f, 0.70710678f},
                        {1, 0, 1},
                        {-5, 1, 0},
                        {NAN, 0.70710678f, 0.70710678f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pan);
    const StereoGain g = PanGain(c.pan);
    EXPECT_NEAR(g.left, c.left, 1e-6);
    EXPECT_NEAR(g.right, c.right, 1e-6);
  }

  const std::vector<float> one(3, 0.5f), two(5, 0.75f);
  SoundMixer mixer;
  mixer.Start(one.data(), one.size(), {1, 0});
  mixer.Start(two.data(), two.size(), {1, 0.5f});
  float out[8];
  mixer.Mix(out, 4);
  const float expected[8] = {1, 0.375f, 1, 0.375f, 1, 0.375f, 0.75f, 0.375f};  // 1.25 clipped
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(out[i], expected[i]) << i;
  EXPECT_EQ(mixer.Playing(), 1);
  mixer.Mix(out, 4);
  const float rest[8] = {0.75f, 0.375f, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(out[i], rest[i]) << i;
  EXPECT_EQ(mixer.Playing(), 0);
}

// With every voice busy a new effect takes the voice nearest its end, and stopping clears all.
TEST(SoundMixer, FullMixerGivesWayAndStops) {
  std::vector<std::vector<float>> buffers;
  for (int i = 0; i < SoundMixer::kVoices; ++i) buffers.emplace_back(100 + i, 0.01f);
  SoundMixer mixer;
  for (const auto& b : buffers) mixer.Start(b.data(), b.size(), {1, 1});
  const std::vector<float> loud(1000, 0.5f);
  mixer.Start(loud.data(), loud.size(), {1, 0});
  EXPECT_EQ(mixer.Playing(), SoundMixer::kVoices);
  float out[2 * 120];
  mixer.Mix(out, 120);
  // The shortest (100 frames) gave way: 15 voices of 0.01 and the new one of 0.5 in the left.
  EXPECT_NEAR(out[0], 0.5f + 0.15f, 1e-5);
  EXPECT_NEAR(out[1], 0.15f, 1e-5);
  // At frame 110 only the voices of 111 to 115 frames are left of the first ones.
  EXPECT_NEAR(out[2 * 110], 0.5f + 0.05f, 1e-5);
  EXPECT_NEAR(out[2 * 110 + 1], 0.05f, 1e-5);
  mixer.StopAll();
  EXPECT_EQ(mixer.Playing(), 0);
}
