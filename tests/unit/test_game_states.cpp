// Game states: what each tick shows in each state, the help page, and the clicks that lead back
// to the menu.
#include <gtest/gtest.h>

#include <functional>

#include "support/game_harness.h"
#include "support/recording_output.h"

using namespace core;
using namespace platform;
using testing_support::GameHarness;
using testing_support::RecordingOutput;

namespace {

// Brings the harness to its first menu tick.
void ToFirstTick(GameHarness& h) {
  h.CountTicks();
  ASSERT_GT(h.StepsToNextTick(), 0);
}

}  // namespace

TEST(GameStates, MenuTurnsTheBoardTwoDegreesPerTickWithoutEnd) {
  GameHarness h;
  TfPrincipale& f = h.F();
  ToFirstTick(h);
  EXPECT_FLOAT_EQ(f.dmyPrincipal->RotationAngle.Z(), 2);
  h.Steps(199);  // 200 ticks: 400 degrees
  EXPECT_NEAR(f.dmyPrincipal->RotationAngle.Z(), 40, 1e-3);
  // The turns are real: the board origin stays put while a table corner goes round.
  const TPointF corner = h.OnScreen({9, -20, 1.5f});
  h.Steps(45);  // 90 degrees more
  const TPointF turned = h.OnScreen({9, -20, 1.5f});
  EXPECT_GT(std::abs(corner.X - turned.X) + std::abs(corner.Y - turned.Y), 20);
}

// One tick in each state from a "dirty" scene: what it shows and what it leaves alone.
TEST(GameStates, EachStateShowsItsOwnThingsOnEveryTick) {
  struct Case {
    GameState jeu;
    bool memAide, txtGagne, palet;
    float txtAngle;   // txtGagne.RotationAngle.X after the tick, from 30
    float boardTurn;  // change of the board's angle, from 10
    const char* text;
  };
  const Case cases[] = {
      {GameState::Menu, false, false, false, 0, 2, "Gagné"},
      {GameState::Perdu, false, true, false, 33, 0, "Perdu :("},
      {GameState::Gagne, false, true, false, 33, 0, "Gagné :)"},
      {GameState::Aide, true, false, true, 0, 0, "Gagné"},
      {GameState::Aucun, true, true, true, 30, 0, "Gagné"},  // no such state: nothing changes
      {static_cast<GameState>(6), true, true, true, 30, 0, "Gagné"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.jeu));
    GameHarness h;
    TfPrincipale& f = h.F();
    ToFirstTick(h);
    f.memAide->SetVisible(true);
    f.txtGagne->SetVisible(true);
    f.txtGagne->RotationAngle.SetX(30);
    f.palet->SetVisible(true);
    f.dmyPrincipal->RotationAngle.SetZ(10);
    f.jeu = c.jeu;
    h.Steps(1);
    EXPECT_EQ(f.memAide->Visible(), c.memAide);
    EXPECT_EQ(f.txtGagne->Visible(), c.txtGagne);
    EXPECT_EQ(f.palet->Visible(), c.palet);
    EXPECT_FLOAT_EQ(f.txtGagne->RotationAngle.X(), c.txtAngle);
    EXPECT_FLOAT_EQ(f.dmyPrincipal->RotationAngle.Z(), 10 + c.boardTurn);
    EXPECT_EQ(f.txtGagne->Text(), c.text);
    EXPECT_FALSE(f.dmyPalet->Visible());  // only play shows the puck's frame
  }
}

TEST(GameStates, EndMessageKeepsTurningThreeDegreesPerTick) {
  GameHarness h;
  TfPrincipale& f = h.F();
  ToFirstTick(h);
  f.jeu = GameState::Gagne;
  h.Steps(130);  // 390 degrees
  EXPECT_NEAR(f.txtGagne->RotationAngle.X(), 30, 1e-3);
  EXPECT_EQ(f.txtGagne->Text(), "Gagné :)");
}

