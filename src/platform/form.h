// TForm: the window's content. It owns the scene, lays out its controls to the client size,
// routes mouse and keyboard input (2D controls first, then 3D objects, then the view; keys no
// control takes to the form's own hooks, as are gamepads), holds the mouse capture and the
// keyboard focus, records whether a repaint is wanted, and owns the animation clock that
// advances the animations of its scene.
#pragma once

#include <string>

#include "platform/animation.h"
#include "platform/controls.h"
#include "platform/object3d.h"
#include "platform/sound.h"

namespace platform {

class TViewport3D;

// A gamepad's buttons and axes by their place on the pad (A is the bottom face button).
enum class TGamepadButton {
  A,
  B,
  X,
  Y,
  Back,
  Start,
  LeftShoulder,
  RightShoulder,
  DPadUp,
  DPadDown,
  DPadLeft,
  DPadRight,
};
enum class TGamepadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger };

class TForm : public TObject {
 public:
  TForm();
  ~TForm() override;

  std::string Caption;
  float ClientWidth() const { return clientWidth_; }
  float ClientHeight() const { return clientHeight_; }
  void SetClientSize(float w, float h);  // lays the controls out again

  TNotifyEvent OnCreate;

  // The clock of every animation in this form's scene. The program's loop steps it and may
  // give it a time source; tests drive it by hand.
  AnimationClock& Clock() { return clock_; }

  // Where the scene's sounds go; none (the default) is silence. Not owned. Handing over another
  // output calls SoundOutputChanged.
  TSoundOutput* SoundOutput() const { return sound_; }
  void SetSoundOutput(TSoundOutput* output);

  // Repaint bookkeeping: any visible change marks the form invalid until the next paint.
  void Invalidate() { invalid_ = true; }
  bool NeedsPaint() const { return invalid_; }
  void Paint(TContext3D& context, TCanvas& canvas);  // clears the invalid mark first

  // Input at window coordinates. The form tracks the buttons held and adds ssLeft, ssRight,
  // ssMiddle to the shift state it hands over.
  void MouseDown(core::TMouseButton button, core::TShiftState keys, float x, float y);
  void MouseMove(core::TShiftState keys, float x, float y);
  void MouseUp(core::TMouseButton button, core::TShiftState keys, float x, float y);
  // Tab moves the focus; any other key goes to the focused control first and, when that does
  // not take it, to KeyNotTaken. True when something took the key. A shown page (a control that
  // paints the whole client area opaquely) hides the controls before it from the keys as from
  // the eye and the pointer: Tab moves only among those from the page on, and a focused control
  // behind it, which keeps the focus for when the page goes, takes no key.
  bool KeyDown(TKey key);
  // Every release reaches KeyReleased, whoever took the press.
  void KeyUp(TKey key);
  bool KeyHeld(TKey key) const;
  // The window lost the keyboard: each key still held is released, as by KeyUp.
  void ReleaseKeys();

  // Gamepads, as the program merges every pad plugged in. Axes run from -1 to 1 (triggers from
  // 0), 0 at rest. A press of a button already held, or an axis set to the value it has, is
  // not news and reaches no hook.
  void GamepadButtonDown(TGamepadButton button);
  void GamepadButtonUp(TGamepadButton button);
  void GamepadAxisMoved(TGamepadAxis axis, float value);
  bool GamepadButtonHeld(TGamepadButton button) const;
  float GamepadAxisValue(TGamepadAxis axis) const;

  TControl* Focused() const { return focused_; }
  void SetFocused(TControl* control);
  TControl* Hovered() const { return hovered2D_; }
  TControl* Pressed() const { return pressed2D_; }
  TObject* Captured() const { return captured_; }
  // The cursor for the pointer's current place.
  core::TCursor CurrentCursor() const { return cursor_; }

  // Lays out the Client / Bottom aligned children.
  void Realign();

 protected:
  TForm* FormBelow() override { return this; }
  // The place to register samples with a new output (or to let go of those of the old one).
  virtual void SoundOutputChanged() {}
  // What a form does with input that no control took; nothing by default.
  virtual bool KeyNotTaken(TKey /*key*/) { return false; }  // true when taken
  virtual void KeyReleased(TKey /*key*/) {}
  virtual void GamepadButtonChanged(TGamepadButton /*button*/, bool /*down*/) {}
  virtual void GamepadAxisChanged(TGamepadAxis /*axis*/, float /*value*/) {}

 private:
  struct Target {
    TControl* control = nullptr;   // a 2D control (the viewport itself when no 3D hit)
    TControl3D* object = nullptr;  // a 3D object inside that viewport
    TViewport3D* viewport = nullptr;
    TObject* Object() const { return object ? static_cast<TObject*>(object) : control; }
  };
  // The place among the children of the topmost shown page, 0 when none is shown: the children
  // before it are hidden.
  std::size_t FirstUncovered() const;
  // Whether an object of the scene is in that page or in a child after it.
  bool Uncovered(const TObject& object) const;
  Target TargetAt(float x, float y) const;
  void Deliver(int kind, const Target& t, core::TMouseButton button, core::TShiftState shift,
               float x, float y);
  void UpdateHover(float x, float y);

  TSoundOutput* sound_ = nullptr;
  AnimationClock clock_;  // outlives the scene: the destructor frees the scene first
  float clientWidth_ = 0, clientHeight_ = 0;
  bool invalid_ = true;
  core::TShiftState buttons_ = 0;
  Target capture_;
  TObject* captured_ = nullptr;
  TObject* pressedObject_ = nullptr;  // for clicks: press and release on the same object
  TControl* pressed2D_ = nullptr;
  TControl* hovered2D_ = nullptr;
  TControl* focused_ = nullptr;
  core::TCursor cursor_ = core::TCursor::crDefault;
  unsigned keysHeld_ = 0;    // a bit per TKey
  unsigned padButtons_ = 0;  // a bit per TGamepadButton
  float padAxes_[static_cast<int>(TGamepadAxis::RightTrigger) + 1] = {};
};

}  // namespace platform
