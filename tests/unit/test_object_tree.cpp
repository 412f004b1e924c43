// What an object takes from the tree it is in: the form it asks for repaints, the clock that
// advances its animations and the loading of its tree. All of it must follow the object, and
// everything below it, whenever it or an ancestor moves.
#include <gtest/gtest.h>

#include <memory>

#include "platform/animation.h"
#include "platform/controls.h"
#include "platform/form.h"
#include "platform/shapes.h"
#include "platform/viewport.h"
#include "support/manual_clock.h"
#include "support/recording_context.h"

using namespace core;
using namespace platform;
using testing_support::ManualClock;
using testing_support::RecordingContext;

namespace {

// A form with a view and a board in it, painted once so that it wants no paint.
struct SmallForm {
  SmallForm() {
    view = new TViewport3D;
    view->SetParent(&form);
    view->SetBounds(0, 0, 100, 100);
    board = new TDummy;
    board->SetParent(view);
    Settle();
  }
  void Settle() {
    RecordingContext context;
    form.Paint(context, context);
  }
  TForm form;
  TViewport3D* view = nullptr;
  TDummy* board = nullptr;
};

// A running animation of Position.X from 0 to 10 over 1 s on the given object.
TFloatAnimation* Glide(TObject& parent) {
  auto* glide = new TFloatAnimation;
  glide->SetParent(&parent);
  glide->SetPropertyName("Position.X");
  glide->StopValue = 10;
  glide->Duration = 1;
  glide->Start();
  return glide;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Repaint requests

TEST(ObjectTree, ChangesBelowAnAttachedSubtreeAskItsNewFormForAPaint) {
  // A branch built outside any form, then hung under the board: its deepest object must reach
  // the form, and once taken out again it must reach it no more.
  SmallForm scene;
  auto* branch = new TDummy;
  auto* leaf = new TCube;
  leaf->SetParent(branch);
  auto* label = new TLabel;
  auto* panel = new TPanel;
  label->SetParent(panel);

  branch->SetParent(scene.board);
  panel->SetParent(scene.view);
  struct Case {
    const char* name;
    void (*change)(TCube& leaf, TLabel& label);
  };
  const Case cases[] = {
      {"3D leaf moved", [](TCube& c, TLabel&) { c.Position.SetX(c.Position.X() + 1); }},
      {"3D leaf hidden", [](TCube& c, TLabel&) { c.SetVisible(!c.Visible()); }},
      {"label text", [](TCube&, TLabel& l) { l.SetText(l.Text + "x"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene.Settle();
    c.change(*leaf, *label);
    EXPECT_TRUE(scene.form.NeedsPaint());
  }

  branch->SetParent(nullptr);
  panel->SetParent(nullptr);
  std::unique_ptr<TDummy> ownedBranch(branch);
  std::unique_ptr<TPanel> ownedPanel(panel);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene.Settle();
    c.change(*leaf, *label);
    EXPECT_FALSE(scene.form.NeedsPaint());
  }
}

TEST(ObjectTree, AnObjectMovedToAnotherFormAsksThatOne) {
  SmallForm first, second;
  auto* cube = new TCube;
  cube->SetParent(first.board);
  first.Settle();
  cube->SetParent(second.board);
  first.Settle();
  second.Settle();
  cube->Position.SetX(3);
  EXPECT_TRUE(second.form.NeedsPaint());
  EXPECT_FALSE(first.form.NeedsPaint());
}

// ---------------------------------------------------------------------------------------------
// The clock

TEST(ObjectTree, EachFormsAnimationsRunOnItsOwnClock) {
  SmallForm first, second;
  ManualClock firstTime, secondTime;
  firstTime.Drive(first.form.Clock());
  secondTime.Drive(second.form.Clock());
  TFloatAnimation* a = Glide(*first.board);
  TFloatAnimation* b = Glide(*second.board);
  EXPECT_EQ(first.form.Clock().RunningCount(), 1u);
  EXPECT_EQ(second.form.Clock().RunningCount(), 1u);

  firstTime.Step(0.25);
  EXPECT_FLOAT_EQ(first.board->Position.X(), 2.5f);
  EXPECT_FLOAT_EQ(second.board->Position.X(), 0);
  EXPECT_TRUE(a->Running());
  EXPECT_TRUE(b->Running());
}

TEST(ObjectTree, ARunningAnimationGoesOnWithItsObjectOnTheNewFormsClock) {
  SmallForm first, second;
  ManualClock firstTime, secondTime;
  firstTime.Drive(first.form.Clock());
  secondTime.Drive(second.form.Clock());
  auto* paddle = new TDummy;
  paddle->SetParent(first.board);
  TFloatAnimation* glide = Glide(*paddle);
  firstTime.Step(0.25);
  ASSERT_FLOAT_EQ(paddle->Position.X(), 2.5f);

  // The animation is a grandchild of what moves.
  paddle->SetParent(second.board);
  EXPECT_EQ(first.form.Clock().RunningCount(), 0u);
  EXPECT_TRUE(second.form.Clock().IsRunning(glide));
  firstTime.Step(0.25);
  EXPECT_FLOAT_EQ(paddle->Position.X(), 2.5f);
  secondTime.Step(0.25);
  EXPECT_FLOAT_EQ(paddle->Position.X(), 5);
}

TEST(ObjectTree, ARunningAnimationTakenOutOfEveryFormWaitsUntilItJoinsOne) {
  SmallForm scene;
  ManualClock time;
  time.Drive(scene.form.Clock());
  auto* paddle = new TDummy;
  paddle->SetParent(scene.board);
  TFloatAnimation* glide = Glide(*paddle);
  time.Step(0.25);

  paddle->SetParent(nullptr);
  std::unique_ptr<TDummy> owned(paddle);
  EXPECT_EQ(scene.form.Clock().RunningCount(), 0u);
  EXPECT_TRUE(glide->Running());
  time.Step(0.25);
  EXPECT_FLOAT_EQ(paddle->Position.X(), 2.5f);

  paddle->SetParent(scene.board);
  owned.release();
  EXPECT_TRUE(scene.form.Clock().IsRunning(glide));
  time.Step(0.25);
  EXPECT_FLOAT_EQ(paddle->Position.X(), 5);
}

TEST(ObjectTree, WithoutAClockAStartWaitsForNothingButAnInstantOneCompletes) {
  TDummy loose;
  auto* glide = new TFloatAnimation;
  glide->SetParent(&loose);
  glide->SetPropertyName("Position.X");
  glide->StopValue = 10;
  glide->Duration = 1;
  glide->Start();
  EXPECT_FALSE(glide->Running());
  EXPECT_FLOAT_EQ(loose.Position.X(), 0);
  glide->Duration = 0;
  glide->Start();
  EXPECT_FLOAT_EQ(loose.Position.X(), 10);
  loose.AnimateFloat("Position.X", 4, 0.5f);
  EXPECT_EQ(loose.Children().size(), 1u);  // no glide was left behind
}

// ---------------------------------------------------------------------------------------------
// Loading

TEST(ObjectTree, LoadingIsPerTree) {
  SmallForm loading, other;
  auto* bar = new TTrackBar;
  bar->SetParent(other.view);
  auto* loadingBar = new TTrackBar;
  loadingBar->SetParent(loading.view);
  int tracked = 0, trackedWhileLoading = 0;
  bar->OnTracking = [&](TObject*) { ++tracked; };
  loadingBar->OnTracking = [&](TObject*) { ++trackedWhileLoading; };

  loading.form.BeginLoading();
  EXPECT_TRUE(loadingBar->IsLoading());
  EXPECT_FALSE(bar->IsLoading());
  loadingBar->SetValue(3);
  bar->SetValue(3);
  loading.form.EndLoading();
  EXPECT_EQ(trackedWhileLoading, 0);
  EXPECT_EQ(tracked, 1);
  loadingBar->SetValue(1);
  EXPECT_EQ(trackedWhileLoading, 1);
}
