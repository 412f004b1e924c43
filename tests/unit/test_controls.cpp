// 2D controls: alignment on resize, buttons bound to actions, the track bar's value, keys,
// mouse and tracking events, and the help memo covering the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "support/platform_scene.h"
#include "support/recording_context.h"

using namespace core;
using namespace platform;
using testing_support::PlatformScene;
using testing_support::RecordingContext;

namespace {

void ExpectRect(const TRectF& r, float left, float top, float width, float height) {
  EXPECT_FLOAT_EQ(r.Left, left);
  EXPECT_FLOAT_EQ(r.Top, top);
  EXPECT_FLOAT_EQ(r.Width(), width);
  EXPECT_FLOAT_EQ(r.Height(), height);
}

// The scene with the track bar's events counted; each event records the value it saw.
class ControlsTest : public testing::Test {
 protected:
  void SetUp() override {
    scene.bar->OnTracking = [this](TObject* sender) {
      EXPECT_EQ(sender, scene.bar);
      seen.push_back(scene.bar->Value());
    };
  }
  // Window position of a point given in the bar's own coordinates.
  float BarX(float localX) const { return scene.bar->AbsoluteRect().Left + localX; }
  float BarY(float localY) const { return scene.bar->AbsoluteRect().Top + localY; }
  float TrackMidX() const {
    const TRectF t = scene.bar->TrackRect();
    return (t.Left + t.Right) / 2;
  }
  void ClickAt(float x, float y) {
    scene.form.MouseDown(TMouseButton::mbLeft, 0, x, y);
    scene.form.MouseUp(TMouseButton::mbLeft, 0, x, y);
  }

  PlatformScene scene;
  std::vector<float> seen;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Layout

TEST(Layout, ClientAndBottomAlignmentFollowTheWindow) {
  struct Size {
    float w, h;
  };
  for (const Size s : {Size{345, 540}, Size{600, 400}, Size{200, 100}, Size{345, 30}}) {
    SCOPED_TRACE(testing::Message() << s.w << " x " << s.h);
    PlatformScene scene;
    scene.form.SetClientSize(s.w, s.h);
    ExpectRect(scene.view->AbsoluteRect(), 0, 0, s.w, s.h);
    ExpectRect(scene.panel->AbsoluteRect(), 0, s.h - 40, s.w, 40);
    // Controls keep their places within the panel.
    ExpectRect(scene.playButton->AbsoluteRect(), 5, s.h - 35, 92, 30);
    ExpectRect(scene.helpButton->AbsoluteRect(), 244, s.h - 35, 93, 30);
    ExpectRect(scene.bar->AbsoluteRect(), 100, s.h - 24, 137, 20);
    // The memo, aligned to the whole client area too.
    ExpectRect(scene.memo->AbsoluteRect(), 0, 0, s.w, s.h);
  }
}

// ---------------------------------------------------------------------------------------------
// Buttons and actions

TEST_F(ControlsTest, ButtonShowsItsActionAndAClickExecutesIt) {
  EXPECT_EQ(scene.playButton->DisplayText(), "Jouer");
  EXPECT_EQ(scene.helpButton->DisplayText(), "Aide");
  std::vector<std::string> executed;
  scene.playAction->OnExecute = [&](TObject*) { executed.push_back("Jouer"); };
  scene.helpAction->OnExecute = [&](TObject*) { executed.push_back("Aide"); };

  ClickAt(51, 520);
  ClickAt(290, 520);
  EXPECT_EQ(executed, (std::vector<std::string>{"Jouer", "Aide"}));

  // Pressed on the button, released elsewhere: no click.
  scene.form.MouseDown(TMouseButton::mbLeft, 0, 51, 520);
  scene.form.MouseUp(TMouseButton::mbLeft, 0, 172, 300);
  // Right button: no click either.
  scene.form.MouseDown(TMouseButton::mbRight, 0, 51, 520);
  scene.form.MouseUp(TMouseButton::mbRight, 0, 51, 520);
  EXPECT_EQ(executed.size(), 2u);
}

TEST_F(ControlsTest, ButtonShowsTheActionsTextWhenPainted) {
  RecordingContext context;
  scene.form.Paint(context, context);
  std::vector<std::string> texts;
  for (const auto& d : context.draws)
    if (d.kind == testing_support::RecordedDraw::Kind::Text) texts.emplace_back(d.text);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Jouer"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Aide"), texts.end());
}

// ---------------------------------------------------------------------------------------------
// Memo

