// SDL's game controllers handed to the form, driven by SDL's own virtual joystick (mapped as a
// controller; no video needed): a pad plugged in works at once, its buttons and left stick reach
// the form's gamepad calls, and a pad pulled out lets go of what it held.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/sdl_gamepad.h"
#include "platform/form.h"

using namespace platform;

namespace {

// A form that writes down what its gamepad hooks hear.
class PadForm : public TForm {
 public:
  std::vector<std::string> heard;

 protected:
  void GamepadButtonChanged(TGamepadButton button, bool down) override {
    heard.push_back(std::string(down ? "down " : "up ") + Name(button));
  }
  void GamepadAxisChanged(TGamepadAxis axis, float value) override {
    if (axis != TGamepadAxis::LeftX) return;
    char text[32];
    std::snprintf(text, sizeof text, "stick %.2f", static_cast<double>(value));
    heard.push_back(text);
  }

 private:
  static const char* Name(TGamepadButton button) {
    switch (button) {
      case TGamepadButton::A:
        return "A";
      case TGamepadButton::Y:
        return "Y";
      case TGamepadButton::RightShoulder:
        return "RB";
      case TGamepadButton::DPadLeft:
        return "left";
      default:
        return "other";
    }
  }
};

class SdlGamepadTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pads.Open()) << SDL_GetError();
    Pump();  // pads of the machine itself, if any
    form.heard.clear();
    before = pads.Count();
  }
  void TearDown() override {
    while (!attached.empty()) Unplug(attached.back());
    pads.Close();
  }

  // A pad with every standard button and axis, as SDL maps a controller.
  static SDL_VirtualJoystickDesc PadDesc() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    desc.name = "test pad";
    return desc;
  }
  SDL_Joystick* Plug() {
    const int index = SDL_JoystickAttachVirtualEx(&desc_);
    EXPECT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    EXPECT_NE(joystick, nullptr) << SDL_GetError();
    attached.push_back(joystick);
    Pump();
    return joystick;
  }
  void Unplug(SDL_Joystick* joystick) {
    // Device indices move up as devices go: look the pad's up now.
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id) {
        EXPECT_EQ(SDL_JoystickDetachVirtual(i), 0);
      }
    }
    SDL_JoystickClose(joystick);
    std::erase(attached, joystick);
    Pump();
  }
  // What the form heard since the last look, in order of name: SDL's order among the events
  // of one update is its own.
  std::vector<std::string> Heard() {
    std::vector<std::string> heard;
    heard.swap(form.heard);
    std::sort(heard.begin(), heard.end());
    return heard;
  }
  // Lets SDL turn the virtual pads' state into events and hands them over.
  void Pump() {
    SDL_JoystickUpdate();
    SDL_Event event;
    while (SDL_PollEvent(&event)) pads.Deliver(event, form);
  }

  const SDL_VirtualJoystickDesc desc_ = PadDesc();
  app::SdlGamepads pads;
  PadForm form;
  std::size_t before = 0;
  std::vector<SDL_Joystick*> attached;
};

TEST_F(SdlGamepadTest, APadPluggedInDrivesTheFormAndLetsGoWhenPulledOut) {
  SDL_Joystick* pad = nullptr;
  struct Step {
    const char* name;
    std::function<void()> act;
    std::vector<std::string> heard;
    std::size_t pads;  // beyond the machine's own
  };
  auto button = [&](int b, bool down) {
    SDL_JoystickSetVirtualButton(pad, b, down ? SDL_PRESSED : SDL_RELEASED);
    Pump();
  };
  auto axis = [&](int a, Sint16 value) {
    SDL_JoystickSetVirtualAxis(pad, a, value);
    Pump();
  };
  // clang-format off
  const Step steps[] = {
      {"plugged in", [&] { pad = Plug(); }, {}, 1},
      {"A pressed", [&] { button(SDL_CONTROLLER_BUTTON_A, true); }, {"down A"}, 1},
      {"A released", [&] { button(SDL_CONTROLLER_BUTTON_A, false); }, {"up A"}, 1},
      {"Y", [&] { button(SDL_CONTROLLER_BUTTON_Y, true); button(SDL_CONTROLLER_BUTTON_Y, false); },
       {"down Y", "up Y"}, 1},
      {"right shoulder", [&] { button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true); }, {"down RB"},
       1},
      {"stick fully right", [&] { axis(SDL_CONTROLLER_AXIS_LEFTX, 32767); }, {"stick 1.00"}, 1},
      {"stick fully left", [&] { axis(SDL_CONTROLLER_AXIS_LEFTX, -32768); }, {"stick -1.00"}, 1},
      {"stick half right", [&] { axis(SDL_CONTROLLER_AXIS_LEFTX, 16384); }, {"stick 0.50"}, 1},
      {"the other stick", [&] { axis(SDL_CONTROLLER_AXIS_RIGHTX, 20000); }, {}, 1},
      {"d-pad left", [&] { button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true); }, {"down left"}, 1},
      {"pulled out holding", [&] { Unplug(pad); },
       {"stick 0.00", "up RB", "up left"}, 0},
      {"plugged in again", [&] { pad = Plug(); }, {}, 1},
      {"works at once", [&] { button(SDL_CONTROLLER_BUTTON_A, true); }, {"down A"}, 1},
  };
  // clang-format on
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    EXPECT_EQ(Heard(), step.heard);
    EXPECT_EQ(pads.Count(), before + step.pads);
  }
}

