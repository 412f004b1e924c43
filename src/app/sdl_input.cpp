// SDL event -> form call translation: buttons, keys, modifiers and the mouse capture.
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

platform::TKey ToKey(SDL_Keycode key) {
  switch (key) {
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
      if (ToButton(event.button.button, button)) {
        if (!capturing_) capturing_ = state_.CaptureMouse(true);
        form.MouseDown(button, state_.KeysHeld(), scale_.ToPoints(event.button.x),
                       scale_.ToPoints(event.button.y));
      }
      return true;
    case SDL_MOUSEBUTTONUP:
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
      form.MouseMove(state_.KeysHeld(), scale_.ToPoints(event.motion.x),
                     scale_.ToPoints(event.motion.y));
      return true;
    case SDL_KEYDOWN:
      form.KeyDown(ToKey(event.key.keysym.sym));
      return true;
    default:
      return false;
  }
}

}  // namespace app
