// The game's sound as the player hears it: the first serve of a match comes from its corner
// however far the menu had turned the board, and the match's last point, rendered by the mixer
// as the game schedules it, is no louder than any other cue.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "app/mixed_output.h"
#include "audio/sound_mixer.h"
#include "game/sound_effects.h"
#include "game/sound_synthesis.h"
#include "support/game_harness.h"
#include "support/recording_output.h"

using namespace core;
using namespace platform;
using testing_support::GameHarness;
using testing_support::RecordingOutput;

namespace {

constexpr int kRate = RecordingOutput::kDefaultRate;
constexpr std::size_t kFramesPerStep = kRate / 100;  // a clock step is 10 ms

// Pans at which a sample (an effect's main sound) was asked for, in order.
std::vector<float> PansOf(const RecordingOutput& out, const std::vector<float>& main) {
  std::vector<float> pans;
  for (const RecordingOutput::Played& p : out.played)
    if (out.samples[static_cast<std::size_t>(p.sample)] == main) pans.push_back(p.pan);
  return pans;
}

// How much louder the left ear gets a sound than the right, in dB, by the mixer's pan law.
double LeftOverRightDb(float pan) {
  const audio::StereoGain g = audio::PanGain(pan);
  return 20 * std::log10(std::max(g.left, 1e-6f) / std::max(g.right, 1e-6f));
}

// dBFS of the loudest 100 ms of an interleaved stereo stream, both ears together.
double LoudestDb(const std::vector<float>& stereo) {
  const std::size_t window = 2 * static_cast<std::size_t>(kRate / 10);
  double sum = 0, most = 0;
  for (std::size_t i = 0; i < stereo.size(); ++i) {
    sum += stereo[i] * stereo[i];
    if (i >= window) sum -= stereo[i - window] * stereo[i - window];
    most = std::max(most, sum);
  }
  return 10 * std::log10(most / static_cast<double>(window));
}

double Energy(const std::vector<float>& stereo) {
  double sum = 0;
  for (float v : stereo) sum += v * v;
  return sum;
}

// The output's mix, one step's worth rendered after each clock step, as a device would take it.
std::vector<float> RenderWhilePlaying(GameHarness& h, app::MixedOutput& out, double seconds) {
  std::vector<float> heard, block(2 * kFramesPerStep);
  for (int i = 0; i < static_cast<int>(seconds * 100 + 0.5); ++i) {
    h.Steps(1);
    out.Render(block.data(), kFramesPerStep);
    heard.insert(heard.end(), block.begin(), block.end());
  }
  return heard;
}

// One effect played alone in the middle of the window and rendered to its end.
std::vector<float> RenderAlone(TSoundEffect effect) {
  app::MixedOutput out(kRate);
  TSoundEffects effects(out);
  effects.Play(effect, 0, 1);
  std::vector<float> heard(2 * 2 * static_cast<std::size_t>(kRate));  // 2 s
  out.Render(heard.data(), heard.size() / 2);
  return heard;
}

}  // namespace

// "Jouer" serves at once, while the board still stands as the menu turned it; the next tick
// stands it upright. The serve must come from where the player sees its corner in play: the
// second point is served from the same corner, with the board upright, and sounds from there.
TEST(GameSound, FirstServeFromItsCornerHoweverFarTheMenuTurned) {
  // Main-loop ticks in the menu before "Jouer": each turns the board 2 degrees; 0 is the board as
  // built, 180 a whole turn, 250 one turn and 140 degrees.
  const std::vector<float> serve = SynthesizeEffect(TSoundEffect::Serve, kRate).main;
  for (int menuTicks : {0, 1, 20, 45, 70, 90, 135, 179, 250}) {
    GameHarness h;
    TfPrincipale& f = h.F();
    RecordingOutput out;
    f.SetSoundOutput(&out);
    f.tbDifficulte->SetValue(0);  // fast, and with no paddle in the way every serve scores
    f.raquetteJoueur->SetVisible(false);
    h.CpuPaddle()->SetVisible(false);
    h.CountTicks();
    while (h.Ticks() < menuTicks) h.Steps(1);
    SCOPED_TRACE(testing::Message() << menuTicks << " ticks of the menu, board turned "
                                    << f.dmyPrincipal->RotationAngle.Z() << " degrees");
    h.PressJouer();
    for (int i = 0; i < 500 && PansOf(out, serve).size() < 2; ++i) h.Steps(1);
    const std::vector<float> serves = PansOf(out, serve);
    ASSERT_EQ(serves.size(), 2u);
    // The first two points start from the far left corner as the player sees it.
    EXPECT_GT(LeftOverRightDb(serves[1]), 3.0);
    EXPECT_NEAR(LeftOverRightDb(serves[0]), LeftOverRightDb(serves[1]), 0.1);
  }
}

// The goal that ends the match and its jingle used to start in the same tick: the loudest moment
// of the game, 4 to 5 dB over every other cue, and the loss muddy. The jingle takes that goal's
// place: whole, with nothing under it, as loud as any cue.
TEST(GameSound, LastPointAsLoudAsEveryOtherCue) {
  struct Case {
    const char* name;
    int scoreJoueur, scoreCPU;
    TPoint3D at, direction;  // a puck about to score
    GameState end;
    TSoundEffect jingle;
  };
  const Case cases[] = {
      {"won", 6, 4, {6.5f, -20.3f, 0}, {0, -1, 0}, GameState::Gagne, TSoundEffect::MatchWon},
      {"lost", 4, 6, {6.5f, 20.3f, 0}, {0, 1, 0}, GameState::Perdu, TSoundEffect::MatchLost},
  };
  const TSoundEffect others[] = {TSoundEffect::Serve, TSoundEffect::PlayerGoal,
                                 TSoundEffect::CpuGoal};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness h;
    TfPrincipale& f = h.F();
    f.tbDifficulte->SetValue(2);
    h.CountTicks();
    h.StepsToNextTick();
    h.PressJouer();  // its click and serve go nowhere: only the last point is heard
    app::MixedOutput out(kRate);
    f.SetSoundOutput(&out);
    f.scoreJoueur = c.scoreJoueur;
    f.scoreCPU = c.scoreCPU;
    f.dmyPalet->Position.SetPoint(c.at);
    f.dmyPalet->Position.DefaultValue = c.direction;
    const std::vector<float> heard = RenderWhilePlaying(h, out, 3);
    ASSERT_EQ(f.jeu, c.end);

    const double last = LoudestDb(heard);
    for (TSoundEffect other : others) {
      SCOPED_TRACE(testing::Message() << "against cue " << static_cast<int>(other));
      EXPECT_NEAR(last, LoudestDb(RenderAlone(other)), 1.0);
    }
    // The jingle is all there is, and all of it: no more energy than it has alone, and no less.
    const double jingle = Energy(RenderAlone(c.jingle));
    EXPECT_NEAR(10 * std::log10(Energy(heard) / jingle), 0.0, 0.1);
  }
}
