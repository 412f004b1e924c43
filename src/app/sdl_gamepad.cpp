// SDL game controller events -> the form's gamepad calls, with the pads plugged in and out.
#include "app/sdl_gamepad.h"

#include <SDL.h>

#include <algorithm>

#include "platform/form.h"

namespace app {

namespace {

using platform::TGamepadAxis;
using platform::TGamepadButton;

bool ToButton(int sdlButton, TGamepadButton& button) {
  switch (sdlButton) {
    // clang-format off
    case SDL_CONTROLLER_BUTTON_A:             button = TGamepadButton::A; return true;
    case SDL_CONTROLLER_BUTTON_B:             button = TGamepadButton::B; return true;
    case SDL_CONTROLLER_BUTTON_X:             button = TGamepadButton::X; return true;
    case SDL_CONTROLLER_BUTTON_Y:             button = TGamepadButton::Y; return true;
    case SDL_CONTROLLER_BUTTON_BACK:          button = TGamepadButton::Back; return true;
    case SDL_CONTROLLER_BUTTON_START:         button = TGamepadButton::Start; return true;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:  button = TGamepadButton::LeftShoulder; return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: button = TGamepadButton::RightShoulder; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:       button = TGamepadButton::DPadUp; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:     button = TGamepadButton::DPadDown; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:     button = TGamepadButton::DPadLeft; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:    button = TGamepadButton::DPadRight; return true;
    // clang-format on
    default:
      return false;  // the guide button is the system's; stick clicks and paddles mean nothing
  }
}

bool ToAxis(int sdlAxis, TGamepadAxis& axis) {
  switch (sdlAxis) {
    // clang-format off
    case SDL_CONTROLLER_AXIS_LEFTX:        axis = TGamepadAxis::LeftX; return true;
    case SDL_CONTROLLER_AXIS_LEFTY:        axis = TGamepadAxis::LeftY; return true;
    case SDL_CONTROLLER_AXIS_RIGHTX:       axis = TGamepadAxis::RightX; return true;
    case SDL_CONTROLLER_AXIS_RIGHTY:       axis = TGamepadAxis::RightY; return true;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:  axis = TGamepadAxis::LeftTrigger; return true;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: axis = TGamepadAxis::RightTrigger; return true;
    // clang-format on
    default:
      return false;
  }
}

unsigned Bit(TGamepadButton button) { return 1u << static_cast<unsigned>(button); }

}  // namespace

// -32768 has no positive twin: it is -1 as -32767 is.
float ControllerAxisValue(std::int16_t value) {
  return std::max(-1.0f, static_cast<float>(value) / 32767.0f);
}

bool SdlGamepads::Open() {
  if (started_) return true;
  started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  return started_;
}

void SdlGamepads::Close() {
  for (Pad& pad : pads_) SDL_GameControllerClose(pad.controller);
  pads_.clear();
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  started_ = false;
}

SdlGamepads::Pad* SdlGamepads::Find(std::int32_t instance) {
  for (Pad& pad : pads_)
    if (pad.instance == instance) return &pad;
  return nullptr;
}

bool SdlGamepads::Deliver(const SDL_Event& event, platform::TForm& form) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      Plugged(event.cdevice.which);  // a device index
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      Unplugged(event.cdevice.which);  // an instance id
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      Pad* pad = Find(event.cbutton.which);
      TGamepadButton button;
      if (pad && ToButton(event.cbutton.button, button))
        SetButton(*pad, button, event.type == SDL_CONTROLLERBUTTONDOWN, form);
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      Pad* pad = Find(event.caxis.which);
      TGamepadAxis axis;
      if (pad && ToAxis(event.caxis.axis, axis))
        SetAxis(*pad, axis, ControllerAxisValue(event.caxis.value), form);
      return true;
    }
    default:
      return false;
  }
}

void SdlGamepads::Plugged(int deviceIndex) {
  // SDL announces the pads present at start-up too; one already open is not opened twice.
  const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  if (instance < 0 || Find(instance)) return;
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (!controller) return;  // gone again already, or not a pad SDL can map
  Pad pad;
  pad.controller = controller;
  pad.instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  pads_.push_back(pad);
}

void SdlGamepads::Unplugged(std::int32_t instance) {
  Pad* pad = Find(instance);
  if (!pad) return;
  // What it held is let go already: SDL releases a pad's buttons and centres its axes in events
  // of their own before it reports the pad gone.
  SDL_GameControllerClose(pad->controller);
  pads_.erase(pads_.begin() + (pad - pads_.data()));
}

void SdlGamepads::SetButton(Pad& pad, TGamepadButton button, bool down, platform::TForm& form) {
  if (((pad.buttons & Bit(button)) != 0) == down) return;
  pad.buttons ^= Bit(button);
  // Held while any pad holds it.
  for (const Pad& other : pads_)
    if (other.buttons & Bit(button)) {
      if (down) form.GamepadButtonDown(button);
      return;
    }
  form.GamepadButtonUp(button);
}

void SdlGamepads::SetAxis(Pad& pad, TGamepadAxis axis, float value, platform::TForm& form) {
  const int a = static_cast<int>(axis);
  if (value == pad.axes[a]) return;
  pad.axes[a] = value;
  if (value != 0) pad.moved[a] = ++moves_;
  // The reading is that of the pad moved last among those off rest; 0 when all are at rest.
  const Pad* latest = nullptr;
  for (const Pad& other : pads_)
    if (other.axes[a] != 0 && (!latest || other.moved[a] > latest->moved[a])) latest = &other;
  form.GamepadAxisMoved(axis, latest ? latest->axes[a] : 0);
}

}  // namespace app
