// Paint requests: a write that changes nothing a player can see asks for no paint, and a page
// that covers the window spares the drawing of what lies beneath it.
#include <gtest/gtest.h>

#include "support/game_harness.h"
#include "support/platform_scene.h"
#include "support/recording_context.h"

using namespace core;
using namespace platform;
using testing_support::GameHarness;
using testing_support::PlatformScene;
using testing_support::RecordedDraw;
using testing_support::RecordingContext;

namespace {

int MeshDraws(const RecordingContext& context) {
  int meshes = 0;
  for (const RecordedDraw& d : context.draws) meshes += d.kind == RecordedDraw::Kind::Mesh;
  return meshes;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Platform setters

// Each row writes a value back as it is, then changes it: only the change may ask for a paint.
TEST(PaintRequests, WritingTheValueAlreadyThereAsksForNoPaint) {
  struct Case {
    const char* name;
    void (*same)(PlatformScene& s);
    void (*change)(PlatformScene& s);
  };
  const Case cases[] = {
      {"3D Position",
       [](PlatformScene& s) {
         s.paddle->Position.SetPoint({0, 19, 0.5f});
       },
       [](PlatformScene& s) {
         s.paddle->Position.SetPoint({1, 19, 0.5f});
       }},
      {"3D Position.Y", [](PlatformScene& s) { s.paddle->Position.SetY(19); },
       [](PlatformScene& s) { s.paddle->Position.SetY(18); }},
      {"3D Scale",
       [](PlatformScene& s) {
         s.disc->Scale.SetPoint({0.7f, 0.7f, 0.7f});
       },
       [](PlatformScene& s) { s.disc->Scale.SetX(0.8f); }},
      {"3D RotationAngle", [](PlatformScene& s) { s.board->RotationAngle.SetZ(0); },
       [](PlatformScene& s) { s.board->RotationAngle.SetZ(2); }},
      {"3D size", [](PlatformScene& s) { s.paddle->SetSize(3.5f, 1.5f, 1); },
       [](PlatformScene& s) { s.paddle->SetSize(3.5f, 1.5f, 2); }},
      {"3D Width", [](PlatformScene& s) { s.paddle->SetWidth(3.5f); },
       [](PlatformScene& s) { s.paddle->SetWidth(4); }},
      {"3D Height", [](PlatformScene& s) { s.paddle->SetHeight(1.5f); },
       [](PlatformScene& s) { s.paddle->SetHeight(2); }},
      {"3D Depth", [](PlatformScene& s) { s.paddle->SetDepth(1); },
       [](PlatformScene& s) { s.paddle->SetDepth(2); }},
      {"3D Opacity", [](PlatformScene& s) { s.puck->SetOpacity(1); },
       [](PlatformScene& s) { s.puck->SetOpacity(0.5f); }},
      {"2D Opacity (clamped to the same)", [](PlatformScene& s) { s.panel->SetOpacity(1.5f); },
       [](PlatformScene& s) { s.panel->SetOpacity(0.5f); }},
      {"2D Visible", [](PlatformScene& s) { s.memo->SetVisible(false); },
       [](PlatformScene& s) { s.memo->SetVisible(true); }},
      {"2D bounds", [](PlatformScene& s) { s.playButton->SetBounds(5, 5, 92, 30); },
       [](PlatformScene& s) { s.playButton->SetBounds(6, 5, 92, 30); }},
      {"label text", [](PlatformScene& s) { s.score->SetText(""); },
       [](PlatformScene& s) { s.score->SetText(" 1 : 0"); }},
      {"track bar value", [](PlatformScene& s) { s.bar->SetValue(2); },
       [](PlatformScene& s) { s.bar->SetValue(3); }},
      {"track bar minimum", [](PlatformScene& s) { s.bar->SetMin(0); },
       [](PlatformScene& s) { s.bar->SetMin(1); }},
      {"track bar maximum", [](PlatformScene& s) { s.bar->SetMax(4); },
       [](PlatformScene& s) { s.bar->SetMax(5); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlatformScene scene;
    RecordingContext context;
    scene.form.Paint(context, context);
    ASSERT_FALSE(scene.form.NeedsPaint());
    c.same(scene);
    EXPECT_FALSE(scene.form.NeedsPaint());
    c.change(scene);
    EXPECT_TRUE(scene.form.NeedsPaint());
  }
}

// The main loop's animation runs on the view's rotation centre. A 2D control is never turned
// or scaled, so the centre moves nothing: the value is kept and no paint is asked for.
TEST(PaintRequests, ViewRotationCentreIsKeptWithoutAPaint) {
  PlatformScene scene;
  RecordingContext context;
  scene.form.Paint(context, context);
  FloatPropertyRef ref = scene.view->FindFloatProperty("RotationCenter.Y");
  ASSERT_TRUE(ref);
  for (float v : {0.25f, 0.75f, 1.0f}) {
    SCOPED_TRACE(v);
    ref.Set(v);
    EXPECT_FLOAT_EQ(scene.view->RotationCenter.Y, v);
    EXPECT_FALSE(scene.form.NeedsPaint());
  }
}

// ---------------------------------------------------------------------------------------------
// Covered drawing

TEST(PaintRequests, APageCoveringTheWindowHidesTheViewFromDrawing) {
  struct Case {
    const char* name;
    bool memoShown;
    TRectF memoBounds;
    bool sceneDrawn;
  };
  const Case cases[] = {
      {"page hidden", false, {0, 0, 345, 540}, true},
      {"page over the whole window", true, {0, 0, 345, 540}, false},
      {"page over part of the window", true, {0, 0, 345, 300}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlatformScene scene;
    scene.memo->Align = TAlignLayout::None;
    scene.memo->SetBounds(c.memoBounds.Left, c.memoBounds.Top, c.memoBounds.Width(),
                          c.memoBounds.Height());
    scene.memo->SetVisible(c.memoShown);
    RecordingContext context;
    scene.form.Paint(context, context);
    EXPECT_EQ(context.scenes > 0, c.sceneDrawn);
    EXPECT_EQ(MeshDraws(context) > 0, c.sceneDrawn);
    // The page itself is painted whenever it is shown.
    bool pageFilled = false;
    for (const RecordedDraw& d : context.draws)
      pageFilled =
          pageFilled || (d.kind == RecordedDraw::Kind::FillRect && d.rect.Top == c.memoBounds.Top &&
                         d.rect.Bottom == c.memoBounds.Bottom);
    EXPECT_EQ(pageFilled, c.memoShown);
  }
}

// ---------------------------------------------------------------------------------------------
// The game's ticks

// From each state, a few ticks in, then one more tick with the mouse at rest: only a state
// where something moves may ask for a paint.
TEST(PaintRequests, ATickPaintsOnlyWhereSomethingMoves) {
  struct Case {
    const char* name;
    GameState jeu;  // state set before the ticks
    bool viaHelp;   // then "Aide" pressed
    bool needsPaint;
  };
  const Case cases[] = {
      {"menu: the board turns", GameState::Menu, false, true},
      {"match: the puck moves", GameState::Partie, false, true},
      {"match lost: the message turns", GameState::Perdu, false, true},
      {"match won: the message turns", GameState::Gagne, false, true},
      {"help page from the menu", GameState::Menu, true, false},
      {"help page during a match", GameState::Partie, true, false},
      {"help page from a lost match", GameState::Perdu, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness h;
    TfPrincipale& f = h.F();
    h.CountTicks();
    ASSERT_GT(h.StepsToNextTick(), 0);
    if (c.jeu == GameState::Partie)
      h.PressJouer();
    else
      f.jeu = c.jeu;
    h.RunFor(1.0);  // past the serve's fade-in: the loop ticks again
    if (c.viaHelp) {
      h.PressAide();
      h.Steps(5);
    }
    ASSERT_GT(h.StepsToNextTick(), 0);
    ASSERT_FALSE(f.NeedsPaint());
    const int before = h.Ticks();
    h.clock.Step();
    ASSERT_EQ(h.Ticks(), before + 1);
    EXPECT_EQ(f.NeedsPaint(), c.needsPaint);
  }
}

TEST(PaintRequests, HelpPageDrawsNoSceneBeneathIt) {
  GameHarness h;
  TfPrincipale& f = h.F();
  h.CountTicks();
  ASSERT_GT(h.StepsToNextTick(), 0);
  h.PressJouer();
  h.RunFor(1.0);
  EXPECT_GT(MeshDraws(h.context), 0);
  h.PressAide();
  h.Steps(1);
  ASSERT_TRUE(f.memAide->Visible());
  h.context.scenes = 0;
  h.Paint();
  EXPECT_EQ(h.context.scenes, 0);
  EXPECT_EQ(MeshDraws(h.context), 0);
  EXPECT_FALSE(h.context.draws.empty());  // the page itself
  // Back to the menu: the scene is drawn again.
  h.Click(100, 100);
  h.Steps(1);
  EXPECT_FALSE(f.memAide->Visible());
  EXPECT_GT(MeshDraws(h.context), 0);
}
