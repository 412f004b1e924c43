// The form: layout to the client size, paints, and the routing of mouse and keys.
#include "platform/form.h"

#include <algorithm>

#include "platform/viewport.h"

namespace platform {

namespace {

// Turns window input into calls on the scene's objects, and paints the form's children from back
// to front. A pointer event picks a target, the captured one or else the topmost hit, and Deliver
// shifts the coordinates to it and calls its handler. The press, capture and button state set by
// MouseDown lives until MouseUp, which also decides whether a click happened. Painting, Tab and
// the keys share FirstUncovered, so they agree on what a full page hides. Keys go to the focused
// control before the form's hook.
core::TShiftState ButtonFlag(core::TMouseButton button) {
  switch (button) {
    case core::TMouseButton::mbLeft:
      return core::ssLeft;
    case core::TMouseButton::mbRight:
      return core::ssRight;
    case core::TMouseButton::mbMiddle:
      return core::ssMiddle;
  }
  return 0;
}

enum DeliveryKind { kDown, kMove, kUp };

}  // namespace

TForm::TForm() { SetClock(&clock_); }

// TObject's destructor would delete the children too, but it runs only after the form's own
// members, clock_ among them, are gone.
TForm::~TForm() {
  // Nothing may be routed to objects that are going away.
  capture_ = {};
  captured_ = pressedObject_ = nullptr;
  pressed2D_ = hovered2D_ = focused_ = nullptr;
  // The scene's animations leave the clock as they die, so they go while it is still there.
  DestroyChildren();
}

void TForm::SetSoundOutput(TSoundOutput* output) {
  if (output == sound_) return;  // the samples registered with it are still there
  // Stored before the hook runs, so SoundOutput() already gives the new output there.
  sound_ = output;
  SoundOutputChanged();
}

void TForm::SetClientSize(float w, float h) {
  // A negative size becomes 0, and so does NaN, which fails the comparison.
  clientWidth_ = w > 0 ? w : 0;
  clientHeight_ = h > 0 ? h : 0;
  Realign();
  Invalidate();
}

void TForm::Realign() { AlignChildren(*this, clientWidth_, clientHeight_); }

// Searches from the last child, the topmost, down. With a 3D view at 0, a full page at 1 and a
// label at 2 it gives 1. Only a single direct child can cover the client area; two halves side by
// side do not count.
std::size_t TForm::FirstUncovered() const {
  const auto& children = Children();
  for (std::size_t i = children.size(); i-- > 0;) {
    const auto* control = dynamic_cast<const TControl*>(children[i]);
    if (!control || !control->Visible() || !control->IsOpaque()) continue;
    const TRectF r = control->AbsoluteRect();
    if (r.Left <= 0 && r.Top <= 0 && r.Right >= clientWidth_ && r.Bottom >= clientHeight_) return i;
  }
  return 0;
}

bool TForm::Uncovered(const TObject& object) const {
  // Climbs to the form's direct child holding the object. An object of another tree, or the form
  // itself, ends at a root that is not in the list, so the answer is false.
  const TObject* top = &object;
  while (top->Parent() && top->Parent() != this) top = top->Parent();
  const auto& children = Children();
  const auto at = std::find(children.begin(), children.end(), top);
  return at != children.end() &&
         static_cast<std::size_t>(at - children.begin()) >= FirstUncovered();
}

void TForm::Paint(TContext3D& context, TCanvas& canvas) {
  // Cleared before the children paint, so an Invalidate made while painting survives and asks for
  // another paint.
  invalid_ = false;
  const auto& children = Children();
  // A shown page that paints the whole client area opaquely hides everything before it, so
  // painting starts there: the 3D view behind the help page costs nothing.
  for (std::size_t i = FirstUncovered(); i < children.size(); ++i)
    children[i]->PaintTree(context, canvas);
}

TForm::Target TForm::TargetAt(float x, float y) const {
  Target target;
  const auto& children = Children();
  // Later children are painted over earlier ones, so the search runs backwards and the first hit
  // wins.
  for (std::size_t i = children.size(); i-- > 0;) {
    TControl* hit = children[i]->ControlAtInParent(x, y);
    if (!hit) continue;
    target.control = hit;
    const TRectF r = hit->AbsoluteRect();
    target.object = hit->Object3DAt(x - r.Left, y - r.Top);
    if (target.object) target.viewport = target.object->Viewport();
    return target;
  }
  return target;
}

void TForm::Deliver(int kind, const Target& t, core::TMouseButton button, core::TShiftState shift,
                    float x, float y) {
  // Handlers of 3D objects get coordinates relative to the viewport: with its corner at (100, 50),
  // a pointer at (130, 90) arrives as (30, 40). The viewport control itself is then not told.
  if (t.object && t.viewport) {
    const TRectF r = t.viewport->AbsoluteRect();
    const float vx = x - r.Left, vy = y - r.Top;
    TVector3D rayPos, rayDir;
    t.viewport->RaysFor(*t.object, vx, vy, rayPos, rayDir);
    TControl3D* object = t.object;
    switch (kind) {
      case kDown:
        if (object->OnMouseDown) object->OnMouseDown(object, button, shift, vx, vy, rayPos, rayDir);
        break;
      case kMove:
        if (object->OnMouseMove) object->OnMouseMove(object, shift, vx, vy, rayPos, rayDir);
        break;
      case kUp:
        if (object->OnMouseUp) object->OnMouseUp(object, button, shift, vx, vy, rayPos, rayDir);
        break;
    }
    return;
  }
  if (!t.control) return;
  const TRectF r = t.control->AbsoluteRect();
  switch (kind) {
    case kDown:
      t.control->MouseDown(button, shift, x - r.Left, y - r.Top);
      break;
    case kMove:
      t.control->MouseMove(shift, x - r.Left, y - r.Top);
      break;
    case kUp:
      t.control->MouseUp(button, shift, x - r.Left, y - r.Top);
      break;
  }
}

void TForm::MouseDown(core::TMouseButton button, core::TShiftState keys, float x, float y) {
  // Added before the shift state is built, so a press reports its own button; MouseUp removes it
  // first, so a release does not.
  buttons_ |= ButtonFlag(button);
  const core::TShiftState shift = keys | buttons_;
  const Target target = captured_ ? capture_ : TargetAt(x, y);
  if (!captured_) {
    pressedObject_ = target.Object();
    pressed2D_ = target.object ? nullptr : target.control;
    // Focus moves before the handler runs, so a handler that sets the focus itself has the last
    // word. Pressing a 3D object, empty space or a control that cannot focus clears it.
    if (!target.object && target.control && target.control->CanFocus)
      SetFocused(target.control);
    else
      SetFocused(nullptr);
  }
  Deliver(kDown, target, button, shift, x, y);
  if (!captured_) {
    // 2D controls always hold the mouse from press to release; 3D objects when asked to.
    const bool capture = target.object ? target.object->AutoCapture : target.control != nullptr;
    // Decided after the handler returns, so a change it makes to AutoCapture counts for this
    // press.
    if (capture) {
      capture_ = target;
      captured_ = target.Object();
    }
  }
  Invalidate();
}

void TForm::MouseMove(core::TShiftState keys, float x, float y) {
  const core::TShiftState shift = keys | buttons_;
  const Target target = captured_ ? capture_ : TargetAt(x, y);
  // The button is only a filler here; Deliver ignores it for moves.
  Deliver(kMove, target, core::TMouseButton::mbLeft, shift, x, y);
  UpdateHover(x, y);
}

void TForm::MouseUp(core::TMouseButton button, core::TShiftState keys, float x, float y) {
  buttons_ &= ~ButtonFlag(button);
  const core::TShiftState shift = keys | buttons_;
  Target target;
  if (captured_) {
    // The release ends the capture before the handler hears of it.
    target = capture_;
    capture_ = {};
    captured_ = nullptr;
  } else {
    target = TargetAt(x, y);
  }
  Deliver(kUp, target, button, shift, x, y);

  TObject* pressed = pressedObject_;
  // Cleared before the click handler runs. The local copy is only compared, never dereferenced.
  pressedObject_ = nullptr;
  pressed2D_ = nullptr;
  if (button == core::TMouseButton::mbLeft && pressed) {
    const Target under = TargetAt(x, y);
    // After a drag off a button the release still reaches it through the capture, but another
    // target lies under the pointer, so no click follows.
    if (under.Object() == pressed) {
      if (under.object) {
        if (under.object->OnClick) under.object->OnClick(under.object);
      } else if (under.control) {
        under.control->Click();
      }
    }
  }
  UpdateHover(x, y);
  Invalidate();
}

void TForm::UpdateHover(float x, float y) {
  const Target under = TargetAt(x, y);
  // Over a 3D object no 2D control counts as hovered, not even its viewport.
  TControl* hovered = under.object ? nullptr : under.control;
  if (hovered != hovered2D_) {
    hovered2D_ = hovered;
    Invalidate();
  }
  core::TCursor cursor = core::TCursor::crDefault;
  if (capture_.object)  // a held 3D object keeps its cursor wherever the pointer goes
    cursor = capture_.object->Cursor;
  else if (under.object)
    cursor = under.object->Cursor;
  else if (under.control)
    cursor = under.control->Cursor;
  cursor_ = cursor;
}

void TForm::SetFocused(TControl* control) {
  if (control == focused_) return;
  focused_ = control;
  Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Keys and gamepads

namespace {

// One bit per key, so each key's value must stay below the bit width of unsigned.
unsigned KeyBit(TKey key) { return 1u << static_cast<unsigned>(key); }
unsigned PadBit(TGamepadButton button) { return 1u << static_cast<unsigned>(button); }

}  // namespace

bool TForm::KeyDown(TKey key) {
  keysHeld_ |= KeyBit(key);
  // What a shown page covers the keys reach no more than the pointer does.
  const auto& children = Children();
  if (key == TKey::Tab) {
    // Next focusable visible control in tab order, from the page on.
    std::vector<TControl*> focusable;
    for (std::size_t i = FirstUncovered(); i < children.size(); ++i)
      children[i]->CollectFocusable(focusable);
    // Tab with nowhere to go is reported as not taken and does not reach KeyNotTaken.
    if (focusable.empty()) return false;
    // Stable, so controls with equal TabOrder keep the order they were collected in.
    std::stable_sort(focusable.begin(), focusable.end(),
                     [](TControl* a, TControl* b) { return a->TabOrder < b->TabOrder; });
    auto it = std::find(focusable.begin(), focusable.end(), focused_);
    // Steps to the next control and wraps: with A, B, C, focus on B goes to C and on C to A. A
    // focus not in the list, such as one behind a page, goes to the first.
    SetFocused(it == focusable.end() || ++it == focusable.end() ? focusable.front() : *it);
    return true;
  }
  if (focused_ && focused_->Visible() && Uncovered(*focused_) && focused_->KeyDown(key))
    return true;
  return KeyNotTaken(key);
}

void TForm::KeyUp(TKey key) {
  // Cleared first, so KeyHeld is already false inside KeyReleased.
  keysHeld_ &= ~KeyBit(key);
  KeyReleased(key);
}

bool TForm::KeyHeld(TKey key) const { return (keysHeld_ & KeyBit(key)) != 0; }

void TForm::ReleaseKeys() {
  // Relies on TKey running from 0 with Other as its last value. The held state is read anew each
  // round, so a key let go by an earlier hook is not released twice.
  for (unsigned k = 0; k <= static_cast<unsigned>(TKey::Other); ++k) {
    const TKey key = static_cast<TKey>(k);
    if (KeyHeld(key)) KeyUp(key);
  }
}

void TForm::GamepadButtonDown(TGamepadButton button) {
  if (GamepadButtonHeld(button)) return;
  padButtons_ |= PadBit(button);
  GamepadButtonChanged(button, true);
}

void TForm::GamepadButtonUp(TGamepadButton button) {
  if (!GamepadButtonHeld(button)) return;
  padButtons_ &= ~PadBit(button);
  GamepadButtonChanged(button, false);
}

void TForm::GamepadAxisMoved(TGamepadAxis axis, float value) {
  float& held = padAxes_[static_cast<int>(axis)];
  // NaN is no position; compared this way it is never stored.
  if (!(value >= -1 && value <= 1)) value = value > 1 ? 1 : value < -1 ? -1 : held;
  if (value == held) return;
  held = value;
  GamepadAxisChanged(axis, value);
}

bool TForm::GamepadButtonHeld(TGamepadButton button) const {
  return (padButtons_ & PadBit(button)) != 0;
}

float TForm::GamepadAxisValue(TGamepadAxis axis) const { return padAxes_[static_cast<int>(axis)]; }

}  // namespace platform
