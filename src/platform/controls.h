// 2D controls: TControl (position, size, alignment, visibility, mouse and focus) and the
// standard ones the game shows: TPanel, TButton bound to a TAction, TLabel, TTrackBar, TMemo.
// Coordinates are window units relative to the parent control.
#pragma once

#include <string>
#include <vector>

#include "core/input.h"
#include "platform/context.h"
#include "platform/geometry.h"
#include "platform/object.h"

namespace platform {

class TControl3D;
class TForm;

enum class TAlignLayout { None, Client, Bottom };
// A and D are the keys at those places on a US keyboard, whatever the layout prints on them.
enum class TKey { Left, Right, Up, Down, Home, End, Tab, Enter, Space, A, D, Other };

// Lays out the Client and Bottom aligned controls among parent's children in a w x h area.
void AlignChildren(TObject& parent, float width, float height);

class TControl : public TObject {
 public:
  float X() const { return x_; }
  float Y() const { return y_; }
  float Width() const { return width_; }
  float Height() const { return height_; }
  void SetBounds(float x, float y, float w, float h);
  TRectF LocalRect() const { return {0, 0, width_, height_}; }
  // Rectangle in window units (the form's client area).
  TRectF AbsoluteRect() const;

  TAlignLayout Align = TAlignLayout::None;
  int TabOrder = 0;
  bool HitTest = true;
  bool CanFocus = false;
  bool Enabled = true;
  core::TCursor Cursor = core::TCursor::crDefault;

  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  bool IsHidden() const override { return !visible_; }

  float Opacity() const { return opacity_; }
  void SetOpacity(float v);  // clamped to [0, 1]
  TPointF RotationCenter{0.5f, 0.5f};

  TNotifyEvent OnClick;

  // Lays the children out again: Client fills what the Bottom ones leave.
  void Realign();
  // Asks the form for a repaint.
  virtual void Repaint() const;
  TForm* Form() const { return OwnerForm(); }
  bool IsFocused() const;
  bool IsMouseOver() const;
  bool IsPressed() const;

  FloatPropertyRef FindFloatProperty(std::string_view path) override;

  // Drawing: own look first, then the children in order; nothing of a hidden control.
  void PaintTree(TContext3D& context, TCanvas& canvas) override;
  virtual void Paint(TCanvas& canvas) const;
  // True when Paint covers every pixel of the control's rectangle with an opaque colour.
  virtual bool IsOpaque() const { return false; }

  // Mouse in this control's local coordinates; the form routes and captures.
  virtual void MouseDown(core::TMouseButton button, core::TShiftState shift, float x, float y);
  virtual void MouseMove(core::TShiftState shift, float x, float y);
  virtual void MouseUp(core::TMouseButton button, core::TShiftState shift, float x, float y);
  virtual void Click();
  virtual bool KeyDown(TKey key);  // true when handled

  // The control under a point in local coordinates: children (topmost first), then itself.
  virtual TControl* ControlAt(float x, float y);
  // The 3D object under a point in local coordinates, for a control that shows some.
  virtual TControl3D* Object3DAt(float /*x*/, float /*y*/) const { return nullptr; }

  TControl* ControlAtInParent(float x, float y) override;
  void CollectFocusable(std::vector<TControl*>& out) override;
  void AlignInParent(bool clientPass, float width, float& bottom) override;
  void AddChildOffset(float& left, float& top) const override;

 protected:
  virtual void Resized() {}

 private:
  float x_ = 0, y_ = 0, width_ = 0, height_ = 0;
  bool visible_ = true;
  float opacity_ = 1;
};

class TPanel : public TControl {
 public:
  void Paint(TCanvas& canvas) const override;
};

class TAction : public TObject {
 public:
  std::string Text;
  bool Enabled = true;
  TNotifyEvent OnExecute;
  void Execute();
};

class TActionList : public TObject {};

// Holds the look of the standard controls; the look itself lives in the controls' Paint.
class TStyleBook : public TObject {};

class TButton : public TControl {
 public:
  TButton() { CanFocus = true; }
  // Bound to an action: shows its Text, a click executes it.
  TAction* Action = nullptr;
  std::string Text;
  const std::string& DisplayText() const { return Action ? Action->Text : Text; }
  void Paint(TCanvas& canvas) const override;
  void Click() override;
  bool KeyDown(TKey key) override;
};

class TLabel : public TControl {
 public:
  TLabel() { HitTest = false; }
  std::string Text;
  TTextAlign HorzAlign = TTextAlign::Leading;
  void SetText(const std::string& text);
  void Paint(TCanvas& canvas) const override;
};

class TTrackBar : public TControl {
 public:
  TTrackBar() { CanFocus = true; }
  float Min() const { return min_; }
  float Max() const { return max_; }
  float Value() const { return value_; }
  void SetMin(float v);
  void SetMax(float v);
  // Clamped into [Min, Max]; NaN is ignored. OnTracking follows every real change, but not
  // while the form is loading its stored settings.
  void SetValue(float v);
  float Frequency = 0;  // 0: continuous

  TNotifyEvent OnTracking;

  // Geometry used by drawing and the mouse (local coordinates).
  TRectF TrackRect() const;
  TRectF ThumbRect() const;
  float ValueAtX(float x) const;

  void Paint(TCanvas& canvas) const override;
  void MouseDown(core::TMouseButton button, core::TShiftState shift, float x, float y) override;
  void MouseMove(core::TShiftState shift, float x, float y) override;
  void MouseUp(core::TMouseButton button, core::TShiftState shift, float x, float y) override;
  bool KeyDown(TKey key) override;

 private:
  float min_ = 0, max_ = 10, value_ = 0;
  bool dragging_ = false;
  float grabOffset_ = 0;
};

class TMemo : public TControl {
 public:
  std::vector<std::string> Lines;
  bool ReadOnly = false;
  bool WordWrap = false;
  void Paint(TCanvas& canvas) const override;
  bool IsOpaque() const override;
};

}  // namespace platform
