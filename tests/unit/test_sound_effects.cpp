// The game's effects on an output: which registered sample each effect plays, at what gain, and
// the cushion's crack that grows with the puck's speed over a knock that never falls below half.
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound_effects.h"
#include "game/sound_synthesis.h"
#include "support/game_harness.h"
#include "support/recording_output.h"

using testing_support::GameHarness;
using testing_support::RecordingOutput;

namespace {

// Not the player's rate: the effects must be made at whatever rate the output plays.
constexpr int kRate = 22050;

struct Voice {
  std::vector<float> samples;
  float gain;
  float pan = -0.4f;  // where the test plays the effect, or a side of its tail
};

std::vector<float> Knock() { return SynthesizeEffect(TSoundEffect::Cushion, kRate).main; }
std::vector<float> Crack() { return SynthesizeCushionAccent(kRate); }

}  // namespace

TEST(SoundEffects, SamplesAndGainsOfEachEffect) {
  auto alone = [](TSoundEffect e) {
    return std::vector<Voice>{{SynthesizeEffect(e, kRate).main, 1}};
  };
  // The cues: the main sound where it happens, the sides of its tail either side of it.
  auto wide = [](TSoundEffect e) {
    TEffectSamples s = SynthesizeEffect(e, kRate);
    const float spread = TSoundEffects::kTailSpread;
    return std::vector<Voice>{
        {s.main, 1}, {s.tailLeft, 1, -0.4f - spread}, {s.tailRight, 1, -0.4f + spread}};
  };
  struct Case {
    TSoundEffect effect;
    float strength;
    std::vector<Voice> voices;  // in the order they start
  };
  const Case cases[] = {
      // The crack follows the strength from nothing; the knock goes from half level to full.
      {TSoundEffect::Cushion, 1, {{Crack(), 1}, {Knock(), 1}}},
      {TSoundEffect::Cushion, 0.5f, {{Crack(), 0.5f}, {Knock(), 0.75f}}},
      {TSoundEffect::Cushion, 0.25f, {{Crack(), 0.25f}, {Knock(), 0.625f}}},
      {TSoundEffect::Cushion, 0, {{Crack(), 0}, {Knock(), 0.5f}}},
      // Every other effect plays its own samples at full level, however hard the puck went.
      {TSoundEffect::PlayerPaddle, 0.25f, alone(TSoundEffect::PlayerPaddle)},
      {TSoundEffect::CpuPaddle, 0, alone(TSoundEffect::CpuPaddle)},
      {TSoundEffect::PlayerGoal, 1, wide(TSoundEffect::PlayerGoal)},
      {TSoundEffect::CpuGoal, 1, wide(TSoundEffect::CpuGoal)},
      {TSoundEffect::Serve, 0.5f, wide(TSoundEffect::Serve)},
      {TSoundEffect::MatchWon, 1, wide(TSoundEffect::MatchWon)},
      {TSoundEffect::MatchLost, 1, wide(TSoundEffect::MatchLost)},
      {TSoundEffect::Click, 1, alone(TSoundEffect::Click)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "effect " << static_cast<int>(c.effect) << " at strength " << c.strength);
    RecordingOutput output(kRate);
    TSoundEffects effects(output);
    effects.Play(c.effect, -0.4f, c.strength);
    ASSERT_EQ(output.played.size(), c.voices.size());
    for (std::size_t i = 0; i < c.voices.size(); ++i) {
      SCOPED_TRACE(i);
      const RecordingOutput::Played& p = output.played[i];
      ASSERT_GE(p.sample, 0);
      ASSERT_LT(p.sample, static_cast<int>(output.samples.size()));
      EXPECT_TRUE(output.samples[p.sample] == c.voices[i].samples) << "another sample";
      EXPECT_FLOAT_EQ(p.gain, c.voices[i].gain);
      EXPECT_FLOAT_EQ(p.pan, c.voices[i].pan);
    }
  }
}

// The form hands each new output to the game, which registers its effects there once; sounds go
// to the output in place and nowhere else.
TEST(SoundEffects, RegisteredWithEachOutputOnce) {
  GameHarness h;
  RecordingOutput first, second;
  h.F().SetSoundOutput(&first);
  h.F().SetSoundOutput(&first);
  // Every effect's main sound, the two sides of each of the five cues' tails, the crack.
  EXPECT_EQ(first.samples.size(), static_cast<std::size_t>(kSoundEffectCount + 2 * 5 + 1));
  h.F().SetSoundOutput(&second);
  EXPECT_EQ(second.samples.size(), first.samples.size());
  h.RunFor(0.1);
  h.PressAide();
  EXPECT_TRUE(first.played.empty());
  ASSERT_EQ(second.played.size(), 1u);
  EXPECT_TRUE(second.samples[second.played[0].sample] ==
              SynthesizeEffect(TSoundEffect::Click, RecordingOutput::kDefaultRate).main);
  // Without an output the game goes on, silent.
  h.F().SetSoundOutput(nullptr);
  h.RunFor(2);
  h.Click(100, 200);
  h.RunFor(0.5);
  h.PressAide();
  EXPECT_EQ(second.played.size(), 1u);
  EXPECT_EQ(h.F().jeu, GameState::Aide);
}
