// SDL's input events handed to the form: which button and key each becomes, the modifier
// keys added to mouse calls, the mouse capture held from the first press until every
// button is up, and the first finger on a touch screen as the pointer. SDL_Event structs are
// plain data: no window and no SDL_Init are needed.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "app/sdl_input.h"
#include "platform/form.h"
#include "support/game_harness.h"

using namespace core;
using namespace platform;

namespace {

// A control that covers the form, takes the focus and writes down every call it gets.
class Recorder : public TControl {
 public:
  struct Call {
    std::string what;  // "down", "move", "up", "key"
    TMouseButton button = TMouseButton::mbLeft;
    TShiftState shift = 0;
    float x = 0, y = 0;
    TKey key = TKey::Other;
  };
  Recorder() { CanFocus = true; }
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override {
    calls.push_back({"down", button, shift, x, y});
  }
  void MouseMove(TShiftState shift, float x, float y) override {
    calls.push_back({"move", TMouseButton::mbLeft, shift, x, y});
  }
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override {
    calls.push_back({"up", button, shift, x, y});
  }
  bool KeyDown(TKey key) override {
    Call call;
    call.what = "key";
    call.key = key;
    calls.push_back(call);
    return true;
  }
  std::vector<Call> calls;
};

// Modifier keys and buttons as a test sets them; capture requests written down.
class FakeState : public app::InputState {
 public:
  TShiftState KeysHeld() const override { return keys; }
  bool AnyButtonHeld() const override { return buttonsHeld; }
  bool CaptureMouse(bool capture) override {
    captureCalls.push_back(capture);
    return allowCapture;
  }
  TShiftState keys = 0;
  bool buttonsHeld = false;
  bool allowCapture = true;
  std::vector<bool> captureCalls;
};

SDL_Event ButtonEvent(Uint32 type, Uint8 button, int x, int y) {
  SDL_Event event{};
  event.type = type;
  event.button.button = button;
  event.button.x = x;
  event.button.y = y;
  return event;
}

SDL_Event MotionEvent(int x, int y) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.x = x;
  event.motion.y = y;
  return event;
}

SDL_Event KeyEvent(SDL_Keycode key, SDL_Scancode place = SDL_SCANCODE_UNKNOWN,
                   Uint32 type = SDL_KEYDOWN) {
  SDL_Event event{};
  event.type = type;
  event.key.keysym.sym = key;
  event.key.keysym.scancode = place;
  return event;
}

SDL_Event FingerEvent(Uint32 type, SDL_TouchID touch, SDL_FingerID finger, float x, float y) {
  SDL_Event event{};
  event.type = type;
  event.tfinger.type = type;
  event.tfinger.touchId = touch;
  event.tfinger.fingerId = finger;
  event.tfinger.x = x;
  event.tfinger.y = y;
  return event;
}

// A form that writes down the key releases it hears.
class KeyUpForm : public TForm {
 public:
  std::vector<TKey> released;

 protected:
  void KeyReleased(TKey key) override { released.push_back(key); }
};

class SdlInputTest : public testing::Test {
 protected:
  SdlInputTest() {
    recorder = new Recorder;
    recorder->SetParent(&form);
    recorder->SetBounds(0, 0, 300, 200);
    form.SetClientSize(300, 200);
    form.SetFocused(recorder);
  }

  // Delivers an event as the button state after it says (SDL updates its state first).
  bool Deliver(const SDL_Event& event, bool buttonsHeldAfter = false) {
    state.buttonsHeld = buttonsHeldAfter;
    return input.Deliver(event, form);
  }

  KeyUpForm form;
  Recorder* recorder = nullptr;  // owned by the form
  FakeState state;
  app::SdlInput input{state};
};

TEST_F(SdlInputTest, ButtonsBecomeTheFormsButtonsAtTheEventsPoint) {
  struct Case {
    Uint8 sdlButton;
    TMouseButton button;
  };
  const Case cases[] = {
      {SDL_BUTTON_LEFT, TMouseButton::mbLeft},
      {SDL_BUTTON_RIGHT, TMouseButton::mbRight},
      {SDL_BUTTON_MIDDLE, TMouseButton::mbMiddle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.sdlButton));
    recorder->calls.clear();
    EXPECT_TRUE(Deliver(ButtonEvent(SDL_MOUSEBUTTONDOWN, c.sdlButton, 12, 34), true));
    EXPECT_TRUE(Deliver(ButtonEvent(SDL_MOUSEBUTTONUP, c.sdlButton, 56, 78)));
    ASSERT_EQ(recorder->calls.size(), 2u);
    EXPECT_EQ(recorder->calls[0].what, "down");
    EXPECT_EQ(recorder->calls[0].button, c.button);
    EXPECT_EQ(recorder->calls[0].x, 12);
    EXPECT_EQ(recorder->calls[0].y, 34);
    EXPECT_EQ(recorder->calls[1].what, "up");
    EXPECT_EQ(recorder->calls[1].button, c.button);
    EXPECT_EQ(recorder->calls[1].x, 56);
    EXPECT_EQ(recorder->calls[1].y, 78);
  }
}

