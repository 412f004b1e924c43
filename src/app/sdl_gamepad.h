// app::SdlGamepads: SDL's game controllers, opened as they are plugged in (those present at
// start-up arrive the same way), their buttons and axes handed to the form's gamepad calls. Every
// pad plugged in drives the same form: a button counts as held while any pad holds it, and an
// axis reads as the pad that moved it last of those that hold it off rest, so a pad letting go
// hands the axis back to one still holding it. A pad pulled out lets go of what it held (SDL
// sends the releases).
#pragma once

#include <cstdint>
#include <vector>

union SDL_Event;
struct _SDL_GameController;

namespace platform {
class TForm;
enum class TGamepadButton;
enum class TGamepadAxis;
}  // namespace platform

namespace app {

// SDL's axes run from -32768 to 32767; the form's from exactly -1 to 1, with the same 0.
float ControllerAxisValue(std::int16_t value);

class SdlGamepads {
 public:
  SdlGamepads() = default;
  SdlGamepads(const SdlGamepads&) = delete;
  SdlGamepads& operator=(const SdlGamepads&) = delete;
  ~SdlGamepads() { Close(); }

  // Starts SDL's game controller support; false (and the game plays without pads) when SDL
  // refuses.
  bool Open();
  // Closes every pad and SDL's controller support.
  void Close();

  // Hands a controller event to the form: plugged in, pulled out, a button or an axis. False for
  // any other event, which is left to the caller.
  bool Deliver(const SDL_Event& event, platform::TForm& form);

  // Pads open now.
  std::size_t Count() const { return pads_.size(); }

 private:
  static constexpr int kAxes = 6;
  struct Pad {
    _SDL_GameController* controller = nullptr;
    std::int32_t instance = -1;  // SDL's joystick instance id
    unsigned buttons = 0;        // a bit per platform button held on this pad
    float axes[kAxes] = {};
    std::uint64_t moved[kAxes] = {};  // the move count at each axis's last move off rest
  };
  Pad* Find(std::int32_t instance);
  void Plugged(int deviceIndex);
  void Unplugged(std::int32_t instance);
  void SetButton(Pad& pad, platform::TGamepadButton button, bool down, platform::TForm& form);
  void SetAxis(Pad& pad, platform::TGamepadAxis axis, float value, platform::TForm& form);

  bool started_ = false;
  std::vector<Pad> pads_;
  std::uint64_t moves_ = 0;  // counts axis moves off rest, to order them
};

}  // namespace app
