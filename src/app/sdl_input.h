// app::SdlInput: SDL's mouse, key and finger events turned into the form's input calls. A press
// captures the mouse, so that a drag goes on reaching the form when the pointer leaves the
// window; the capture is released once every button is up. The first finger on the screen acts
// as the left button (SDL's own mouse copy of it is dropped, so it never arrives twice).
#pragma once

#include <cstdint>

#include "app/point_scale.h"
#include "core/input.h"

union SDL_Event;
struct SDL_TouchFingerEvent;

namespace platform {
class TForm;
}

namespace app {

// What the translation needs from the system besides the event itself. The default asks SDL;
// tests give their own.
class InputState {
 public:
  virtual ~InputState() = default;
  // Shift, Ctrl and Alt as held now (the form adds the mouse buttons itself).
  virtual core::TShiftState KeysHeld() const = 0;
  // Whether any mouse button is still down.
  virtual bool AnyButtonHeld() const = 0;
  // Starts or ends the mouse capture; false when the system refused.
  virtual bool CaptureMouse(bool capture) = 0;
};

// The state SDL keeps (needs SDL's video initialised to capture).
InputState& SdlInputState();

class SdlInput {
 public:
  explicit SdlInput(InputState& state = SdlInputState()) : state_(state) {}

  // Hands a mouse, key or finger event to the form. False for any other event, which is left
  // to the caller; a loss of keyboard focus, also left to it, first releases the keys held.
  bool Deliver(const SDL_Event& event, platform::TForm& form);
  bool Capturing() const { return capturing_; }
  // The window's scale: mouse positions arrive in its pixels and reach the form in points.
  void SetScale(const PointScale& scale) { scale_ = scale; }

 private:
  void DeliverFinger(const SDL_TouchFingerEvent& finger, platform::TForm& form);

  InputState& state_;
  PointScale scale_;
  bool capturing_ = false;
  // The finger that acts as the pointer, while one does (SDL's touch and finger ids).
  bool fingerDown_ = false;
  std::int64_t touchId_ = 0;
  std::int64_t fingerId_ = 0;
};

}  // namespace app
