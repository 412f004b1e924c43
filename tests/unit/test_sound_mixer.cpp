// The mixer: the pan law, voices that add and end, voices giving way and fading, and the peak
// limiter on the sum: a loud sum comes out scaled smoothly under full scale, never clipped, and a
// quiet one comes out exactly as summed; the gain settles at the ceiling, comes back over about
// 150 ms, and a burst leaves nothing behind once it has.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "audio/sound_mixer.h"
#include "game/sound_synthesis.h"

using namespace audio;

namespace {

constexpr int kRate = 48000;
constexpr double kPi = 3.14159265358979323846;
constexpr int kLate = SoundMixer::kLatencyFrames;
// Where the limiter holds a loud mix: a tenth under full scale.
constexpr float kCeiling = 0.9f;

// `frames` stereo frames of the mix, asked for in blocks of an odd size so that voices and the
// limiter's window cross block edges.
std::vector<float> MixFrames(SoundMixer& mixer, std::size_t frames, std::size_t block = 173) {
  std::vector<float> out(2 * frames);
  for (std::size_t at = 0; at < frames; at += block)
    mixer.Mix(out.data() + 2 * at, std::min(block, frames - at));
  return out;
}

std::vector<float> Sine(double hz, double level, double seconds) {
  std::vector<float> s(static_cast<std::size_t>(seconds * kRate));
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<float>(level * std::sin(2 * kPi * hz * static_cast<double>(i) / kRate));
  return s;
}

// Deterministic noise in -level .. level.
std::vector<float> Noise(double level, std::size_t frames, unsigned seed) {
  std::vector<float> s(frames);
  for (float& v : s) {
    seed = seed * 1664525u + 1013904223u;
    v = static_cast<float>(level * (static_cast<double>(seed >> 8) / (1 << 23) - 1));
  }
  return s;
}

struct Source {
  std::vector<float> samples;
  StereoGain gain;
  std::size_t at = 0;  // frame it starts on
};

// The voices' plain sum, frame by frame in the mixer's voice order: what the limiter gets.
std::vector<float> PlainSum(const std::vector<Source>& sources, std::size_t frames) {
  std::vector<float> sum(2 * frames, 0.0f);
  for (const Source& s : sources)
    for (std::size_t i = 0; i < s.samples.size() && s.at + i < frames; ++i) {
      sum[2 * (s.at + i)] += s.samples[i] * s.gain.left;
      sum[2 * (s.at + i) + 1] += s.samples[i] * s.gain.right;
    }
  return sum;
}

// A 480 Hz square wave (50 frames each way) in the left ear, `rightShare` of it in the right.
void AddSquare(std::vector<float>& stereo, float level, std::size_t frames,
               float rightShare = 0.5f) {
  for (std::size_t i = 0; i < frames; ++i) {
    const float v = (i / 50) % 2 ? -level : level;
    stereo.push_back(v);
    stereo.push_back(v * rightShare);
  }
}

// The stereo frames through a limiter of their own, in blocks of an odd size.
std::vector<float> Limit(std::vector<float> stereo) {
  PeakLimiter limiter;
  const std::size_t frames = stereo.size() / 2;
  for (std::size_t at = 0; at < frames; at += 173)
    limiter.Process(stereo.data() + 2 * at, std::min<std::size_t>(173, frames - at));
  return stereo;
}

// Plays the sources, each started on its frame, and returns the mix.
std::vector<float> Play(const std::vector<Source>& sources, std::size_t frames) {
  SoundMixer mixer;
  std::vector<float> out(2 * frames);
  std::size_t done = 0;
  while (done < frames) {
    std::size_t next = frames;
    for (const Source& s : sources) {
      if (s.at == done) mixer.Start(s.samples.data(), s.samples.size(), s.gain);
      if (s.at > done) next = std::min(next, s.at);
    }
    next = std::min(next, done + 200);
    mixer.Mix(out.data() + 2 * done, next - done);
    done = next;
  }
  return out;
}

}  // namespace