TEST_F(ControlsTest, ShownMemoCoversEverythingAndTakesTheClicks) {
  int memoClicks = 0, played = 0, viewClicks = 0;
  scene.memo->OnClick = [&](TObject*) { ++memoClicks; };
  scene.playAction->OnExecute = [&](TObject*) { ++played; };
  scene.view->OnClick = [&](TObject*) { ++viewClicks; };

  ClickAt(51, 520);  // hidden memo: the button
  EXPECT_EQ(played, 1);
  EXPECT_EQ(memoClicks, 0);

  scene.memo->SetVisible(true);
  for (auto [x, y] : {std::pair{51.0f, 520.0f}, std::pair{172.5f, 419.0f}, std::pair{10.0f, 10.0f},
                      std::pair{344.0f, 539.0f}})
    ClickAt(x, y);
  EXPECT_EQ(memoClicks, 4);
  EXPECT_EQ(played, 1);
  EXPECT_EQ(viewClicks, 0);
}

// ---------------------------------------------------------------------------------------------
// Track bar: value and events

TEST_F(ControlsTest, TrackBarHoldsAnyValueInRangeAndTracksEveryChange) {
  struct Case {
    float set, value;
    bool tracked;
  };
  // clang-format off
  const Case cases[] = {
      {2.37f, 2.37f, true},  // continuous: not snapped
      {2.37f, 2.37f, false}, // no change, no event
      {5, 4, true},          // clamped to Max
      {4.5f, 4, false},      // clamped to the value it already has
      {-1, 0, true},
      {0.001f, 0.001f, true},
      {std::numeric_limits<float>::quiet_NaN(), 0.001f, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    seen.clear();
    scene.bar->SetValue(c.set);
    EXPECT_FLOAT_EQ(scene.bar->Value(), c.value);
    EXPECT_EQ(seen, c.tracked ? std::vector<float>{c.value} : std::vector<float>{});
  }
}

TEST_F(ControlsTest, TrackBarRaisesNothingWhileLoading) {
  scene.form.BeginLoading();
  scene.bar->SetValue(3);
  scene.bar->SetValue(1.5f);
  scene.form.EndLoading();
  EXPECT_TRUE(seen.empty());
  EXPECT_FLOAT_EQ(scene.bar->Value(), 1.5f);
  scene.bar->SetValue(2.5f);
  EXPECT_EQ(seen, std::vector<float>{2.5f});
}

TEST_F(ControlsTest, TrackBarKeysWhenFocused) {
  struct Case {
    float start;
    TKey key;
    float value;
  };
  // clang-format off
  const Case cases[] = {
      {2, TKey::Left, 1},     {2, TKey::Up, 1},      {2, TKey::Right, 3},
      {2, TKey::Down, 3},     {2.37f, TKey::Home, 0}, {2.37f, TKey::End, 4},
      {2.37f, TKey::Left, 1.37f}, {0.5f, TKey::Left, 0}, {3.5f, TKey::Down, 4},
      {4, TKey::Right, 4},    {0, TKey::Home, 0},    {0, TKey::Up, 0},
  };
  // clang-format on
  scene.form.SetFocused(scene.bar);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " key " << static_cast<int>(c.key));
    scene.bar->SetValue(c.start);
    seen.clear();
    scene.form.KeyDown(c.key);
    EXPECT_NEAR(scene.bar->Value(), c.value, 1e-6f);
    EXPECT_EQ(seen.size(), c.start == c.value ? 0u : 1u);
  }
}

TEST_F(ControlsTest, TrackBarIgnoresKeysWithoutFocus) {
  scene.form.SetFocused(scene.playButton);
  for (TKey key : {TKey::Left, TKey::Right, TKey::Home, TKey::End}) scene.form.KeyDown(key);
  scene.form.SetFocused(nullptr);
  for (TKey key : {TKey::Left, TKey::Right, TKey::Home, TKey::End}) scene.form.KeyDown(key);
  EXPECT_FLOAT_EQ(scene.bar->Value(), 2);
  EXPECT_TRUE(seen.empty());
}

