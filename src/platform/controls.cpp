// 2D controls: layout, routing helpers, the standard controls' behaviour and their look.
#include "platform/controls.h"

#include <cmath>

#include "platform/form.h"

namespace platform {

// ---------------------------------------------------------------------------------------------
// The look: one palette for every control, a dark game panel with aquamarine accents.

namespace look {
// The top byte is alpha, as TMemo::IsOpaque reads it; 0xF0 leaves the panel slightly see-through.
constexpr TAlphaColor Panel = 0xF01B2230;
constexpr TAlphaColor PanelEdge = 0xFF3A4A5E;
constexpr TAlphaColor Button = 0xFF2A3A4E;
constexpr TAlphaColor ButtonHover = 0xFF35506A;
constexpr TAlphaColor ButtonPressed = 0xFF1E6E66;
constexpr TAlphaColor Text = 0xFFF2F5F8;
constexpr TAlphaColor TextDim = 0xFF8C99A8;
constexpr TAlphaColor Track = 0xFF3A4656;
constexpr TAlphaColor TrackFill = 0xFF7FFFD4;
constexpr TAlphaColor Thumb = 0xFFF2F5F8;
constexpr TAlphaColor Focus = 0xFF7FFFD4;
// TMemo::IsOpaque tests this alpha, so anything below 0xFF here makes the memo report itself as
// not opaque.
constexpr TAlphaColor Page = 0xFF141A24;
constexpr float FontSize = 14;
}  // namespace look

// ---------------------------------------------------------------------------------------------
// Layout

void AlignChildren(TObject& parent, float width, float height) {
  // Lower edge of the space still free, passed by reference and moved up by each Bottom child. Two
  // passes are needed because a Client child may precede the Bottom ones in the list. With height
  // 600 and Bottom children 40 and 30 high, they land at 560 and 530, and Client gets 0 to 530.
  float bottom = height;
  for (TObject* child : parent.Children()) child->AlignInParent(false, width, bottom);
  for (TObject* child : parent.Children()) child->AlignInParent(true, width, bottom);
}

// Visibility isn't consulted, so a hidden Bottom control keeps its strip. Controls with Align None
// keep their bounds in both passes.
void TControl::AlignInParent(bool clientPass, float width, float& bottom) {
  if (!clientPass && Align == TAlignLayout::Bottom) {
    bottom -= height_;
    SetBounds(0, bottom, width, height_);
  } else if (clientPass && Align == TAlignLayout::Client) {
    // Bottom children taller than the parent drive bottom below zero; the client height then stops
    // at 0.
    SetBounds(0, 0, width, bottom > 0 ? bottom : 0);
  }
}

// ---------------------------------------------------------------------------------------------
// TControl

void TControl::SetBounds(float x, float y, float w, float h) {
  // Laying out again to the same place is not a change and asks for no paint.
  if (x == x_ && y == y_ && w == width_ && h == height_) return;
  // Must be worked out before the fields are overwritten. A pure move skips the layout below,
  // since children's coordinates are relative to this control.
  const bool resized = w != width_ || h != height_;
  x_ = x;
  y_ = y;
  width_ = w;
  height_ = h;
  if (resized) {
    // Children are laid out before the Resized hook, so an override finds them in their new
    // places. Realign calls SetBounds on aligned children, which carries the change down the tree.
    Realign();
    Resized();
  }
  Repaint();
}

// Starts from the position within the parent and lets the parent add its own offset through
// AddChildOffset. A control at (10, 5) in a top-level panel at (0, 560) starts at (10, 565).
TRectF TControl::AbsoluteRect() const {
  float left = x_, top = y_;
  if (Parent()) Parent()->AddChildOffset(left, top);
  return {left, top, left + width_, top + height_};
}

void TControl::AddChildOffset(float& left, float& top) const {
  left += x_;
  top += y_;
  TObject::AddChildOffset(left, top);
}

void TControl::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  Repaint();
}

void TControl::SetOpacity(float v) {
  // NaN fails every comparison, so it would pass through the clamp, be stored and count as a
  // change on each later call.
  if (std::isnan(v)) return;
  v = v < 0 ? 0 : v > 1 ? 1 : v;
  if (v == opacity_) return;
  opacity_ = v;
  Repaint();
}

void TControl::Realign() { AlignChildren(*this, width_, height_); }

void TControl::Repaint() const {
  // A control outside any form has nothing to invalidate, so setters may be called before it is
  // attached.
  if (TForm* form = OwnerForm()) form->Invalidate();
}