// On a scaled X11 desktop SDL reports the window's pixels; the form lays out in points, so a
// press at (200, 150) pixels at a scale of 2 lands on the control at (100, 75).
TEST_F(SdlInputTest, PointerPositionsReachTheFormInPoints) {
  struct Case {
    float scale;
    float x, y;  // the form's point for pixel (150, 90)
  };
  const Case cases[] = {{1, 150, 90}, {2, 75, 45}, {1.5f, 100, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    recorder->calls.clear();
    input.SetScale(app::PointScale(c.scale));
    Deliver(ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 150, 90), true);
    Deliver(MotionEvent(150, 90), true);
    Deliver(ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 150, 90));
    ASSERT_EQ(recorder->calls.size(), 3u);
    for (const Recorder::Call& call : recorder->calls) {
      SCOPED_TRACE(call.what);
      EXPECT_FLOAT_EQ(call.x, c.x);
      EXPECT_FLOAT_EQ(call.y, c.y);
    }
  }
}

TEST_F(SdlInputTest, SideButtonsAreInputButReachNothing) {
  for (Uint8 button : {Uint8{SDL_BUTTON_X1}, Uint8{SDL_BUTTON_X2}}) {
    EXPECT_TRUE(Deliver(ButtonEvent(SDL_MOUSEBUTTONDOWN, button, 5, 5), true));
    EXPECT_TRUE(Deliver(ButtonEvent(SDL_MOUSEBUTTONUP, button, 5, 5)));
  }
  EXPECT_TRUE(recorder->calls.empty());
  EXPECT_TRUE(state.captureCalls.empty());
}

TEST_F(SdlInputTest, ModifierKeysReachEveryMouseCall) {
  // The form adds the buttons held (ssLeft during a left drag) to the keys it is given.
  const TShiftState held[] = {0, ssShift, ssCtrl, ssAlt, ssShift | ssCtrl | ssAlt};
  for (TShiftState keys : held) {
    SCOPED_TRACE(keys);
    recorder->calls.clear();
    state.keys = keys;
    Deliver(ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10), true);
    Deliver(MotionEvent(20, 15), true);
    Deliver(ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 20, 15));
    Deliver(MotionEvent(25, 15));
    ASSERT_EQ(recorder->calls.size(), 4u);
    EXPECT_EQ(recorder->calls[0].shift, keys | ssLeft);
    EXPECT_EQ(recorder->calls[1].what, "move");
    EXPECT_EQ(recorder->calls[1].shift, keys | ssLeft);
    EXPECT_EQ(recorder->calls[1].x, 20);
    EXPECT_EQ(recorder->calls[1].y, 15);
    EXPECT_EQ(recorder->calls[2].shift, keys);
    EXPECT_EQ(recorder->calls[3].shift, keys);
  }
}

// Presses and releases alike. A and D go by the key's place, whatever letter the layout
// prints there: on an AZERTY keyboard the key at A's place types Q, and the one typing A sits
// at Q's place.
TEST_F(SdlInputTest, KeysBecomeTheFormsKeys) {
  struct Case {
    SDL_Keycode sdlKey;
    SDL_Scancode place;
    TKey key;
  };
  // clang-format off
  const Case cases[] = {
      {SDLK_LEFT, SDL_SCANCODE_LEFT, TKey::Left},   {SDLK_RIGHT, SDL_SCANCODE_RIGHT, TKey::Right},
      {SDLK_UP, SDL_SCANCODE_UP, TKey::Up},         {SDLK_DOWN, SDL_SCANCODE_DOWN, TKey::Down},
      {SDLK_HOME, SDL_SCANCODE_HOME, TKey::Home},   {SDLK_END, SDL_SCANCODE_END, TKey::End},
      {SDLK_RETURN, SDL_SCANCODE_RETURN, TKey::Enter},
      {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, TKey::Enter},
      {SDLK_SPACE, SDL_SCANCODE_SPACE, TKey::Space},
      {SDLK_a, SDL_SCANCODE_A, TKey::A},            {SDLK_d, SDL_SCANCODE_D, TKey::D},
      {SDLK_q, SDL_SCANCODE_A, TKey::A},            {SDLK_a, SDL_SCANCODE_Q, TKey::Other},
      {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, TKey::Other},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sdlKey << " at " << c.place);
    recorder->calls.clear();
    form.released.clear();
    EXPECT_TRUE(Deliver(KeyEvent(c.sdlKey, c.place)));
    ASSERT_EQ(recorder->calls.size(), 1u);
    EXPECT_EQ(recorder->calls[0].what, "key");
    EXPECT_EQ(recorder->calls[0].key, c.key);
    EXPECT_TRUE(Deliver(KeyEvent(c.sdlKey, c.place, SDL_KEYUP)));
    EXPECT_EQ(form.released, std::vector<TKey>{c.key});
  }
}

