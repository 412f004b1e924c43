// Keyboard focus order under Tab and the pointer's cursor: which controls Tab visits, in what
// order, and which cursor the form shows over, and while holding, a 3D object.
#include <gtest/gtest.h>

#include <vector>

#include "support/platform_scene.h"

using namespace core;
using namespace platform;
using testing_support::PlatformScene;

TEST(Focus, TabVisitsVisibleFocusableControlsInTabOrderAndWraps) {
  // The scene's focusable controls: "Jouer" (tab order 0), "Aide" (1), the bar (3); the
  // panel and the label take no focus.
  struct Case {
    const char* name;
    bool helpHidden;
    std::vector<TControl*> (*visits)(PlatformScene&);
  };
  // clang-format off
  const Case cases[] = {
      {"all shown", false,
       [](PlatformScene& s) {
         return std::vector<TControl*>{s.playButton, s.helpButton, s.bar, s.playButton};
       }},
      {"Aide hidden", true,
       [](PlatformScene& s) { return std::vector<TControl*>{s.playButton, s.bar, s.playButton}; }},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlatformScene scene;
    scene.helpButton->SetVisible(!c.helpHidden);
    std::vector<TControl*> seen;
    for (std::size_t i = 0; i < c.visits(scene).size(); ++i) {
      scene.form.KeyDown(TKey::Tab);
      seen.push_back(scene.form.Focused());
    }
    EXPECT_EQ(seen, c.visits(scene));
  }
}

TEST(Cursor, AHeld3DObjectKeepsItsCursorWhereverThePointerGoes) {
  // The paddle is seen at (172.5, 419.4); (20, 20) is the black background above the table.
  struct Case {
    const char* name;
    bool autoCapture;
    TCursor awayWhilePressed;
  };
  const Case cases[] = {
      {"held", true, TCursor::crHandPoint},
      {"not held", false, TCursor::crDefault},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlatformScene scene;
    scene.paddle->Cursor = TCursor::crHandPoint;
    scene.paddle->AutoCapture = c.autoCapture;
    scene.form.MouseMove(0, 172.5f, 419.4f);
    EXPECT_EQ(scene.form.CurrentCursor(), TCursor::crHandPoint);
    scene.form.MouseDown(TMouseButton::mbLeft, 0, 172.5f, 419.4f);
    scene.form.MouseMove(0, 20, 20);
    EXPECT_EQ(scene.form.CurrentCursor(), c.awayWhilePressed);
    scene.form.MouseUp(TMouseButton::mbLeft, 0, 20, 20);
    EXPECT_EQ(scene.form.CurrentCursor(), TCursor::crDefault);
  }
}