bool TControl::IsFocused() const {
  const TForm* form = Form();
  return form && form->Focused() == this;
}
bool TControl::IsMouseOver() const {
  const TForm* form = Form();
  return form && form->Hovered() == this;
}
bool TControl::IsPressed() const {
  const TForm* form = Form();
  return form && form->Pressed() == this;
}

// Resolves a dotted path to a getter and setter pair over a raw pointer to this control, so the
// reference must not be used after the control is gone. The lambdas capture nothing and cast the
// target straight back to TControl. An unknown path gives an empty reference.
FloatPropertyRef TControl::FindFloatProperty(std::string_view path) {
  std::string_view head, rest;
  SplitPath(path, head, rest);
  FloatPropertyRef ref;
  ref.target = this;
  if (SameText(head, "Opacity") && rest.empty()) {
    ref.get = [](void* t) { return static_cast<TControl*>(t)->Opacity(); };
    ref.set = [](void* t, float v) { static_cast<TControl*>(t)->SetOpacity(v); };
    return ref;
  }
  if (SameText(head, "RotationCenter")) {
    // A 2D control is never turned or scaled, so its rotation centre moves nothing on screen:
    // the value is kept but asks for no paint (the main loop's animation writes it every step).
    if (SameText(rest, "X")) {
      ref.get = [](void* t) { return static_cast<TControl*>(t)->RotationCenter.X; };
      ref.set = [](void* t, float v) { static_cast<TControl*>(t)->RotationCenter.X = v; };
      return ref;
    }
    if (SameText(rest, "Y")) {
      ref.get = [](void* t) { return static_cast<TControl*>(t)->RotationCenter.Y; };
      ref.set = [](void* t, float v) { static_cast<TControl*>(t)->RotationCenter.Y = v; };
      return ref;
    }
    return {};
  }
  if (SameText(head, "Position")) {
    if (SameText(rest, "X")) {
      ref.get = [](void* t) { return static_cast<TControl*>(t)->X(); };
      ref.set = [](void* t, float v) {
        auto* c = static_cast<TControl*>(t);
        // Going through SetBounds brings its repaint and its check for an unchanged place; the
        // size stays the same, so no layout runs.
        c->SetBounds(v, c->Y(), c->Width(), c->Height());
      };
      return ref;
    }
    if (SameText(rest, "Y")) {
      ref.get = [](void* t) { return static_cast<TControl*>(t)->Y(); };
      ref.set = [](void* t, float v) {
        auto* c = static_cast<TControl*>(t);
        c->SetBounds(c->X(), v, c->Width(), c->Height());
      };
      return ref;
    }
  }
  return {};
}

// Later children paint over earlier ones; ControlAt walks the list backwards to match, so the two
// orders must change together.
void TControl::PaintTree(TContext3D& context, TCanvas& canvas) {
  if (!visible_) return;
  Paint(canvas);
  for (TObject* child : Children()) child->PaintTree(context, canvas);
}

void TControl::Paint(TCanvas&) const {}
void TControl::MouseDown(core::TMouseButton, core::TShiftState, float, float) {}
void TControl::MouseMove(core::TShiftState, float, float) {}
void TControl::MouseUp(core::TMouseButton, core::TShiftState, float, float) {}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

bool TControl::KeyDown(TKey) { return false; }

TControl* TControl::ControlAt(float x, float y) {
  if (!visible_) return nullptr;
  const auto& children = Children();
  // The index is tested before it is decremented, so the unsigned counter is safe to run down to 0
  // and an empty list ends at once.
  for (std::size_t i = children.size(); i-- > 0;) {
    if (TControl* hit = children[i]->ControlAtInParent(x, y)) return hit;
  }
  // Reached after the children, so a control with HitTest off still lets its children be hit.
  // Right and bottom edges are excluded, so of two touching neighbours one owns the shared edge.
  if (HitTest && x >= 0 && y >= 0 && x < width_ && y < height_) return this;
  return nullptr;
}

TControl* TControl::ControlAtInParent(float x, float y) {
  if (!visible_) return nullptr;
  return ControlAt(x - x_, y - y_);
}

void TControl::CollectFocusable(std::vector<TControl*>& out) {
  if (!visible_) return;
  // A disabled control is left out but its children are still visited, whereas a hidden one cuts
  // off its whole subtree. The result is in tree order; TabOrder plays no part here.
  if (CanFocus && Enabled) out.push_back(this);
  for (TObject* child : Children()) child->CollectFocusable(out);
}

// ---------------------------------------------------------------------------------------------
// Panel, action, button, label