// SDL usually sends the releases itself as the window loses the keyboard; whether or not it
// does, nothing stays held. The event is still the caller's to see.
TEST_F(SdlInputTest, ALostKeyboardReleasesTheKeysHeld) {
  Deliver(KeyEvent(SDLK_RIGHT, SDL_SCANCODE_RIGHT));
  Deliver(KeyEvent(SDLK_d, SDL_SCANCODE_D));
  SDL_Event lost{};
  lost.type = SDL_WINDOWEVENT;
  lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  EXPECT_FALSE(Deliver(lost));
  EXPECT_EQ(form.released, (std::vector<TKey>{TKey::Right, TKey::D}));
  EXPECT_FALSE(form.KeyHeld(TKey::Right));
}

TEST_F(SdlInputTest, TabMovesTheFocus) {
  auto* second = new Recorder;
  second->SetParent(&form);
  second->SetBounds(0, 0, 10, 10);
  second->TabOrder = 1;
  Deliver(KeyEvent(SDLK_TAB));
  EXPECT_EQ(form.Focused(), second);
  EXPECT_TRUE(recorder->calls.empty());
}

TEST_F(SdlInputTest, OtherEventsAreLeftToTheCaller) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_Event resized{};
  resized.type = SDL_WINDOWEVENT;
  resized.window.event = SDL_WINDOWEVENT_RESIZED;
  SDL_Event gained{};
  gained.type = SDL_WINDOWEVENT;
  gained.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  for (const SDL_Event& event : {quit, resized, gained}) EXPECT_FALSE(Deliver(event));
  EXPECT_TRUE(recorder->calls.empty());
  EXPECT_TRUE(form.released.empty());
}

// The first finger down is the pointer's left button, at its share of the window's size in
// points, until it lifts. Other fingers meanwhile, the mouse events SDL makes of the finger and
// the fingers SDL makes of the mouse change nothing, so that no touch reaches the form twice.
TEST_F(SdlInputTest, TheFirstFingerIsThePointer) {
  constexpr SDL_TouchID kScreen = 3;
  SDL_Event fromFinger = MotionEvent(1, 1);
  fromFinger.motion.which = SDL_TOUCH_MOUSEID;
  SDL_Event pressFromFinger = ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1);
  pressFromFinger.button.which = SDL_TOUCH_MOUSEID;
  struct Step {
    const char* name;
    SDL_Event event;
    std::string call;  // "" for none
    float x, y;
  };
  // clang-format off
  const Step steps[] = {
      {"first finger down", FingerEvent(SDL_FINGERDOWN, kScreen, 7, 0.1f, 0.2f), "down", 30, 40},
      {"SDL's press for it", pressFromFinger, "", 0, 0},
      {"second finger down", FingerEvent(SDL_FINGERDOWN, kScreen, 8, 0.9f, 0.9f), "", 0, 0},
      {"second finger moves", FingerEvent(SDL_FINGERMOTION, kScreen, 8, 0.8f, 0.9f), "", 0, 0},
      {"first finger moves", FingerEvent(SDL_FINGERMOTION, kScreen, 7, 0.5f, 0.5f), "move", 150,
       100},
      {"SDL's motion for it", fromFinger, "", 0, 0},
      {"same finger id, another screen", FingerEvent(SDL_FINGERUP, kScreen + 1, 7, 0, 0), "", 0,
       0},
      {"second finger up", FingerEvent(SDL_FINGERUP, kScreen, 8, 0.8f, 0.9f), "", 0, 0},
      {"first finger up", FingerEvent(SDL_FINGERUP, kScreen, 7, 0.6f, 0.5f), "up", 180, 100},
      {"the mouse as a finger", FingerEvent(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 0, 0.5f, 0.5f),
       "", 0, 0},
      {"a new first finger", FingerEvent(SDL_FINGERDOWN, kScreen, 8, 0.9f, 0.9f), "down", 270,
       180},
  };
  // clang-format on
  // Shares of the window are points already: the scale of a HiDPI window plays no part.
  input.SetScale(app::PointScale(2));
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    recorder->calls.clear();
    EXPECT_TRUE(Deliver(step.event));
    if (step.call.empty()) {
      EXPECT_TRUE(recorder->calls.empty());
      continue;
    }
    ASSERT_EQ(recorder->calls.size(), 1u);
    EXPECT_EQ(recorder->calls[0].what, step.call);
    EXPECT_EQ(recorder->calls[0].button, TMouseButton::mbLeft);
    EXPECT_FLOAT_EQ(recorder->calls[0].x, step.x);
    EXPECT_FLOAT_EQ(recorder->calls[0].y, step.y);
  }
  // A finger is no mouse: it never asks for the mouse capture.
  EXPECT_TRUE(state.captureCalls.empty());
}