TEST(GameStates, AideShowsTheHelpPageAndAClickOnItLeadsToTheMenu) {
  GameHarness h;
  TfPrincipale& f = h.F();
  ToFirstTick(h);
  h.PressAide();
  EXPECT_EQ(f.jeu, GameState::Aide);
  h.Steps(1);
  EXPECT_TRUE(f.memAide->Visible());
  EXPECT_FALSE(f.txtGagne->Visible());
  // Help entered from the menu stops the board where it is.
  const float angle = f.dmyPrincipal->RotationAngle.Z();
  h.Steps(10);
  EXPECT_EQ(f.dmyPrincipal->RotationAngle.Z(), angle);

  // The page covers the whole window: a click where the "Jouer" button was lands on it.
  h.PressJouer();
  EXPECT_EQ(f.jeu, GameState::Menu);
  EXPECT_EQ(f.scoreCPU, 0);
  h.Steps(1);
  EXPECT_FALSE(f.memAide->Visible());
  EXPECT_FLOAT_EQ(f.dmyPrincipal->RotationAngle.Z(), angle + 2);
}

TEST(GameStates, AideDuringAMatchFreezesThePuckUntilTheMenuHidesIt) {
  GameHarness h;
  TfPrincipale& f = h.F();
  ToFirstTick(h);
  h.PressJouer();
  h.Steps(5);
  const TPoint3D puck = f.dmyPalet->Position.Point();
  h.PressAide();
  h.Steps(20);
  EXPECT_EQ(f.dmyPalet->Position.Point(), puck);
  EXPECT_TRUE(f.palet->Visible());
  EXPECT_TRUE(f.dmyPalet->Visible());
  EXPECT_EQ(f.dmyPrincipal->RotationAngle.Z(), 0);

  h.Click(172, 300);  // on the help page
  EXPECT_EQ(f.jeu, GameState::Menu);
  h.Steps(1);
  EXPECT_FALSE(f.palet->Visible());
  EXPECT_EQ(f.lblScore->Text, " 0 : 0");  // the label keeps the last score
}

// The help page covers the panel from the keys and the pad as from the pointer: Enter, Space and
// the pad's A, B and Back close it as a click on it does, silently; nothing else reaches the
// controls behind it, wherever the focus was left.
TEST(GameStates, OnTheHelpPageTheKeysAndThePadReachOnlyThePage) {
  struct Case {
    const char* name;
    const char* focus;  // "Jouer", "Aide", "bar" or "none"
    std::function<void(TfPrincipale&)> input;
    GameState to;
  };
  auto keys = [](std::vector<TKey> keys) {
    return [keys](TfPrincipale& f) {
      for (TKey key : keys) {
        f.KeyDown(key);
        f.KeyUp(key);
      }
    };
  };
  auto pad = [](TGamepadButton button) {
    return [button](TfPrincipale& f) {
      f.GamepadButtonDown(button);
      f.GamepadButtonUp(button);
    };
  };
  using K = TKey;
  using B = TGamepadButton;
  using enum GameState;
  // clang-format off
  const Case cases[] = {
      {"Tab Tab Space",         "none",  keys({K::Tab, K::Tab, K::Space}), Menu},
      {"Tab Tab Enter",         "Aide",  keys({K::Tab, K::Tab, K::Enter}), Menu},
      {"Tab Tab",               "none",  keys({K::Tab, K::Tab}),           Aide},
      {"Space, Jouer focused",  "Jouer", keys({K::Space}),                 Menu},
      {"Enter, Aide focused",   "Aide",  keys({K::Enter}),                 Menu},
      {"Enter, the bar",        "bar",   keys({K::Enter}),                 Menu},
      {"Right, the bar",        "bar",   keys({K::Right, K::Right}),       Aide},
      {"Left, the bar",         "bar",   keys({K::Left}),                  Aide},
      {"Home and End, the bar", "bar",   keys({K::Home, K::End}),          Aide},
      {"Tab Right",             "none",  keys({K::Tab, K::Right}),         Aide},
      {"D and Up",              "none",  keys({K::D, K::Up}),              Aide},
      {"pad A",                 "none",  pad(B::A),                        Menu},
      {"pad B",                 "none",  pad(B::B),                        Menu},
      {"pad Back",              "none",  pad(B::Back),                     Menu},
      {"pad Y",                 "none",  pad(B::Y),                        Aide},
      {"pad Start",             "Jouer", pad(B::Start),                    Aide},
      {"pad shoulders",         "none",  [](TfPrincipale& f) {
         f.GamepadButtonDown(B::RightShoulder); f.GamepadButtonDown(B::LeftShoulder);
         f.GamepadButtonDown(B::RightShoulder); }, Aide},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness h;
    TfPrincipale& f = h.F();
    RecordingOutput out;
    f.SetSoundOutput(&out);
    ToFirstTick(h);
    h.PressAide();
    h.Steps(20);
    ASSERT_TRUE(f.memAide->Visible());
    const std::string focus = c.focus;
    f.SetFocused(focus == "Jouer"  ? f.btnJouer
                 : focus == "Aide" ? f.btnAide
                 : focus == "bar"  ? static_cast<TControl*>(f.tbDifficulte)
                                   : nullptr);
    f.lblScore->SetText("before");
    out.played.clear();
    c.input(f);
    EXPECT_EQ(f.jeu, c.to);
    EXPECT_FLOAT_EQ(f.tbDifficulte->Value(), 2);
    EXPECT_FLOAT_EQ(f.tempsReactionIA, 0.3f);
    EXPECT_EQ(f.lblScore->Text, "before");  // no match was started
    EXPECT_TRUE(out.played.empty()) << out.played.size() << " sounds";
  }
}