void TPanel::Paint(TCanvas& canvas) const {
  const TRectF r = AbsoluteRect();
  canvas.FillRect(r, look::Panel);
  canvas.FillRect({r.Left, r.Top, r.Right, r.Top + 1}, look::PanelEdge);
}

void TAction::Execute() {
  if (Enabled && OnExecute) OnExecute(this);
}

void TButton::Paint(TCanvas& canvas) const {
  const TRectF r = AbsoluteRect();
  TAlphaColor fill = look::Button;
  // While held, the button looks pressed only with the mouse over it; dragging off brings back the
  // plain fill.
  if (IsPressed() && IsMouseOver())
    fill = look::ButtonPressed;
  else if (IsMouseOver())
    fill = look::ButtonHover;
  canvas.FillRect(r, fill, 6);
  canvas.StrokeRect(r, IsFocused() ? look::Focus : look::PanelEdge, IsFocused() ? 2.0f : 1.0f, 6);
  canvas.DrawText(DisplayText(), r, look::FontSize, Enabled ? look::Text : look::TextDim,
                  TTextAlign::Center, TTextAlign::Center, false);
}

void TButton::Click() {
  if (!Enabled) return;
  TControl::Click();
  // The action runs after OnClick and is read from the button then, so a handler that changes
  // Action affects this same click.
  if (Action) Action->Execute();
}

// Goes through Click, so a disabled button does nothing, yet the key still counts as handled.
bool TButton::KeyDown(TKey key) {
  if (key != TKey::Enter && key != TKey::Space) return false;
  Click();
  return true;
}

void TLabel::SetText(const std::string& text) {
  // Writing the public Text field directly skips this check and the repaint.
  if (text == Text) return;
  Text = text;
  Repaint();
}

void TLabel::Paint(TCanvas& canvas) const {
  canvas.DrawText(Text, AbsoluteRect(), look::FontSize, look::Text, HorzAlign, TTextAlign::Center,
                  false);
}

// ---------------------------------------------------------------------------------------------
// Track bar

namespace {
constexpr float kThumbWidth = 14;
constexpr float kTrackThickness = 4;
}  // namespace

void TTrackBar::SetMin(float v) {
  if (std::isnan(v)) return;
  if (v == min_) return;
  min_ = v;
  // The range is made valid before SetValue clamps into it. From 0..10 with value 3, a minimum of
  // 20 gives 20..20 and value 20, and OnTracking may fire.
  if (max_ < min_) max_ = min_;
  if (value_ < min_) SetValue(min_);
  Repaint();
}

void TTrackBar::SetMax(float v) {
  if (std::isnan(v)) return;
  if (v == max_) return;
  max_ = v;
  if (min_ > max_) min_ = max_;
  if (value_ > max_) SetValue(max_);
  Repaint();
}

void TTrackBar::SetValue(float v) {
  if (std::isnan(v)) return;
  // Snaps to steps counted from min_, before the clamp. With min 1 and Frequency 2, 4.2 becomes 1
  // + round(1.6) * 2 = 5. With 0..10 and Frequency 4, 10 rounds to 12 and the clamp brings it back
  // to 10.
  if (Frequency > 0) v = min_ + std::round((v - min_) / Frequency) * Frequency;
  v = v < min_ ? min_ : v > max_ ? max_ : v;
  if (v == value_) return;
  value_ = v;
  Repaint();
  // Comes last so the handler reads the new value. A handler may call SetValue again; that ends
  // once the value stops changing.
  if (!IsLoading() && OnTracking) OnTracking(this);
}

TRectF TTrackBar::TrackRect() const {
  const float mid = Height() * 0.5f;
  // Half a thumb is left free at each end, which keeps the thumb inside the control at both
  // extremes. A width of 114 gives a track from 7 to 107.
  return {kThumbWidth * 0.5f, mid - kTrackThickness * 0.5f, Width() - kThumbWidth * 0.5f,
          mid + kTrackThickness * 0.5f};
}

TRectF TTrackBar::ThumbRect() const {
  const TRectF track = TrackRect();
  const float span = max_ - min_;
  // An empty range puts the thumb at the left end instead of dividing by zero.
  const float fraction = span > 0 ? (value_ - min_) / span : 0;
  const float x = track.Left + fraction * track.Width();
  const float half = std::fmin(kThumbWidth, Height()) * 0.5f;
  const float mid = Height() * 0.5f;
  return {x - kThumbWidth * 0.5f, mid - half, x + kThumbWidth * 0.5f, mid + half};
}

