// Keys and gamepads at the form: the focused control gets a key first and the form's own hook
// only what it leaves; every release reaches the form, and a lost keyboard releases what is
// held; a gamepad's buttons and axes reach the form's hooks once per change.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/form.h"

using namespace platform;

namespace {

// A form that writes down what reaches its hooks, with a button and a track bar to focus.
class HookForm : public TForm {
 public:
  HookForm() {
    button = new TButton;
    button->SetParent(this);
    button->SetBounds(0, 0, 50, 20);
    button->OnClick = [this](TObject*) { ++clicks; };
    bar = new TTrackBar;
    bar->SetParent(this);
    bar->SetBounds(0, 30, 100, 20);
    bar->SetValue(2);
    bar->TabOrder = 1;
    SetClientSize(200, 100);
  }
  TButton* button = nullptr;
  TTrackBar* bar = nullptr;
  int clicks = 0;
  bool takes = true;  // what KeyNotTaken answers
  std::vector<std::string> heard;

 protected:
  bool KeyNotTaken(TKey key) override {
    heard.push_back("down " + Name(key));
    return takes;
  }
  void KeyReleased(TKey key) override { heard.push_back("up " + Name(key)); }
  void GamepadButtonChanged(TGamepadButton button, bool down) override {
    heard.push_back(std::string(down ? "pad down " : "pad up ") +
                    std::to_string(static_cast<int>(button)));
  }
  void GamepadAxisChanged(TGamepadAxis axis, float value) override {
    heard.push_back("axis " + std::to_string(static_cast<int>(axis)) + " " + std::to_string(value));
  }

 private:
  static std::string Name(TKey key) {
    switch (key) {
      case TKey::Left:
        return "Left";
      case TKey::Right:
        return "Right";
      case TKey::A:
        return "A";
      case TKey::D:
        return "D";
      case TKey::Enter:
        return "Enter";
      case TKey::Space:
        return "Space";
      default:
        return "other";
    }
  }
};

TEST(FormKeys, TheFocusedControlTakesItsKeysFirstAndTheFormGetsTheRest) {
  struct Case {
    const char* focus;  // "none", "button", "bar", "hidden bar"
    TKey key;
    bool taken;         // KeyDown's answer (the form's hook here takes nothing)
    const char* heard;  // what the form's hook heard, "" for nothing
    int clicks;         // of the button
    float bar;          // the bar's value after
  };
  // clang-format off
  const Case cases[] = {
      {"none",       TKey::Left,  false, "down Left",  0, 2},
      {"none",       TKey::Enter, false, "down Enter", 0, 2},
      {"button",     TKey::Right, false, "down Right", 0, 2},
      {"button",     TKey::Space, true,  "",           1, 2},
      {"button",     TKey::Enter, true,  "",           1, 2},
      {"button",     TKey::D,     false, "down D",     0, 2},
      {"bar",        TKey::Left,  true,  "",           0, 1},
      {"bar",        TKey::Right, true,  "",           0, 3},
      {"bar",        TKey::A,     false, "down A",     0, 2},
      {"bar",        TKey::D,     false, "down D",     0, 2},
      {"bar",        TKey::Enter, false, "down Enter", 0, 2},
      {"hidden bar", TKey::Right, false, "down Right", 0, 2},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.focus << ", key " << static_cast<int>(c.key));
    HookForm form;
    form.takes = false;
    const std::string focus = c.focus;
    if (focus == "button") form.SetFocused(form.button);
    if (focus == "bar" || focus == "hidden bar") form.SetFocused(form.bar);
    if (focus == "hidden bar") form.bar->SetVisible(false);
    EXPECT_EQ(form.KeyDown(c.key), c.taken);
    const std::string heard = c.heard;
    EXPECT_EQ(form.heard,
              heard.empty() ? std::vector<std::string>{} : std::vector<std::string>{heard});
    EXPECT_EQ(form.clicks, c.clicks);
    EXPECT_FLOAT_EQ(form.bar->Value(), c.bar);
  }
}

TEST(FormKeys, TheFormsHookSaysWhetherItTookAKeyAndTabIsNeverItsToHear) {
  HookForm form;
  EXPECT_TRUE(form.KeyDown(TKey::Left));
  EXPECT_TRUE(form.KeyDown(TKey::Tab));
  EXPECT_EQ(form.Focused(), form.button);
  EXPECT_EQ(form.heard, std::vector<std::string>{"down Left"});
}