// The page comes and goes at the main loop's tick. Closed, it still covers the panel until the
// tick takes it away, and what reaches it is one more click on it: no "Aide" pressed behind it,
// no match started.
TEST(GameStates, AHelpPageClosedButNotYetGoneStillCoversThePanel) {
  GameHarness h;
  TfPrincipale& f = h.F();
  RecordingOutput out;
  f.SetSoundOutput(&out);
  ToFirstTick(h);
  h.PressAide();
  h.Steps(20);
  f.GamepadButtonDown(TGamepadButton::A);
  f.GamepadButtonUp(TGamepadButton::A);
  ASSERT_EQ(f.jeu, GameState::Menu);
  ASSERT_TRUE(f.memAide->Visible());
  out.played.clear();
  f.GamepadButtonDown(TGamepadButton::Y);
  EXPECT_EQ(f.jeu, GameState::Menu);
  EXPECT_TRUE(out.played.empty());
  f.SetFocused(f.btnJouer);
  f.KeyDown(TKey::Space);
  EXPECT_EQ(f.jeu, GameState::Menu);
  EXPECT_TRUE(out.played.empty());
  ASSERT_GT(h.StepsToNextTick(), 0);
  EXPECT_FALSE(f.memAide->Visible());
  // Gone, the panel is reached again.
  f.GamepadButtonUp(TGamepadButton::Y);
  f.GamepadButtonDown(TGamepadButton::Y);
  EXPECT_EQ(f.jeu, GameState::Aide);
  EXPECT_EQ(out.played.size(), 1u);
}

// Clicks on the table top, a cushion or the background lead to the menu only from an end state.
TEST(GameStates, ClicksOnTheTableOrBackgroundReturnToTheMenuOnlyFromAnEndState) {
  struct Target {
    const char* name;
    TPoint3D board;  // where on the board, or a view point when background
    bool background;
  };
  const Target targets[] = {
      {"table top", {0, 0, 1.5f}, false},
      {"right cushion", {8.5f, 0, -2}, false},
      {"left cushion", {-8.5f, 0, -2}, false},
      {"background", {20, 20, 0}, true},  // view point (20, 20), above the table
  };
  using enum GameState;
  const GameState from[] = {Menu, Partie, Perdu, Gagne, Aide};
  const GameState to[] = {Menu, Partie, Menu, Menu, Aide};
  for (const Target& t : targets) {
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(std::string(t.name) + " from state " +
                   std::to_string(static_cast<int>(from[i])));
      GameHarness h;
      TfPrincipale& f = h.F();
      f.jeu = from[i];
      const TPointF at = t.background ? TPointF{t.board.X, t.board.Y} : h.OnScreen(t.board);
      h.Click(at);
      EXPECT_EQ(f.jeu, to[i]);
    }
  }
}

TEST(GameStates, BackToTheMenuFromAnEndStateHidesTheMessageOnTheNextTick) {
  GameHarness h;
  TfPrincipale& f = h.F();
  ToFirstTick(h);
  f.jeu = GameState::Perdu;
  h.Steps(10);
  ASSERT_TRUE(f.txtGagne->Visible());
  // Near the player's end: the turning message stands over the middle of the table.
  h.Click(h.OnScreen({4, 14, 1.5f}));
  EXPECT_EQ(f.jeu, GameState::Menu);
  h.Steps(1);
  EXPECT_FALSE(f.txtGagne->Visible());
  EXPECT_EQ(f.txtGagne->RotationAngle.X(), 0);
}
