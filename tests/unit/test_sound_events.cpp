// Which sound effects the game plays, in order and from where: scripted situations played
// through the headless window with a recording sound output.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound_synthesis.h"
#include "support/game_harness.h"
#include "support/recording_output.h"

using namespace core;
using namespace platform;
using testing_support::GameHarness;
using testing_support::RecordingOutput;
using Effect = TSoundEffect;

namespace {

const char* Name(Effect e) {
  switch (e) {
    case Effect::Cushion:
      return "Cushion";
    case Effect::PlayerPaddle:
      return "PlayerPaddle";
    case Effect::CpuPaddle:
      return "CpuPaddle";
    case Effect::PlayerGoal:
      return "PlayerGoal";
    case Effect::CpuGoal:
      return "CpuGoal";
    case Effect::Serve:
      return "Serve";
    case Effect::MatchWon:
      return "MatchWon";
    case Effect::MatchLost:
      return "MatchLost";
    case Effect::Click:
      return "Click";
  }
  return "?";
}

// Every sample the game may register at the recording rate, by name; made once for all tests.
const std::vector<std::pair<std::string, std::vector<float>>>& KnownSamples() {
  static const auto known = [] {
    std::vector<std::pair<std::string, std::vector<float>>> made;
    for (int i = 0; i < kSoundEffectCount; ++i) {
      TEffectSamples s = SynthesizeEffect(static_cast<Effect>(i), RecordingOutput::kDefaultRate);
      made.emplace_back(Name(static_cast<Effect>(i)), std::move(s.main));
      if (s.tailLeft.empty()) continue;
      made.emplace_back("Tail", std::move(s.tailLeft));
      made.emplace_back("Tail", std::move(s.tailRight));
    }
    made.emplace_back("Crack", SynthesizeCushionAccent(RecordingOutput::kDefaultRate));
    return made;
  }();
  return known;
}

// A recording output that tells the game's samples apart: each one is named after the effect
// whose synthesis gives the very same buffer.
class RecordingSound : public RecordingOutput {
 public:
  struct Heard {
    std::string name;
    float pan, gain;
  };

  TSampleId AddSample(std::vector<float> s) override {
    std::string name = "?";
    for (const auto& [known, samples] : KnownSamples())
      if (samples == s) name = known;
    names_.push_back(name);
    return RecordingOutput::AddSample(std::move(s));
  }

  // What was played, in order. The crack comes with every knock of the cushion and the tail's
  // two sides with every cue; the effect lists leave them out unless asked.
  std::vector<Heard> Effects(bool withLayers = false) const {
    std::vector<Heard> heard;
    for (const Played& p : played) {
      const std::string name = p.sample >= 0 && p.sample < static_cast<TSampleId>(names_.size())
                                   ? names_[p.sample]
                                   : "?";
      if (withLayers || (name != "Crack" && name != "Tail")) heard.push_back({name, p.pan, p.gain});
    }
    return heard;
  }

 private:
  std::vector<std::string> names_;  // by sample id
};

std::string Names(const std::vector<RecordingSound::Heard>& heard) {
  std::string s;
  for (const auto& h : heard) s += (s.empty() ? "" : " ") + h.name;
  return s;
}

// Where a sound must come from: the left or right third of the window, or its middle.
enum class Side { Left, Middle, Right };

void ExpectSide(float pan, Side side) {
  switch (side) {
    case Side::Left:
      EXPECT_LT(pan, -0.33f);
      break;
    case Side::Middle:
      EXPECT_NEAR(pan, 0.0f, 0.15f);
      break;
    case Side::Right:
      EXPECT_GT(pan, 0.33f);
      break;
  }
}

struct Heard {
  Effect effect;
  Side side;
};

// A form with the sound recorded, started into play by "Jouer" (the first serve starts at
// once), with what that click and serve gave set aside.
struct InPlay {
  GameHarness h;
  TfPrincipale& f = h.F();
  RecordingSound sound;

  explicit InPlay(float bar = 2) {
    f.SetSoundOutput(&sound);
    f.tbDifficulte->SetValue(bar);
    h.CountTicks();
    h.StepsToNextTick();
    h.PressJouer();
    sound.played.clear();
  }
  void Place(TPoint3D at, TPoint3D direction) {
    f.dmyPalet->Position.SetPoint(at);
    f.dmyPalet->Position.DefaultValue = direction;
  }
};

}  // namespace