// Two pads drive one form: a button is up only when no pad holds it, and the stick reads as the
// pad that moved it last, so a pad at rest pulled out leaves the other's reading standing.
TEST_F(SdlGamepadTest, TwoPadsShareTheForm) {
  SDL_Joystick* first = Plug();
  SDL_Joystick* second = Plug();
  ASSERT_EQ(pads.Count(), before + 2);
  SDL_JoystickSetVirtualButton(first, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
  SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
  SDL_JoystickSetVirtualAxis(second, SDL_CONTROLLER_AXIS_LEFTX, 16384);
  Pump();
  SDL_JoystickSetVirtualButton(first, SDL_CONTROLLER_BUTTON_A, SDL_RELEASED);
  Pump();
  EXPECT_EQ(Heard(), (std::vector<std::string>{"down A", "stick 0.50"}));
  Unplug(first);
  EXPECT_TRUE(Heard().empty());
  Unplug(second);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"stick 0.00", "up A"}));
}

// A button held as the pad is plugged in is first heard of as a release, which pairs with no
// press; the button works as any other from then on.
TEST_F(SdlGamepadTest, AButtonHeldAsThePadIsPluggedInWorksOnceLetGo) {
  const int index = SDL_JoystickAttachVirtualEx(&desc_);
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* pad = SDL_JoystickOpen(index);
  ASSERT_NE(pad, nullptr) << SDL_GetError();
  attached.push_back(pad);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
  SDL_JoystickUpdate();  // held before the game opens the pad as a controller
  Pump();
  ASSERT_EQ(pads.Count(), before + 1);
  EXPECT_TRUE(Heard().empty());
  struct Step {
    const char* name;
    Uint8 state;
    std::vector<std::string> heard;
  };
  const Step steps[] = {
      {"let go", SDL_RELEASED, {}},
      {"pressed", SDL_PRESSED, {"down A"}},
      {"released", SDL_RELEASED, {"up A"}},
      {"pressed again", SDL_PRESSED, {"down A"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, step.state);
    Pump();
    EXPECT_EQ(Heard(), step.heard);
  }
}

// Each pad's stick is its own: one settling to rest hands the reading back to the other still
// held off rest, whichever of them moved last, and the stick reads 0 only when both rest.
TEST_F(SdlGamepadTest, OnePadsStickAtRestLeavesTheOthersReading) {
  SDL_Joystick* first = Plug();
  SDL_Joystick* second = Plug();
  ASSERT_EQ(pads.Count(), before + 2);
  struct Step {
    const char* name;
    SDL_Joystick* pad;
    Sint16 value;
    std::vector<std::string> heard;
  };
  // clang-format off
  const Step steps[] = {
      {"first half right",      first,  16384,  {"stick 0.50"}},
      {"second half left",      second, -16384, {"stick -0.50"}},
      {"first at rest",         first,  0,      {}},
      {"first right again",     first,  16384,  {"stick 0.50"}},
      {"first at rest again",   first,  0,      {"stick -0.50"}},
      {"second at rest",        second, 0,      {"stick 0.00"}},
      {"second fully left",     second, -32768, {"stick -1.00"}},
      {"first fully right",     first,  32767,  {"stick 1.00"}},
      {"second moved, held",    second, -16384, {"stick -0.50"}},
      {"second at rest, first", second, 0,      {"stick 1.00"}},
      {"first at rest, both",   first,  0,      {"stick 0.00"}},
  };
  // clang-format on
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    SDL_JoystickSetVirtualAxis(step.pad, SDL_CONTROLLER_AXIS_LEFTX, step.value);
    Pump();
    EXPECT_EQ(Heard(), step.heard);
  }
}

// The form's axes end at exactly -1 and 1: SDL's range has one more step below 0 than above.
TEST(ControllerAxisValue, SdlsWholeRangeMapsOntoMinusOneToOne) {
  struct Case {
    Sint16 sdl;
    float value;
  };
  const Case exact[] = {{-32768, -1}, {-32767, -1}, {0, 0}, {32767, 1}};
  for (const Case& c : exact) {
    SCOPED_TRACE(c.sdl);
    EXPECT_EQ(app::ControllerAxisValue(c.sdl), c.value);
  }
  EXPECT_NEAR(app::ControllerAxisValue(16384), 0.5f, 1e-4);
  EXPECT_NEAR(app::ControllerAxisValue(-16384), -0.5f, 1e-4);
}

}  // namespace