// Pan law and mixing: both ears at equal power in the middle, one ear alone at the edges;
// voices add and end when their samples do, all kLatencyFrames late.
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

  const std::vector<float> one(3, 0.25f), two(5, 0.5f);
  SoundMixer mixer;
  mixer.Start(one.data(), one.size(), {1, 0});
  mixer.Start(two.data(), two.size(), {1, 0.5f});
  const auto out = MixFrames(mixer, kLate + 8, 5);
  for (int i = 0; i < 2 * kLate; ++i) ASSERT_EQ(out[i], 0.0f) << i;
  const float expected[] = {0.75f, 0.25f, 0.75f, 0.25f, 0.75f, 0.25f, 0.5f, 0.25f,
                            0.5f,  0.25f, 0,     0,     0,     0,     0,    0};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(out[2 * kLate + i], expected[i]) << i;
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
  const auto out = MixFrames(mixer, kLate + 120);
  // The shortest (100 frames) gave way: 15 voices of 0.01 and the new one of 0.5 in the left.
  EXPECT_NEAR(out[2 * kLate], 0.5f + 0.15f, 1e-5);
  EXPECT_NEAR(out[2 * kLate + 1], 0.15f, 1e-5);
  // At frame 110 only the voices of 111 to 115 frames are left of the first ones.
  EXPECT_NEAR(out[2 * (kLate + 110)], 0.5f + 0.05f, 1e-5);
  EXPECT_NEAR(out[2 * (kLate + 110) + 1], 0.05f, 1e-5);
  mixer.StopAll();
  EXPECT_EQ(mixer.Playing(), 0);
}

// Fading out: what plays goes to silence in a straight ramp of kFadeFrames, in steps no voice
// could hear as a click, and then stops; a voice started afterwards plays in full.
TEST(SoundMixer, FadeOutAll) {
  const std::vector<float> held(20000, 0.5f);
  SoundMixer mixer;
  mixer.Start(held.data(), held.size(), {1, 1});
  const auto before = MixFrames(mixer, 1000);
  EXPECT_EQ(before[2 * 999], 0.5f);
  mixer.FadeOutAll();
  auto fading = MixFrames(mixer, 100);
  mixer.FadeOutAll();  // a second call does not restart the ramp
  const auto rest = MixFrames(mixer, kLate + SoundMixer::kFadeFrames);
  fading.insert(fading.end(), rest.begin(), rest.end());
  float last = 0.5f;
  for (int i = 0; i < kLate + SoundMixer::kFadeFrames + 100; ++i) {
    const float v = fading[2 * i];
    ASSERT_LE(v, last) << i;
    ASSERT_LE(last - v, 0.5f / SoundMixer::kFadeFrames + 1e-6f) << i;
    if (i >= kLate + SoundMixer::kFadeFrames) {
      ASSERT_EQ(v, 0.0f) << i;
    }
    last = v;
  }
  EXPECT_EQ(mixer.Playing(), 0);
  mixer.Start(held.data(), held.size(), {1, 1});
  const auto after = MixFrames(mixer, kLate + 10);
  EXPECT_EQ(after[2 * (kLate + 5)], 0.5f);
}

// Below the limiter's threshold the mix is the voices' plain sum, bit for bit, and so is a
// quiet passage after a loud one once the gain has recovered.
TEST(PeakLimiter, QuietMixPassesUntouched) {
  const std::size_t frames = 3 * kRate;
  std::vector<Source> sources = {
      {Noise(0.4, 20000, 1), {0.9f, 0.3f}, 0},
      {Sine(523.25, 0.45, 0.5), PanGain(0.2f), 150},
      {Noise(0.35, 1000, 2), {0.4f, 1.0f}, 9000},
  };
  // A loud second (peaks of 1.6 in both ears) and 1.5 s of quiet after it.
  const std::size_t loudAt = kRate, quietAt = kRate + kRate / 2;
  sources.push_back({Sine(440, 0.8, 0.4), {1, 1}, loudAt});
  sources.push_back({Sine(440, 0.8, 0.4), {1, 1}, loudAt});
  sources.push_back({Noise(0.4, kRate, 3), {0.7f, 0.7f}, quietAt + kRate / 2});
  const auto sum = PlainSum(sources, frames);
  const auto out = Play(sources, frames);
  float quietPeak = 0;
  for (std::size_t i = 0; i < 2 * frames; ++i)
    if (i < 2 * loudAt || i >= 2 * (quietAt + kRate / 2))
      quietPeak = std::max(quietPeak, std::fabs(sum[i]));
  ASSERT_LT(quietPeak, kCeiling);
  ASSERT_GT(quietPeak, 0.75f);  // close under it
  int differing = 0;
  for (std::size_t f = 0; f + kLate < frames; ++f) {
    if (f >= loudAt && f < quietAt + kRate / 2) continue;  // loud, then the gain recovering
    for (int ear = 0; ear < 2; ++ear)
      if (out[2 * (f + kLate) + ear] != sum[2 * f + ear]) ++differing;
  }
  EXPECT_EQ(differing, 0);
}