// The puck set going by hand in mid-play; the board stands square to the player, the near end
// (+Y) at the bottom of the window. Bounds of the puck's centre: 7.5 across, 20.5 along.
TEST(SoundEvents, ScriptedSituations) {
  struct Case {
    const char* name;
    TPoint3D at, direction;
    double seconds;  // played for this long after the puck is placed
    std::vector<Heard> heard;
  };
  const float cpuX = 0;  // the computer's paddle stays centred before its first move
  const Case cases[] = {
      {"left cushion", {-7, 0, 0}, {-1, 0.5f, 0}, 0.3, {{Effect::Cushion, Side::Left}}},
      {"right cushion", {7, 0, 0}, {1, -0.5f, 0}, 0.3, {{Effect::Cushion, Side::Right}}},
      {"the computer's paddle sends it back",
       {cpuX, -15, 0},
       {0, -1, 0},
       0.4,
       {{Effect::CpuPaddle, Side::Middle}}},
      {"the player's paddle sends it back",
       {0, 15, 0},
       {0, 1, 0},
       0.4,
       {{Effect::PlayerPaddle, Side::Middle}}},
      // Deep in the box, the puck needs three paints to get out: one hit all the same.
      {"the player's paddle, the puck well inside it",
       {0, 18, 0},
       {0, 1, 0},
       0.3,
       {{Effect::PlayerPaddle, Side::Middle}}},
      // After a goal the cycle serves the next point from a corner: the second point from the
      // computer's end, on the left as seen.
      {"the player scores on the right",
       {6.5f, -20.3f, 0},
       {0, -1, 0},
       1.5,
       {{Effect::PlayerGoal, Side::Right}, {Effect::Serve, Side::Left}}},
      {"the computer scores on the right",
       {6.5f, 20.3f, 0},
       {0, 1, 0},
       1.5,
       {{Effect::CpuGoal, Side::Right}, {Effect::Serve, Side::Left}}},
      {"straight along the middle", {0, -5, 0}, {0, 1, 0}, 0.3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InPlay p;
    p.Place(c.at, c.direction);
    p.h.RunFor(c.seconds);
    const auto heard = p.sound.Effects();
    ASSERT_EQ(heard.size(), c.heard.size()) << Names(heard);
    for (std::size_t i = 0; i < c.heard.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(heard[i].name, std::string(Name(c.heard[i].effect)));
      ExpectSide(heard[i].pan, c.heard[i].side);
    }
  }
}

// The knock grows with the puck's speed: full at the bar's fastest non-zero setting, then as the
// step, which is inversely proportional to the bar. The strength is the crack's gain; the knock
// goes from half level at rest to full.
TEST(SoundEvents, CushionStrengthFollowsTheSpeed) {
  struct Case {
    float bar, crack, knock;
  };
  for (const Case& c : {Case{1, 1.0f, 1.0f}, Case{2, 0.5f, 0.75f}, Case{4, 0.25f, 0.625f}}) {
    SCOPED_TRACE(c.bar);
    InPlay p(c.bar);
    p.Place({-7, 0, 0}, {-1, 0.5f, 0});
    p.h.RunFor(0.5);
    const auto heard = p.sound.Effects(true);
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard[0].name, "Crack");
    EXPECT_NEAR(heard[0].gain, c.crack, 1e-5);
    EXPECT_EQ(heard[1].name, "Cushion");
    EXPECT_NEAR(heard[1].gain, c.knock, 1e-5);
  }
}

