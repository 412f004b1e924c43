// TForm: the window's content. It owns the scene, lays out its controls to the client size,
// routes mouse and keyboard input (2D controls first, then 3D objects, then the view), holds
// the mouse capture and the keyboard focus, records whether a repaint is wanted, and owns the
// animation clock that advances the animations of its scene.
#pragma once

#include <string>

#include "platform/animation.h"
#include "platform/controls.h"
#include "platform/object3d.h"
#include "platform/sound.h"

namespace platform {

class TViewport3D;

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
  void KeyDown(TKey key);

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

 private:
  struct Target {
    TControl* control = nullptr;   // a 2D control (the viewport itself when no 3D hit)
    TControl3D* object = nullptr;  // a 3D object inside that viewport
    TViewport3D* viewport = nullptr;
    TObject* Object() const { return object ? static_cast<TObject*>(object) : control; }
  };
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
};

}  // namespace platform