// Tab moves the focus to the next visible, enabled control that can take it, by TabOrder across
// the whole form, and wraps round to the first. The panel holds Jouer (0), Aide (1), the score
// label (not focusable) and the bar (3).
TEST(FocusOrder, TabFollowsTabOrderSkipsWhatCannotTakeFocusAndWraps) {
  struct Case {
    const char* name;
    void (*change)(PlatformScene&);
    std::vector<std::string> focus;  // after each Tab, starting with nothing focused
  };
  // clang-format off
  const Case cases[] = {
      {"as stored", [](PlatformScene&) {}, {"Jouer", "Aide", "bar", "Jouer"}},
      {"Jouer moved last", [](PlatformScene& s) { s.playButton->TabOrder = 5; },
       {"Aide", "bar", "Jouer", "Aide"}},
      {"Aide hidden", [](PlatformScene& s) { s.helpButton->SetVisible(false); },
       {"Jouer", "bar", "Jouer"}},
      {"bar disabled", [](PlatformScene& s) { s.bar->Enabled = false; },
       {"Jouer", "Aide", "Jouer"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlatformScene scene;
    c.change(scene);
    auto name = [&](const TControl* control) -> std::string {
      if (control == scene.playButton) return "Jouer";
      if (control == scene.helpButton) return "Aide";
      if (control == scene.bar) return "bar";
      return control ? "other" : "none";
    };
    std::vector<std::string> focus;
    for (std::size_t i = 0; i < c.focus.size(); ++i) {
      scene.form.KeyDown(TKey::Tab);
      focus.push_back(name(scene.form.Focused()));
    }
    EXPECT_EQ(focus, c.focus);
  }
}

TEST_F(ControlsTest, ClickOnTheTrackMovesTheValueThereAndFocusesTheBar) {
  scene.bar->SetValue(0);
  seen.clear();
  ClickAt(BarX(TrackMidX()), BarY(10));
  EXPECT_NEAR(scene.bar->Value(), 2, 0.05f);
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(scene.form.Focused(), scene.bar);
  scene.form.KeyDown(TKey::End);
  EXPECT_FLOAT_EQ(scene.bar->Value(), 4);

  // The ends of the control lie at or beyond the track's ends.
  ClickAt(BarX(0.5f), BarY(10));
  EXPECT_FLOAT_EQ(scene.bar->Value(), 0);
  ClickAt(BarX(scene.bar->Width() - 0.5f), BarY(10));
  EXPECT_FLOAT_EQ(scene.bar->Value(), 4);
}

TEST_F(ControlsTest, DraggingTheThumbTracksEachChange) {
  const TRectF thumb = scene.bar->ThumbRect();
  const float grabX = (thumb.Left + thumb.Right) / 2 + 1;  // a little off the thumb's centre
  const float y = (thumb.Top + thumb.Bottom) / 2;
  scene.form.MouseDown(TMouseButton::mbLeft, 0, BarX(grabX), BarY(y));
  EXPECT_FLOAT_EQ(scene.bar->Value(), 2);  // grabbing the thumb does not move it
  EXPECT_TRUE(seen.empty());

  float last = 2;
  for (float dx : {5.0f, 10.0f, 20.0f}) {
    SCOPED_TRACE(dx);
    scene.form.MouseMove(0, BarX(grabX + dx), BarY(y));
    EXPECT_GT(scene.bar->Value(), last);
    last = scene.bar->Value();
  }
  EXPECT_EQ(seen.size(), 3u);
  scene.form.MouseMove(0, BarX(grabX + 20), BarY(y));  // no change, no event
  EXPECT_EQ(seen.size(), 3u);
  // Far outside the bar, even outside the window's panel: the drag goes on to the ends.
  scene.form.MouseMove(0, BarX(grabX + 500), BarY(y) - 300);
  EXPECT_FLOAT_EQ(scene.bar->Value(), 4);
  scene.form.MouseMove(0, BarX(grabX - 500), BarY(y) - 300);
  EXPECT_FLOAT_EQ(scene.bar->Value(), 0);
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen.back(), 0);
  scene.form.MouseUp(TMouseButton::mbLeft, 0, BarX(grabX - 500), BarY(y) - 300);

  // Released: moves over the bar change nothing.
  scene.form.MouseMove(0, BarX(TrackMidX()), BarY(y));
  EXPECT_FLOAT_EQ(scene.bar->Value(), 0);
  EXPECT_EQ(seen.size(), 5u);
}

// ---------------------------------------------------------------------------------------------
// Label

TEST_F(ControlsTest, LabelShowsItsTextInItsBox) {
  RecordingContext context;
  scene.form.Paint(context, context);
  scene.score->SetText(" 0 : 0");
  EXPECT_TRUE(scene.form.NeedsPaint());
  context.Clear();
  scene.form.Paint(context, context);
  bool found = false;
  for (const auto& d : context.draws) {
    if (d.kind == testing_support::RecordedDraw::Kind::Text && d.text == " 0 : 0") {
      found = true;
      EXPECT_NEAR(d.rect.Left, 104, 1);
      EXPECT_NEAR(d.rect.Right, 232, 1);
    }
  }
  EXPECT_TRUE(found);
}