// With both paddles out of the way every serve scores, in pairs: the computer wins 7 to 6. Each
// point is a goal and the next serve (the knocks on the cushions on the way aside); the last
// goal is heard as the jingle alone, and its extra serve, behind the message, is silent.
TEST(SoundEvents, WholeMatchToPerdu) {
  GameHarness h;
  TfPrincipale& f = h.F();
  RecordingSound sound;
  f.SetSoundOutput(&sound);
  f.tbDifficulte->SetValue(0);
  f.raquetteJoueur->SetVisible(false);
  h.CpuPaddle()->SetVisible(false);
  h.CountTicks();
  h.StepsToNextTick();
  h.PressJouer();
  for (int i = 0; i < 3000 && f.jeu == GameState::Partie; ++i) h.Steps(1);
  ASSERT_EQ(f.jeu, GameState::Perdu);
  h.RunFor(3);

  std::string expected = "Click Serve";
  const char* scorers[] = {"CpuGoal", "PlayerGoal"};
  for (int point = 0; point < 12; ++point)
    expected += std::string(" ") + scorers[(point / 2) % 2] + " Serve";
  expected += " MatchLost";
  auto heard = sound.Effects();
  std::erase_if(heard, [](const auto& p) { return p.name == "Cushion"; });
  EXPECT_EQ(Names(heard), expected);
  EXPECT_EQ(heard.back().pan, 0.0f);
}

// The match's last point, the player's seventh goal: the jingle in place of the goal's cue, then
// nothing while "Gagné :)" turns.
TEST(SoundEvents, LastPointToGagne) {
  InPlay p(0);
  p.f.scoreJoueur = 6;
  p.f.scoreCPU = 4;
  p.Place({6.5f, -17.5f, 0}, {-1, -1, 0});
  p.h.RunFor(3);
  EXPECT_EQ(p.f.txtGagne->Text(), "Gagné :)");
  EXPECT_EQ(Names(p.sound.Effects()), "MatchWon");
}

TEST(SoundEvents, QuietSituations) {
  // The menu: the board turns and the puck, hidden, lies wherever it was.
  {
    SCOPED_TRACE("menu");
    GameHarness h;
    RecordingSound sound;
    h.F().SetSoundOutput(&sound);
    h.RunFor(5);
    EXPECT_EQ(Names(sound.Effects()), "");
  }
  // The help page: the click's tick, then nothing, and nothing on the way back to the menu.
  {
    SCOPED_TRACE("help page");
    GameHarness h;
    RecordingSound sound;
    h.F().SetSoundOutput(&sound);
    h.RunFor(0.1);
    h.PressAide();
    h.RunFor(2);
    ASSERT_EQ(h.F().jeu, GameState::Aide);
    h.Click(100, 200);
    h.RunFor(1);
    EXPECT_EQ(h.F().jeu, GameState::Menu);
    EXPECT_EQ(Names(sound.Effects()), "Click");
  }
  // A drag of the player's paddle across its end while the puck is far away and moves slowly.
  {
    SCOPED_TRACE("drag without contact");
    InPlay p(4);
    p.Place({0, -5, 0}, {0, 1, 0});
    p.h.GrabPaddle();
    for (int i = 0; i <= 20; ++i) {
      p.h.DragPointerToBoardX(-4 + 0.4f * static_cast<float>(i));
      p.h.Steps(1);
    }
    EXPECT_GT(p.f.raquetteJoueur->Position.X(), 3);  // the drag did move it
    p.h.Release(p.h.PlayerPaddleOnScreen().X, p.h.PlayerPaddleOnScreen().Y);
    EXPECT_EQ(Names(p.sound.Effects()), "");
  }
}

// A puck left lying inside a paddle's box outside play is turned by every paint, but it is
// not a hit: no sound.
TEST(SoundEvents, PuckLyingOnAPaddleInTheMenu) {
  GameHarness h;
  RecordingSound sound;
  h.F().SetSoundOutput(&sound);
  h.F().dmyPalet->Position.SetPoint({0, 18.5f, 0});
  h.F().dmyPalet->Position.DefaultValue = {0, 1, 0};
  h.RunFor(0.5);
  EXPECT_EQ(Names(sound.Effects()), "");
}

// Without an output the game is silent and plays on as before.
TEST(SoundEvents, NoOutputIsSilence) {
  GameHarness h;
  h.F().tbDifficulte->SetValue(0);
  h.F().raquetteJoueur->SetVisible(false);  // every serve scores
  h.CpuPaddle()->SetVisible(false);
  h.RunFor(0.1);
  h.PressJouer();
  h.RunFor(2.5);
  EXPECT_EQ(h.F().scoreCPU + h.F().scoreJoueur, 2);
}