// A sum of voices over full scale comes out under the threshold, never clipped: the gain that
// brings it there moves smoothly, so each wave keeps its shape and no peak is flattened.
TEST(PeakLimiter, LoudSumKeepsItsShape) {
  const auto knock = SynthesizeEffect(TSoundEffect::Cushion, kRate).main;
  const auto crack = SynthesizeCushionAccent(kRate);
  const auto goal = SynthesizeEffect(TSoundEffect::PlayerGoal, kRate);
  struct Case {
    const char* name;
    std::vector<Source> sources;
  };
  const Case cases[] = {
      {"two tones in phase, 1.6 at their peaks",
       {{Sine(440, 0.8, 0.3), {1, 1}}, {Sine(440, 0.8, 0.3), {1, 1}}}},
      // Where the cue's loudest note meets the knock: the overlap that once clipped.
      {"a goal cue over a fast knock and its crack, all at the left edge",
       {{goal.main, {1, 0}},
        {goal.tailLeft, {1, 0}},
        {crack, {1, 0}, 5420},
        {knock, {1, 0}, 5420}}},
      {"sixteen loud noises",
       [] {
         std::vector<Source> many;
         for (unsigned v = 0; v < 16; ++v)
           many.push_back({Noise(0.5, 5000, v + 1), {0.8f, 0.6f}, 300 * v});
         return many;
       }()},
      {"one frame at three times full scale", {{{0, 0, 0.1f, 3.0f, -0.2f, 0}, {1, 1}, 500}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t frames = kRate / 2;
    const auto sum = PlainSum(c.sources, frames);
    const auto out = Play(c.sources, frames);
    float sumPeak = 0, outPeak = 0;
    for (float v : sum) sumPeak = std::max(sumPeak, std::fabs(v));
    for (float v : out) outPeak = std::max(outPeak, std::fabs(v));
    EXPECT_GT(sumPeak, 1.0f);
    EXPECT_LE(outPeak, kCeiling * 1.000001f);
    // The gain each frame got, where the frame is loud enough to read it: always between 0 and
    // 1, and changing between neighbouring frames by far less than a clipper's would.
    double lastGain = -1, largestStep = 0;
    int flatTops = 0;
    for (std::size_t f = 0; f + kLate < frames; ++f) {
      const float in =
          std::fabs(sum[2 * f]) > std::fabs(sum[2 * f + 1]) ? sum[2 * f] : sum[2 * f + 1];
      const float got = std::fabs(sum[2 * f]) > std::fabs(sum[2 * f + 1])
                            ? out[2 * (f + kLate)]
                            : out[2 * (f + kLate) + 1];
      if (std::fabs(in) < 0.05f) {
        lastGain = -1;
        continue;
      }
      const double gain = got / in;
      ASSERT_GT(gain, 0) << f;
      ASSERT_LE(gain, 1.000001) << f;
      if (lastGain >= 0) largestStep = std::max(largestStep, std::fabs(gain - lastGain));
      lastGain = gain;
      // Three frames in a row at one loud level: a flattened peak.
      if (f >= 2 && std::fabs(got) > 0.5f * outPeak) {
        const float a = out[2 * (f + kLate - 2)], b = out[2 * (f + kLate - 1)];
        if (std::fabs(a - b) < 1e-6f && std::fabs(b - out[2 * (f + kLate)]) < 1e-6f) ++flatTops;
      }
    }
    EXPECT_LT(largestStep, 0.01);
    EXPECT_EQ(flatTops, 0);
  }
}

// A steady wave comes out at the ceiling whatever its level over it, both ears scaled alike, and
// untouched under it: once the look-ahead window is full of it, every frame has the same gain.
TEST(PeakLimiter, SteadyLevelsSettleAtTheCeiling) {
  struct Case {
    float in, out;
  };
  const Case cases[] = {{0.5f, 0.5f}, {0.89f, 0.89f}, {0.92f, 0.9f}, {1.8f, 0.9f}, {30, 0.9f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    const std::size_t frames = kRate / 4;
    std::vector<float> in;
    AddSquare(in, c.in, frames);
    const auto out = Limit(in);
    int wrong = 0;
    for (std::size_t f = 0; f + kLate < frames; ++f) {
      const float left = in[2 * f] > 0 ? c.out : -c.out;
      if (c.in == c.out) {  // under the ceiling: bit for bit
        if (out[2 * (f + kLate)] != in[2 * f] || out[2 * (f + kLate) + 1] != in[2 * f + 1]) ++wrong;
      } else if (std::fabs(out[2 * (f + kLate)] - left) > 1e-6f ||
                 std::fabs(out[2 * (f + kLate) + 1] - left / 2) > 1e-6f) {
        ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// After a loud passage the gain comes back slowly, so the level does not pump: it closes its gap
// to 1 by a factor e every 50 ms, from when the last loud frame leaves the look-ahead window,
// plus a small steady step that lands it on 1 at last. From 0.5: 1 - 0.5/e = 0.82 at 50 ms,
// 1 - 0.5/e^2 = 0.93 at 100 ms, with the steps' 0.024 or so on top; back in full at about 155 ms.
TEST(PeakLimiter, GainRecoversOverAboutOneHundredAndFiftyMs) {
  const std::size_t loud = kRate / 10, frames = loud + kRate / 2;
  std::vector<float> in;
  AddSquare(in, 1.8f, loud);  // held at a gain of 0.5
  AddSquare(in, 0.45f, frames - loud);
  const auto out = Limit(in);
  // The gain the input frame `ms` after the last loud one got.
  auto gainAfter = [&](double ms) {
    const std::size_t f = loud - 1 + static_cast<std::size_t>(ms * kRate / 1000);
    return out[2 * (f + kLate)] / in[2 * f];
  };
  struct Point {
    double ms, low, high;
  };
  const Point points[] = {
      {0, 0.5, 0.5}, {10, 0.56, 0.61}, {50, 0.81, 0.85}, {100, 0.93, 0.97}, {140, 0.98, 0.999}};
  for (const Point& p : points) {
    SCOPED_TRACE(p.ms);
    EXPECT_GE(gainAfter(p.ms), p.low);
    EXPECT_LE(gainAfter(p.ms), p.high);
  }
  int touched = 0;
  for (std::size_t f = loud + 170 * kRate / 1000; f + kLate < frames; ++f)
    if (out[2 * (f + kLate)] != in[2 * f] || out[2 * (f + kLate) + 1] != in[2 * f + 1]) ++touched;
  EXPECT_EQ(touched, 0);
}

// Once the gain is back the limiter is as new: the same burst again comes out the same. The
// gain is a running sum over the window, and gains under 2^-23 (peaks over 0.9 * 2^23, a sample
// gone wrong) do not come out of it exactly as they went in: left in, that error would change
// how every later burst comes out.
TEST(PeakLimiter, SameBurstAfterRecoveryComesOutTheSame) {
  struct Case {
    const char* name;
    float level;
    std::size_t frames;
  };
  const Case cases[] = {{"a knock at three times full scale", 3, 300},
                        {"ten frames gone wrong at 1e8", 1e8f, 10},
                        {"a wave gone wrong at 1e15", 1e15f, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t period = c.frames + kRate / 2;  // the burst and half a second of quiet
    std::vector<float> in;
    for (int twice = 0; twice < 2; ++twice) {
      AddSquare(in, c.level, c.frames, 0.3f);
      AddSquare(in, 0.2f, period - c.frames, 0.3f);
    }
    const auto out = Limit(in);
    // Frame by frame from the first burst's first frame out (the delay line starts empty).
    int differing = 0;
    for (std::size_t i = 2 * kLate; i < 2 * period; ++i)
      if (out[i] != out[2 * period + i]) ++differing;
    EXPECT_EQ(differing, 0);
  }
}