// A shown page that paints the whole client area opaquely hides the controls before it from the
// keys as from the eye: Tab does not move the focus to them, and the one focused keeps the focus
// but takes no key, which goes to the form's hook. A page hidden, smaller than the window or not
// opaque hides nothing.
TEST(FormKeys, APageOverTheWholeWindowKeepsTheKeysFromTheControlsItCovers) {
  struct Case {
    const char* page;
    bool covers;
  };
  const Case cases[] = {
      {"shown", true},
      {"hidden", false},
      {"smaller than the window", false},
      {"not opaque", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    HookForm form;
    form.takes = false;
    const std::string page = c.page;
    TControl* cover = page == "not opaque" ? static_cast<TControl*>(new TPanel) : new TMemo;
    cover->SetParent(&form);
    cover->SetBounds(0, 0, page == "smaller than the window" ? 150 : 200, 100);
    cover->SetVisible(page != "hidden");

    EXPECT_EQ(form.KeyDown(TKey::Tab), !c.covers);
    EXPECT_EQ(form.Focused(), c.covers ? nullptr : form.button);

    form.SetFocused(form.button);
    EXPECT_EQ(form.KeyDown(TKey::Space), !c.covers);
    EXPECT_EQ(form.clicks, c.covers ? 0 : 1);
    form.SetFocused(form.bar);
    EXPECT_EQ(form.KeyDown(TKey::Right), !c.covers);
    EXPECT_FLOAT_EQ(form.bar->Value(), c.covers ? 2 : 3);
    EXPECT_EQ(form.Focused(), form.bar);
    EXPECT_EQ(form.heard, c.covers ? (std::vector<std::string>{"down Space", "down Right"})
                                   : std::vector<std::string>{});
  }
}

// The release of a key a control took still reaches the form: it cannot tell what the form
// made of an earlier press of the same key.
TEST(FormKeys, EveryReleaseReachesTheFormWhoeverTookThePress) {
  HookForm form;
  form.SetFocused(form.bar);
  form.KeyDown(TKey::Right);  // the bar's
  form.KeyDown(TKey::D);      // the form's
  form.KeyUp(TKey::Right);
  form.KeyUp(TKey::D);
  EXPECT_EQ(form.heard, (std::vector<std::string>{"down D", "up Right", "up D"}));
  EXPECT_FALSE(form.KeyHeld(TKey::Right));
  EXPECT_FALSE(form.KeyHeld(TKey::D));
}

TEST(FormKeys, ALostKeyboardReleasesExactlyTheKeysStillHeld) {
  HookForm form;
  form.KeyDown(TKey::Left);
  form.KeyDown(TKey::D);
  form.KeyDown(TKey::A);
  form.KeyUp(TKey::A);
  // A key pressed again while held (the keyboard's repeat) is still one key to release.
  form.KeyDown(TKey::D);
  form.heard.clear();
  form.ReleaseKeys();
  EXPECT_EQ(form.heard, (std::vector<std::string>{"up Left", "up D"}));
  form.heard.clear();
  form.ReleaseKeys();
  EXPECT_TRUE(form.heard.empty());
}

TEST(FormGamepad, ButtonsAndAxesReachTheFormOncePerChange) {
  struct Step {
    const char* name;
    void (*act)(TForm&);
    std::vector<std::string> heard;
  };
  const std::string A = std::to_string(static_cast<int>(TGamepadButton::A));
  const std::string leftX = std::to_string(static_cast<int>(TGamepadAxis::LeftX));
  // clang-format off
  const Step steps[] = {
      {"A pressed", [](TForm& f) { f.GamepadButtonDown(TGamepadButton::A); }, {"pad down " + A}},
      {"A pressed again", [](TForm& f) { f.GamepadButtonDown(TGamepadButton::A); }, {}},
      {"A released", [](TForm& f) { f.GamepadButtonUp(TGamepadButton::A); }, {"pad up " + A}},
      {"A released again", [](TForm& f) { f.GamepadButtonUp(TGamepadButton::A); }, {}},
      {"stick half right", [](TForm& f) { f.GamepadAxisMoved(TGamepadAxis::LeftX, 0.5f); },
       {"axis " + leftX + " 0.500000"}},
      {"stick the same", [](TForm& f) { f.GamepadAxisMoved(TGamepadAxis::LeftX, 0.5f); }, {}},
      {"stick NaN", [](TForm& f) { f.GamepadAxisMoved(TGamepadAxis::LeftX, NAN); }, {}},
      {"stick past the end", [](TForm& f) { f.GamepadAxisMoved(TGamepadAxis::LeftX, -3); },
       {"axis " + leftX + " -1.000000"}},
      {"stick at rest", [](TForm& f) { f.GamepadAxisMoved(TGamepadAxis::LeftX, 0); },
       {"axis " + leftX + " 0.000000"}},
  };
  // clang-format on
  HookForm form;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    form.heard.clear();
    step.act(form);
    EXPECT_EQ(form.heard, step.heard);
  }
  EXPECT_FALSE(form.GamepadButtonHeld(TGamepadButton::A));
  EXPECT_EQ(form.GamepadAxisValue(TGamepadAxis::LeftX), 0);
}

}  // namespace
