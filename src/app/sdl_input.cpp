// SDL event -> form call translation: buttons, keys, fingers, modifiers and the mouse capture.
#include "app/sdl_input.h"

#include <SDL.h>

#include "platform/form.h"

namespace app {

namespace {

bool ToButton(Uint8 sdlButton, core::TMouseButton& button) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      button = core::TMouseButton::mbLeft;
      return true;
    case SDL_BUTTON_RIGHT:
      button = core::TMouseButton::mbRight;
      return true;
    case SDL_BUTTON_MIDDLE:
      button = core::TMouseButton::mbMiddle;
      return true;
    default:
      return false;  // side buttons mean nothing to the form
  }
}

platform::TKey ToKey(const SDL_Keysym& keysym) {
  // By place, not by letter: on an AZERTY keyboard these are the keys printed Q and D.
  if (keysym.scancode == SDL_SCANCODE_A) return platform::TKey::A;
  if (keysym.scancode == SDL_SCANCODE_D) return platform::TKey::D;
  switch (keysym.sym) {
    case SDLK_LEFT:
      return platform::TKey::Left;
    case SDLK_RIGHT:
      return platform::TKey::Right;
    case SDLK_UP:
      return platform::TKey::Up;
    case SDLK_DOWN:
      return platform::TKey::Down;
    case SDLK_HOME:
      return platform::TKey::Home;
    case SDLK_END:
      return platform::TKey::End;
    case SDLK_TAB:
      return platform::TKey::Tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return platform::TKey::Enter;
    case SDLK_SPACE:
      return platform::TKey::Space;
    default:
      return platform::TKey::Other;
  }
}

class SdlState : public InputState {
 public:
  core::TShiftState KeysHeld() const override {
    const SDL_Keymod mod = SDL_GetModState();
    core::TShiftState keys = 0;
    if (mod & KMOD_SHIFT) keys |= core::ssShift;
    if (mod & KMOD_CTRL) keys |= core::ssCtrl;
    if (mod & KMOD_ALT) keys |= core::ssAlt;
    return keys;
  }
  bool AnyButtonHeld() const override { return SDL_GetMouseState(nullptr, nullptr) != 0; }
  bool CaptureMouse(bool capture) override {
    return SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE) == 0;
  }
};

}  // namespace

InputState& SdlInputState() {
  static SdlState state;
  return state;
}

bool SdlInput::Deliver(const SDL_Event& event, platform::TForm& form) {
  core::TMouseButton button;
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
      // SDL's copy of a finger: the finger itself is handled below.
      if (event.button.which == SDL_TOUCH_MOUSEID) return true;
      if (ToButton(event.button.button, button)) {
        if (!capturing_) capturing_ = state_.CaptureMouse(true);
        form.MouseDown(button, state_.KeysHeld(), scale_.ToPoints(event.button.x),
                       scale_.ToPoints(event.button.y));
      }
      return true;
    case SDL_MOUSEBUTTONUP:
      if (event.button.which == SDL_TOUCH_MOUSEID) return true;
      if (ToButton(event.button.button, button)) {
        form.MouseUp(button, state_.KeysHeld(), scale_.ToPoints(event.button.x),
                     scale_.ToPoints(event.button.y));
        // Any other button still down keeps its drag.
        if (capturing_ && !state_.AnyButtonHeld()) {
          state_.CaptureMouse(false);
          capturing_ = false;
        }
      }
      return true;
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID) return true;
      form.MouseMove(state_.KeysHeld(), scale_.ToPoints(event.motion.x),
                     scale_.ToPoints(event.motion.y));
      return true;
    case SDL_KEYDOWN:
      form.KeyDown(ToKey(event.key.keysym));
      return true;
    case SDL_KEYUP:
      form.KeyUp(ToKey(event.key.keysym));
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      DeliverFinger(event.tfinger, form);
      return true;
    case SDL_WINDOWEVENT:
      // Keys held as the window loses the keyboard would otherwise stay down for the form.
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) form.ReleaseKeys();
      return false;
    default:
      return false;
  }
}

// The first finger down is the pointer's left button until it lifts; any other finger on the
// screen meanwhile, and those SDL makes of the mouse, change nothing.
void SdlInput::DeliverFinger(const SDL_TouchFingerEvent& finger, platform::TForm& form) {
  if (finger.touchId == SDL_MOUSE_TOUCHID) return;
  const bool ours = fingerDown_ && finger.touchId == touchId_ && finger.fingerId == fingerId_;
  if (finger.type == SDL_FINGERDOWN) {
    if (fingerDown_) return;
    fingerDown_ = true;
    touchId_ = finger.touchId;
    fingerId_ = finger.fingerId;
  } else if (!ours) {
    return;
  }
  // Positions come as shares of the window, whose size in points is the form's.
  const float x = finger.x * form.ClientWidth();
  const float y = finger.y * form.ClientHeight();
  switch (finger.type) {
    case SDL_FINGERDOWN:
      form.MouseDown(core::TMouseButton::mbLeft, state_.KeysHeld(), x, y);
      break;
    case SDL_FINGERMOTION:
      form.MouseMove(state_.KeysHeld(), x, y);
      break;
    default:
      fingerDown_ = false;
      form.MouseUp(core::TMouseButton::mbLeft, state_.KeysHeld(), x, y);
      break;
  }
}

}  // namespace app
