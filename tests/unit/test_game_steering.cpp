// The player's paddle without a mouse: keys and the d-pad move it 0.25 board units per clock
// step (25 per second) within the drag's limits, in play only; the left stick places it as a drag
// does, past a dead zone of 0.25 and reaching the edge at 0.95; letting go of everything glides
// it back to the centre in 0.2 s. The pad's buttons stand for clicks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <random>

#include "support/game_harness.h"

using namespace core;
using namespace platform;
using testing_support::GameHarness;

namespace {

// After "Jouer": the focus is on the button, which takes Enter and Space only.
void StartMatch(GameHarness& h) {
  h.PressJouer();
  ASSERT_EQ(h.F().jeu, GameState::Partie);
}

float PaddleX(GameHarness& h) { return h.F().raquetteJoueur->Position.X(); }

TEST(GameSteering, KeysMoveThePaddleAlongItsEndInPlayOnly) {
  struct Case {
    const char* name;
    void (*prepare)(GameHarness&);
    TKey key;
    float x;  // after 10 clock steps
  };
  auto play = [](GameHarness& h) { StartMatch(h); };
  // clang-format off
  const Case cases[] = {
      {"Right in play", play, TKey::Right, 2.5f},
      {"D in play", play, TKey::D, 2.5f},
      {"Left in play", play, TKey::Left, -2.5f},
      {"A in play", play, TKey::A, -2.5f},
      {"Up in play", play, TKey::Up, 0},
      {"Right in the menu", [](GameHarness&) {}, TKey::Right, 0},
      {"Right on the help page", [](GameHarness& h) { h.PressAide(); }, TKey::Right, 0},
      {"Right after a lost match",
       [](GameHarness& h) { StartMatch(h); h.F().jeu = GameState::Perdu; }, TKey::Right, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness h;
    c.prepare(h);
    h.F().KeyDown(c.key);
    h.Steps(10);
    EXPECT_NEAR(PaddleX(h), c.x, 1e-4);
    EXPECT_EQ(h.F().raquetteJoueur->Position.Y(), 19);
    EXPECT_EQ(h.F().raquetteJoueur->Position.Z(), 0.5f);
  }
}

TEST(GameSteering, HeldAgainstACushionThePaddleStopsExactlyAtTheDragsLimit) {
  GameHarness h;
  StartMatch(h);
  TfPrincipale& f = h.F();
  f.KeyDown(TKey::Right);
  h.Steps(40);
  EXPECT_EQ(PaddleX(h), 6.25f);
  f.KeyUp(TKey::Right);
  f.KeyDown(TKey::A);
  h.Steps(80);
  EXPECT_EQ(PaddleX(h), -6.25f);
}

// The keyboard repeats a held key some 30 times a second; the paddle keeps the clock's pace.
TEST(GameSteering, RepeatedPressesOfAHeldKeyDoNotHurryThePaddle) {
  GameHarness h;
  StartMatch(h);
  for (int i = 0; i < 10; ++i) {
    for (int repeat = 0; repeat < 5; ++repeat) h.F().KeyDown(TKey::Right);
    h.Steps(1);
  }
  EXPECT_NEAR(PaddleX(h), 2.5f, 1e-4);
}

// As after a drag: from where it stands to 0 in 0.2 s at a constant speed.
TEST(GameSteering, LettingGoOfTheKeysGlidesThePaddleBackToTheCentre) {
  struct Case {
    const char* name;
    void (*letGo)(TfPrincipale&);
  };
  const Case cases[] = {
      {"key released", [](TfPrincipale& f) { f.KeyUp(TKey::Right); }},
      {"keyboard lost", [](TfPrincipale& f) { f.ReleaseKeys(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness h;
    StartMatch(h);
    h.F().KeyDown(TKey::Right);
    h.Steps(10);
    c.letGo(h.F());
    h.Steps(10);  // the glide from 2.5 begins with the first step that sees no key
    EXPECT_NEAR(PaddleX(h), 1.25f, 1e-4);
    h.Steps(10);
    EXPECT_EQ(PaddleX(h), 0);
    h.Steps(5);
    EXPECT_EQ(PaddleX(h), 0);
  }
}

// Keys held the same way count once; held both ways they keep the paddle where it is.
TEST(GameSteering, SeveralKeysAtOnce) {
  struct Step {
    const char* name;
    void (*act)(TfPrincipale&);
    float x;  // after 4 clock steps
  };
  // clang-format off
  const Step steps[] = {
      {"Right and D", [](TfPrincipale& f) { f.KeyDown(TKey::Right); f.KeyDown(TKey::D); }, 1},
      {"D let go", [](TfPrincipale& f) { f.KeyUp(TKey::D); }, 2},
      {"Left as well", [](TfPrincipale& f) { f.KeyDown(TKey::Left); }, 2},
      {"the d-pad left as well", [](TfPrincipale& f) {
         f.GamepadButtonDown(TGamepadButton::DPadLeft); }, 2},
      {"Right let go", [](TfPrincipale& f) { f.KeyUp(TKey::Right); }, 1},
      {"Left let go, the d-pad still held", [](TfPrincipale& f) { f.KeyUp(TKey::Left); }, 0},
  };
  // clang-format on
  GameHarness h;
  StartMatch(h);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.act(h.F());
    h.Steps(4);
    EXPECT_NEAR(PaddleX(h), step.x, 1e-4);
  }
}

// A focused control keeps the keys it takes: the difficulty bar its arrows, so they move the bar
// (and its tracking sets the computer's reaction) and not the paddle; A and D are never a
// control's.
TEST(GameSteering, TheFocusedControlKeepsItsKeys) {
  struct Case {
    const char* name;
    bool barFocused;
    TKey key;
    float x;  // after 10 steps
    float bar;
  };
  // clang-format off
  const Case cases[] = {
      {"Right, Jouer focused", false, TKey::Right, 2.5f, 2},
      {"Right, the bar focused", true, TKey::Right, 0, 3},
      {"Left, the bar focused", true, TKey::Left, 0, 1},
      {"D, the bar focused", true, TKey::D, 2.5f, 2},
      {"A, the bar focused", true, TKey::A, -2.5f, 2},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness h;
    StartMatch(h);
    TfPrincipale& f = h.F();
    if (c.barFocused) f.SetFocused(f.tbDifficulte);
    f.KeyDown(c.key);
    h.Steps(10);
    EXPECT_NEAR(PaddleX(h), c.x, 1e-4);
    EXPECT_FLOAT_EQ(f.tbDifficulte->Value(), c.bar);
    EXPECT_FLOAT_EQ(f.tempsReactionIA, c.bar == 2 ? 0.3f : c.bar / 10);
  }
}

// A drag released just before leaves its glide back running; keys pressed then move the paddle
// from where the glide has brought it, at their own pace, with no glide pulling against them.
TEST(GameSteering, KeysTakeThePaddleFromTheGlideOfAReleasedDrag) {
  GameHarness h;
  StartMatch(h);
  h.GrabPaddle();
  h.DragPointerToBoardX(30);
  ASSERT_EQ(PaddleX(h), 6.25f);
  h.Release(h.PlayerPaddleOnScreen().X, h.PlayerPaddleOnScreen().Y);
  h.Steps(5);
  ASSERT_NEAR(PaddleX(h), 4.6875f, 1e-4);  // a quarter of the glide
  h.F().KeyDown(TKey::Left);
  float before = PaddleX(h);
  for (int i = 0; i < 30; ++i) {
    h.Steps(1);
    const float x = PaddleX(h);
    EXPECT_NEAR(before - x, 0.25f, 1e-4) << "step " << i;
    before = x;
  }
}

// Whatever holds the paddle keeps it: under a held drag the keys, the d-pad and the stick
// neither move it nor, let go, glide it back; the glide waits for the drag's release.
TEST(GameSteering, AHeldDragKeepsThePaddleWhateverElseIsPressedOrLetGo) {
  struct Case {
    const char* name;
    void (*before)(TfPrincipale&);  // held before the drag begins
    void (*during)(TfPrincipale&);  // pressed under the drag
    void (*letGo)(TfPrincipale&);   // let go under the drag
  };
  auto none = [](TfPrincipale&) {};
  // clang-format off
  const Case cases[] = {
      {"a key held from before, released", [](TfPrincipale& f) { f.KeyDown(TKey::D); }, none,
       [](TfPrincipale& f) { f.KeyUp(TKey::D); }},
      {"a key pressed and released", none, [](TfPrincipale& f) { f.KeyDown(TKey::Right); },
       [](TfPrincipale& f) { f.KeyUp(TKey::Right); }},
      {"a key pressed, the keyboard lost", none, [](TfPrincipale& f) { f.KeyDown(TKey::A); },
       [](TfPrincipale& f) { f.ReleaseKeys(); }},
      {"the d-pad", none, [](TfPrincipale& f) { f.GamepadButtonDown(TGamepadButton::DPadLeft); },
       [](TfPrincipale& f) { f.GamepadButtonUp(TGamepadButton::DPadLeft); }},
      {"the stick", none, [](TfPrincipale& f) { f.GamepadAxisMoved(TGamepadAxis::LeftX, 1); },
       [](TfPrincipale& f) { f.GamepadAxisMoved(TGamepadAxis::LeftX, 0); }},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness h;
    StartMatch(h);
    TfPrincipale& f = h.F();
    c.before(f);
    h.Steps(8);
    h.GrabPaddle();
    h.DragPointerToBoardX(-3);
    const float dragged = PaddleX(h);
    ASSERT_NEAR(dragged, -3, 0.1f);
    c.during(f);
    h.Steps(10);
    EXPECT_EQ(PaddleX(h), dragged);
    c.letGo(f);
    h.Steps(30);
    EXPECT_EQ(PaddleX(h), dragged);
    const TPointF at = h.PlayerPaddleOnScreen();
    h.Release(at.X, at.Y);
    h.Steps(30);
    EXPECT_EQ(PaddleX(h), 0);
  }
}

// A glide stopped after a step would wait for the next to be freed.
TEST(GameSteering, AGlideTheKeysStopIsFreedWithinTheStep) {
  GameHarness h;
  StartMatch(h);
  TfPrincipale& f = h.F();
  h.GrabPaddle();
  h.Release(h.PlayerPaddleOnScreen().X, h.PlayerPaddleOnScreen().Y);
  ASSERT_FALSE(f.raquetteJoueur->Children().empty());
  f.KeyDown(TKey::D);
  h.Steps(1);
  EXPECT_EQ(f.Clock().PendingReleases(), 0u);
  EXPECT_TRUE(f.raquetteJoueur->Children().empty());
}

TEST(GameSteering, AKeyHeldAsPlayStartsSteersAndLeavingPlayGlidesBack) {
  GameHarness h;
  TfPrincipale& f = h.F();
  f.KeyDown(TKey::D);
  h.Steps(5);
  EXPECT_EQ(PaddleX(h), 0);
  StartMatch(h);
  h.Steps(10);
  EXPECT_NEAR(PaddleX(h), 2.5f, 1e-4);
  h.PressAide();  // D still held
  h.Steps(20);
  EXPECT_EQ(PaddleX(h), 0);
  EXPECT_TRUE(f.KeyHeld(TKey::D));
}

// Full deflection (0.95 and beyond) over a field edge; between the dead zone's edge and it, the
// field in proportion: 0.6 is halfway, -0.425 a quarter of the way to the left edge.
TEST(GameSteering, TheStickPlacesThePaddleAsADragDoes) {
  struct Case {
    float stick;
    float x;
  };
  const Case cases[] = {{1, 6.25f},          {0.95f, 6.25f}, {-1, -6.25f}, {0.6f, 3.125f},
                        {-0.425f, -1.5625f}, {0.25f, 0},     {-0.2f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stick);
    GameHarness h;
    StartMatch(h);
    h.F().GamepadAxisMoved(TGamepadAxis::LeftX, c.stick);
    h.Steps(60);
    EXPECT_NEAR(PaddleX(h), c.x, 1e-4);
  }
}

// Smoothed, not jumped: the paddle heads for the stick's point without overshooting and is 90 %
// of the way there within 60 ms.
TEST(GameSteering, TheStickGlidesThePaddleToItsPoint) {
  GameHarness h;
  StartMatch(h);
  h.F().GamepadAxisMoved(TGamepadAxis::LeftX, 1);
  h.Steps(1);
  EXPECT_GT(PaddleX(h), 0);
  EXPECT_LT(PaddleX(h), 3.125f);
  float before = PaddleX(h);
  for (int step = 2; step <= 40; ++step) {
    h.Steps(1);
    EXPECT_GE(PaddleX(h), before) << "step " << step;
    EXPECT_LE(PaddleX(h), 6.25f) << "step " << step;
    if (step == 6) {
      EXPECT_GT(PaddleX(h), 6.25f * 0.9f);
    }
    before = PaddleX(h);
  }
}

TEST(GameSteering, TheStickBackAtRestGlidesThePaddleBack) {
  GameHarness h;
  StartMatch(h);
  TfPrincipale& f = h.F();
  f.GamepadAxisMoved(TGamepadAxis::LeftX, -1);
  h.Steps(60);
  ASSERT_NEAR(PaddleX(h), -6.25f, 1e-4);
  f.GamepadAxisMoved(TGamepadAxis::LeftX, 0.1f);  // a stick springs back near, not to, 0
  h.Steps(10);
  EXPECT_NEAR(PaddleX(h), -3.125f, 1e-3);
  h.Steps(10);
  EXPECT_EQ(PaddleX(h), 0);
}

// A stick that never settles exactly at 0 must not take the paddle from the mouse, nor start a
// glide back at every wobble.
TEST(GameSteering, AStickWobblingInsideTheDeadZoneLeavesThePaddleAlone) {
  GameHarness h;
  StartMatch(h);
  TfPrincipale& f = h.F();
  h.GrabPaddle();
  h.DragPointerToBoardX(3);
  const float dragged = PaddleX(h);
  ASSERT_NEAR(dragged, 3, 0.1f);
  std::mt19937 wobble(7);
  std::uniform_real_distribution<float> drift(-0.25f, 0.25f);
  for (int i = 0; i < 100; ++i) {
    f.GamepadAxisMoved(TGamepadAxis::LeftX, drift(wobble));
    h.Steps(1);
    ASSERT_EQ(PaddleX(h), dragged) << "step " << i;
  }
  EXPECT_TRUE(f.raquetteJoueur->Children().empty());  // no glide was ever started
}

TEST(GameSteering, KeysAndTheDPadWinOverTheStick) {
  GameHarness h;
  StartMatch(h);
  TfPrincipale& f = h.F();
  f.GamepadAxisMoved(TGamepadAxis::LeftX, -1);
  h.Steps(60);
  f.GamepadButtonDown(TGamepadButton::DPadRight);
  h.Steps(4);
  EXPECT_NEAR(PaddleX(h), -5.25f, 1e-4);
  f.GamepadButtonUp(TGamepadButton::DPadRight);
  f.KeyDown(TKey::D);
  h.Steps(4);
  EXPECT_NEAR(PaddleX(h), -4.25f, 1e-4);
}

// The buttons do what a click does where the pointer can reach: "Jouer", "Aide", the help page
// and the table under an end message; the shoulders step the bar as its arrow keys do. The help
// page covers the panel; A, B and Back close it.
TEST(GameSteering, PadButtonsStandForClicks) {
  struct Case {
    const char* name;
    GameState from;
    TGamepadButton button;
    GameState to;
    float bar;
  };
  using B = TGamepadButton;
  using S = GameState;
  // clang-format off
  const Case cases[] = {
      {"A in the menu",         S::Menu,   B::A,             S::Partie, 2},
      {"A in play",             S::Partie, B::A,             S::Partie, 2},
      {"Y in the menu",         S::Menu,   B::Y,             S::Aide,   2},
      {"Back in play",          S::Partie, B::Back,          S::Aide,   2},
      {"A on the help page",    S::Aide,   B::A,             S::Menu,   2},
      {"B on the help page",    S::Aide,   B::B,             S::Menu,   2},
      {"Back on the help page", S::Aide,   B::Back,          S::Menu,   2},
      {"Y on the help page",    S::Aide,   B::Y,             S::Aide,   2},
      {"A on a lost match",     S::Perdu,  B::A,             S::Menu,   2},
      {"A on a won match",      S::Gagne,  B::A,             S::Menu,   2},
      {"Y on a won match",      S::Gagne,  B::Y,             S::Aide,   2},
      {"right shoulder",        S::Menu,   B::RightShoulder, S::Menu,   3},
      {"left shoulder in play", S::Partie, B::LeftShoulder,  S::Partie, 1},
      {"shoulder, help page",   S::Aide,   B::RightShoulder, S::Aide,   2},
      {"B",                     S::Menu,   B::B,             S::Menu,   2},
      {"Start",                 S::Menu,   B::Start,         S::Menu,   2},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness h;
    TfPrincipale& f = h.F();
    f.jeu = c.from;
    f.memAide->SetVisible(c.from == S::Aide);  // as the state's tick shows it
    f.lblScore->SetText("before");
    f.GamepadButtonDown(c.button);
    f.GamepadButtonUp(c.button);
    EXPECT_EQ(f.jeu, c.to);
    EXPECT_FLOAT_EQ(f.tbDifficulte->Value(), c.bar);
    EXPECT_FLOAT_EQ(f.tempsReactionIA, c.bar == 2 ? 0.3f : c.bar / 10);
    // "Jouer" starts a match over: the score is served afresh.
    const bool jouer = c.button == B::A && (c.from == S::Menu || c.from == S::Partie);
    EXPECT_EQ(f.lblScore->Text, jouer ? " 0 : 0" : "before");
  }
}

// ---------------------------------------------------------------------------------------------
// A player on the keys against the computer.
//
// It sees the puck as it was 200 ms ago and decides every 100 ms: while the puck comes, it aims
// the paddle a little aside of where the puck will cross its line (a square hit sends the puck
// straight back, where the computer waits), presses the key towards that place for as long as
// the distance takes at 25 units a second, then holds both keys to stand there; while the puck
// goes away it lets go, and the paddle glides back to the centre.
class KeyPlayer {
 public:
  explicit KeyPlayer(TfPrincipale& form) : f_(form) {}

  void BeforeStep() {
    seen_.push_back({f_.dmyPalet->Position.Point(), f_.dmyPalet->Position.DefaultValue});
    if (seen_.size() > kReaction + 1) seen_.pop_front();
    if (pressing_ > 0 && --pressing_ == 0) Hold(true, true);
    if (++step_ % kDecisionSteps != 0 || seen_.size() <= kReaction) return;
    const float target = Crossing(seen_.front());
    if (std::isnan(target) || !f_.aniBouclePrincipale->Running()) {
      pressing_ = 0;
      Hold(false, false);
      return;
    }
    const float distance = target - f_.raquetteJoueur->Position.X();
    if (std::fabs(distance) < 0.6f) {
      pressing_ = 0;
      Hold(true, true);
      return;
    }
    pressing_ = std::max(1, static_cast<int>(std::lround(std::fabs(distance) / 0.25f)));
    Hold(distance<0, distance> 0);
  }

 private:
  static constexpr std::size_t kReaction = 20;  // steps
  static constexpr int kDecisionSteps = 10;
  struct Seen {
    TPoint3D at, heading;
  };

  // Where the puck's centre meets the front of the paddle (its line, 19, less half the paddle
  // and half the puck), cushions folded in, plus the aim aside; NaN while it goes away.
  static float Crossing(const Seen& s) {
    if (!(s.heading.Y > 0)) return NAN;
    const float wall = 7.5f;  // the puck's centre between the cushions
    const float x = s.at.X + s.heading.X / s.heading.Y * (17.75f - s.at.Y);
    float folded = std::fmod(x + wall, 4 * wall);
    if (folded < 0) folded += 4 * wall;
    folded = folded <= 2 * wall ? folded - wall : 3 * wall - folded;
    return folded + (folded > 0 ? 1.3f : -1.3f);
  }

  void Hold(bool left, bool right) {
    Press(TKey::Left, left, left_);
    Press(TKey::Right, right, right_);
  }
  void Press(TKey key, bool down, bool& held) {
    if (down == held) return;
    if (down)
      f_.KeyDown(key);
    else
      f_.KeyUp(key);
    held = down;
  }

  TfPrincipale& f_;
  std::deque<Seen> seen_;
  int step_ = 0;
  int pressing_ = 0;
  bool left_ = false, right_ = false;
};

struct MatchResult {
  int won = 0, lost = 0;
  GameState end = GameState::Partie;
};

MatchResult PlayAMatch(std::uint64_t seed, bool withKeys) {
  GameHarness h(seed);
  TfPrincipale& f = h.F();
  StartMatch(h);
  KeyPlayer player(f);
  for (int step = 0; step < 30000 && f.jeu == GameState::Partie; ++step) {
    if (withKeys) player.BeforeStep();
    h.Steps(1);
  }
  return {f.scoreJoueur, f.scoreCPU, f.jeu};
}

// The computer, which foresees no cushion, loses most matches at the default bar even to a
// paddle left at the centre; what the keys must show is that they let a player defend the whole
// end: over three matches the key player lets through a fraction of what the idle paddle does.
TEST(GameSteering, AKeyPlayerBeatsTheComputerAtTheDefaultBar) {
  int keysLost = 0, idleLost = 0;
  for (std::uint64_t seed : {1, 2, 3}) {
    SCOPED_TRACE(seed);
    const MatchResult keys = PlayAMatch(seed, true);
    EXPECT_EQ(keys.end, GameState::Gagne) << keys.won << " : " << keys.lost;
    keysLost += keys.lost;
    idleLost += PlayAMatch(seed, false).lost;
  }
  std::printf("points let through in three matches: on the keys %d, idle %d\n", keysLost, idleLost);
  EXPECT_LE(keysLost * 3, idleLost);
}

}  // namespace