// In the game: a finger on the player's paddle drags it; a second finger, even on "Jouer",
// changes nothing while the first holds; lifting the first glides the paddle back.
TEST(SdlInputGame, AFingerDragsThePlayersPaddle) {
  testing_support::GameHarness h;
  TfPrincipale& f = h.F();
  FakeState state;
  app::SdlInput input(state);
  h.PressJouer();
  auto share = [&](TPointF p) { return TPointF{p.X / 345, p.Y / 540}; };
  const TPointF on = share(h.PlayerPaddleOnScreen());
  const TPointF right = share(h.OnScreen({3, 19, 0.5f}));
  const TPointF jouer = share({51, 520});

  input.Deliver(FingerEvent(SDL_FINGERDOWN, 1, 0, on.X, on.Y), f);
  input.Deliver(FingerEvent(SDL_FINGERMOTION, 1, 0, right.X, right.Y), f);
  EXPECT_NEAR(f.raquetteJoueur->Position.X(), 3, 0.1f);
  const float dragged = f.raquetteJoueur->Position.X();

  h.Steps(30);  // the serve's fade-in
  f.scoreJoueur = 3;
  input.Deliver(FingerEvent(SDL_FINGERDOWN, 1, 1, jouer.X, jouer.Y), f);
  input.Deliver(FingerEvent(SDL_FINGERMOTION, 1, 1, on.X, on.Y), f);
  input.Deliver(FingerEvent(SDL_FINGERUP, 1, 1, jouer.X, jouer.Y), f);
  EXPECT_EQ(f.raquetteJoueur->Position.X(), dragged);
  EXPECT_EQ(f.scoreJoueur, 3);  // no new match

  input.Deliver(FingerEvent(SDL_FINGERUP, 1, 0, right.X, right.Y), f);
  h.Steps(10);
  EXPECT_NEAR(f.raquetteJoueur->Position.X(), dragged / 2, 1e-4);
  h.Steps(10);
  EXPECT_EQ(f.raquetteJoueur->Position.X(), 0);
}

// The capture starts with the first press and ends only when the last button is released.
TEST_F(SdlInputTest, CaptureReleasedWhenAllButtonsAreUp) {
  struct Step {
    SDL_Event event;
    bool buttonsHeldAfter;
    std::vector<bool> captureCalls;  // all so far
    bool capturing;
  };
  // clang-format off
  const Step steps[] = {
      {ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10), true, {true}, true},
      {ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 12, 10), true, {true}, true},
      {MotionEvent(400, 300), true, {true}, true},
      {ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 400, 300), true, {true}, true},
      {ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 400, 300), false, {true, false}, false},
      {ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 10, 10), true, {true, false, true}, true},
  };
  // clang-format on
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    Deliver(steps[i].event, steps[i].buttonsHeldAfter);
    EXPECT_EQ(state.captureCalls, steps[i].captureCalls);
    EXPECT_EQ(input.Capturing(), steps[i].capturing);
  }
}

TEST_F(SdlInputTest, RefusedCaptureIsNotReleasedAndAskedForAgain) {
  state.allowCapture = false;
  Deliver(ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10), true);
  EXPECT_FALSE(input.Capturing());
  Deliver(ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 10));
  state.allowCapture = true;
  Deliver(ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10), true);
  EXPECT_EQ(state.captureCalls, (std::vector<bool>{true, true}));
  EXPECT_TRUE(input.Capturing());
  // The form still got the whole click.
  EXPECT_EQ(recorder->calls.size(), 3u);
}

// SDL's own modifier state, as the real input state reads it (SDL keeps it without SDL_Init).
TEST(SdlInputState, ModifierKeysFromSdl) {
  struct Case {
    int mod;
    TShiftState keys;
  };
  const Case cases[] = {
      {KMOD_NONE, 0},
      {KMOD_LSHIFT, ssShift},
      {KMOD_RSHIFT, ssShift},
      {KMOD_LCTRL, ssCtrl},
      {KMOD_RCTRL, ssCtrl},
      {KMOD_LALT, ssAlt},
      {KMOD_RALT, ssAlt},
      {KMOD_LSHIFT | KMOD_RCTRL | KMOD_LALT, ssShift | ssCtrl | ssAlt},
      // Locks and the system key are no shift state.
      {KMOD_NUM | KMOD_CAPS | KMOD_LGUI, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mod);
    SDL_SetModState(static_cast<SDL_Keymod>(c.mod));
    EXPECT_EQ(app::SdlInputState().KeysHeld(), c.keys);
  }
  SDL_SetModState(KMOD_NONE);
}

}  // namespace