// Inverse of the mapping in ThumbRect, so both must change together. At width 114 and range 0..10,
// x = 57 gives (57 - 7) / 100 = 0.5, so 5. A control no wider than the thumb has no track and
// yields min_.
float TTrackBar::ValueAtX(float x) const {
  const TRectF track = TrackRect();
  if (!(track.Width() > 0)) return min_;
  float fraction = (x - track.Left) / track.Width();
  fraction = fraction < 0 ? 0 : fraction > 1 ? 1 : fraction;
  return min_ + fraction * (max_ - min_);
}

void TTrackBar::MouseDown(core::TMouseButton button, core::TShiftState, float x, float y) {
  if (button != core::TMouseButton::mbLeft) return;
  const TRectF thumb = ThumbRect();
  if (thumb.Contains(x, y)) {
    // Remembers where on the thumb it was caught, so the first move doesn't make it jump. With the
    // centre at 57 and a press at 60 the offset is 3, and a move to 70 reads the value at 67.
    grabOffset_ = x - (thumb.Left + thumb.Right) * 0.5f;
  } else {
    // A press on the track jumps the thumb there; the drag goes on from it.
    grabOffset_ = 0;
    SetValue(ValueAtX(x));
  }
  dragging_ = true;
}

void TTrackBar::MouseMove(core::TShiftState, float x, float) {
  if (dragging_) SetValue(ValueAtX(x - grabOffset_));
}

void TTrackBar::MouseUp(core::TMouseButton button, core::TShiftState, float, float) {
  if (button == core::TMouseButton::mbLeft) dragging_ = false;
}

bool TTrackBar::KeyDown(TKey key) {
  switch (key) {
    case TKey::Left:
    case TKey::Up:
      // SetValue clamps at the ends; the key counts as handled even when the value stays put.
      SetValue(value_ - 1);
      return true;
    case TKey::Right:
    case TKey::Down:
      SetValue(value_ + 1);
      return true;
    case TKey::Home:
      SetValue(min_);
      return true;
    case TKey::End:
      SetValue(max_);
      return true;
    default:
      return false;
  }
}

void TTrackBar::Paint(TCanvas& canvas) const {
  const TRectF r = AbsoluteRect();
  const TRectF track = TrackRect();
  const TRectF thumb = ThumbRect();
  const TRectF absTrack{r.Left + track.Left, r.Top + track.Top, r.Left + track.Right,
                        r.Top + track.Bottom};
  canvas.FillRect(absTrack, look::Track, kTrackThickness * 0.5f);
  const float thumbCentre = r.Left + (thumb.Left + thumb.Right) * 0.5f;
  canvas.FillRect({absTrack.Left, absTrack.Top, thumbCentre, absTrack.Bottom}, look::TrackFill,
                  kTrackThickness * 0.5f);
  const TRectF absThumb{r.Left + thumb.Left, r.Top + thumb.Top, r.Left + thumb.Right,
                        r.Top + thumb.Bottom};
  if (IsFocused()) {
    // Drawn before the thumb so that just a ring 3 units wide shows around it. The mask cuts the
    // alpha from 0xFF to 0x80 and keeps the colour.
    canvas.FillEllipse(
        {absThumb.Left - 3, absThumb.Top - 3, absThumb.Right + 3, absThumb.Bottom + 3},
        look::Focus & 0x80FFFFFF);
  }
  canvas.FillEllipse(absThumb, IsMouseOver() ? 0xFFFFFFFF : look::Thumb);
}

// ---------------------------------------------------------------------------------------------
// Memo

bool TMemo::IsOpaque() const { return (look::Page >> 24) == 0xFF; }

void TMemo::Paint(TCanvas& canvas) const {
  const TRectF r = AbsoluteRect();
  canvas.FillRect(r, look::Page);
  constexpr float kMargin = 18;
  // Must equal the width of the rectangle passed to DrawText, or the measured height would not
  // match the wrapped text.
  const float width = r.Width() - 2 * kMargin;
  float y = r.Top + kMargin;
  // Line by line, so that painting the page allocates nothing.
  for (const std::string& line : Lines) {
    // An empty line is measured as a space so that it still takes up a row. Both branches are
    // string views, which avoids building a temporary string.
    float h =
        canvas.MeasureTextHeight(line.empty() ? std::string_view(" ") : std::string_view(line),
                                 width, look::FontSize, WordWrap);
    canvas.DrawText(line, {r.Left + kMargin, y, r.Right - kMargin, y + h}, look::FontSize,
                    look::Text, TTextAlign::Leading, TTextAlign::Leading, WordWrap);
    y += h;
  }
}

}  // namespace platform
