// The mixed output the game plays through, rendered block by block beside the headless game as
// a device would: muting in the middle of a sound fades it without a click, and a game event's
// first sample leaves the mixer within its look-ahead of the next block.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "app/mixed_output.h"
#include "support/game_harness.h"

using namespace core;
using namespace platform;
using app::MixedOutput;
using audio::SoundMixer;
using testing_support::GameHarness;

namespace {

constexpr int kRate = 48000;
constexpr std::size_t kStepFrames = kRate / 100;  // one 10 ms clock step of sound

// The output, counting the sounds it was asked to play.
class CountingOutput : public MixedOutput {
 public:
  CountingOutput() : MixedOutput(kRate) {}
  void PlayTogether(std::span<const Layer> layers, float pan) override {
    ++plays;
    MixedOutput::PlayTogether(layers, pan);
  }
  int plays = 0;
};

// The game in play with its sound rendered after every clock step into `stream` (stereo).
struct Recorded {
  GameHarness h;
  TfPrincipale& f = h.F();
  CountingOutput output;
  std::vector<float> stream;
  std::vector<int> playsByStep;  // sounds asked for by the end of each step

  explicit Recorded(float bar) {
    f.SetSoundOutput(&output);
    f.tbDifficulte->SetValue(bar);
    h.CountTicks();
    h.StepsToNextTick();
    h.PressJouer();
    // Muted while the click, the serve and whatever follows ring out: the stream starts silent.
    output.SetMuted(true);
    Run(100);
    output.SetMuted(false);
    stream.clear();
    playsByStep.clear();
  }
  void Run(int steps) {
    for (int i = 0; i < steps; ++i) {
      h.Steps(1);
      playsByStep.push_back(output.plays);
      const std::size_t at = stream.size();
      stream.resize(at + 2 * kStepFrames);
      output.Render(stream.data() + at, kStepFrames);
    }
  }
  // Runs until the output leaves silence (at most `limit` steps); the frame where it did.
  std::size_t RunToSound(int limit) {
    for (int i = 0; i < limit; ++i) {
      const std::size_t from = stream.size();
      Run(1);
      for (std::size_t k = from; k < stream.size(); ++k)
        if (stream[k] != 0) return k / 2;
    }
    return 0;
  }
  void Place(TPoint3D at, TPoint3D direction) {
    f.dmyPalet->Position.SetPoint(at);
    f.dmyPalet->Position.DefaultValue = direction;
  }
};

struct Situation {
  const char* name;
  float bar;
  int playerScore;  // 6: the goal ends the match, heard as its jingle
  TPoint3D at, direction;
  int sound;         // M comes during the game's first sound from here, or its second
  double muteAfter;  // seconds after that sound was asked for
};

const Situation kSituations[] = {
    {"a fast knock on the left cushion", 1, 0, {-7, 0, 0}, {-1, 0.5f, 0}, 1, 0.02},
    {"the player's goal cue", 2, 0, {6.5f, -20.3f, 0}, {0, -1, 0}, 1, 0.06},
    {"the won match's jingle", 0, 6, {6.5f, -17.5f, 0}, {-1, -1, 0}, 1, 0.4},
};

}  // namespace

// M in the middle of a sound: from then on no step between samples is larger than the sound's
// own step at that point by more than 0.02 of full scale (a cut would jump by its level), the
// output is silent within a fade, sounds asked for while muted stay unheard, and a sound after
// M again plays in full.
TEST(SoundOutput, MuteMidSoundFadesWithoutAJump) {
  for (const Situation& s : kSituations) {
    SCOPED_TRACE(s.name);
    auto prepare = [&](Recorded& r) {
      r.f.scoreJoueur = s.playerScore;
      r.Place(s.at, s.direction);
      const int base = r.output.plays;
      for (int i = 0; i < 500 && r.output.plays < base + s.sound; ++i) r.Run(1);
      r.Run(static_cast<int>(s.muteAfter * 100 + 0.5));
    };
    Recorded heard(s.bar), muted(s.bar);
    const int before = heard.output.plays;
    prepare(heard);
    prepare(muted);
    ASSERT_GE(heard.output.plays, before + s.sound);
    ASSERT_EQ(heard.stream, muted.stream);
    const std::size_t from = muted.stream.size();
    float level = 0;
    for (std::size_t k = from - 2 * kStepFrames; k < from; ++k)
      level = std::max(level, std::fabs(muted.stream[k]));
    ASSERT_GT(level, 0.05f) << "nothing playing when M comes";
    muted.output.SetMuted(true);
    heard.Run(150);
    muted.Run(150);
    double worst = 0;
    for (std::size_t k = from; k < muted.stream.size(); ++k) {
      const double own = std::fabs(heard.stream[k] - heard.stream[k - 2]);
      const double got = std::fabs(muted.stream[k] - muted.stream[k - 2]);
      worst = std::max(worst, got - own);
    }
    EXPECT_LE(worst, 0.02);
    const std::size_t quiet = from + 2 * (SoundMixer::kLatencyFrames + SoundMixer::kFadeFrames);
    float after = 0;
    for (std::size_t k = quiet; k < muted.stream.size(); ++k)
      after = std::max(after, std::fabs(muted.stream[k]));
    EXPECT_EQ(after, 0.0f);
    muted.output.SetMuted(false);
    muted.output.Play(0, 0, 1);  // the first sample registered: the cushion's knock
    const std::size_t again = muted.stream.size();
    muted.Run(5);
    float loud = 0;
    for (std::size_t k = again; k < muted.stream.size(); ++k)
      loud = std::max(loud, std::fabs(muted.stream[k]));
    EXPECT_GT(loud, 0.3f);
  }
}

// Between a game event and its first sample: the step that asked for the sound, then the next
// block, whose first frames are the mixer's look-ahead; the sound starts right after them.
TEST(SoundOutput, EventReachesTheNextBlockAfterTheLookAhead) {
  Recorded r(1);
  r.Place({-7, 0, 0}, {-1, 0.5f, 0});  // a knock on the left cushion
  const std::size_t first = r.RunToSound(100);
  ASSERT_GT(first, 0u);
  int eventStep = -1;
  for (std::size_t i = 0; i < r.playsByStep.size(); ++i)
    if (r.playsByStep[i] > 0) {
      eventStep = static_cast<int>(i);
      break;
    }
  ASSERT_GE(eventStep, 0);
  const std::size_t blockStart = static_cast<std::size_t>(eventStep) * kStepFrames;
  EXPECT_GE(first, blockStart + SoundMixer::kLatencyFrames);
  EXPECT_LE(first, blockStart + SoundMixer::kLatencyFrames + 2);
}
