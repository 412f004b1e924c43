// SDL's input events handed to the form: which button and key each becomes, the modifier
// keys added to mouse calls, and the mouse capture held from the first press until every
// button is up. SDL_Event structs are plain data: no window and no SDL_Init are needed.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "app/sdl_input.h"
#include "platform/form.h"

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

SDL_Event KeyEvent(SDL_Keycode key) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.sym = key;
  return event;
}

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

  TForm form;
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

TEST_F(SdlInputTest, KeysBecomeTheFormsKeys) {
  struct Case {
    SDL_Keycode sdlKey;
    TKey key;
  };
  // clang-format off
  const Case cases[] = {
      {SDLK_LEFT, TKey::Left},    {SDLK_RIGHT, TKey::Right},  {SDLK_UP, TKey::Up},
      {SDLK_DOWN, TKey::Down},    {SDLK_HOME, TKey::Home},    {SDLK_END, TKey::End},
      {SDLK_RETURN, TKey::Enter}, {SDLK_KP_ENTER, TKey::Enter}, {SDLK_SPACE, TKey::Space},
      {SDLK_a, TKey::Other},      {SDLK_ESCAPE, TKey::Other},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sdlKey);
    recorder->calls.clear();
    EXPECT_TRUE(Deliver(KeyEvent(c.sdlKey)));
    ASSERT_EQ(recorder->calls.size(), 1u);
    EXPECT_EQ(recorder->calls[0].what, "key");
    EXPECT_EQ(recorder->calls[0].key, c.key);
  }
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
  SDL_Event released{};
  released.type = SDL_KEYUP;
  released.key.keysym.sym = SDLK_SPACE;
  for (const SDL_Event& event : {quit, resized, released}) EXPECT_FALSE(Deliver(event));
  EXPECT_TRUE(recorder->calls.empty());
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
