// The 3D view: its built-in camera, what each shape kind answers to a ray, picking, the paint
// traversal (shape, OnRender, children) and update blocks.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

#include "platform/shapes.h"
#include "support/manual_clock.h"
#include "support/platform_scene.h"
#include "support/recording_context.h"

using namespace core;
using namespace platform;
using testing_support::PlatformScene;
using testing_support::RecordingContext;

namespace {

// Scene position of a point given in the board frame.
glm::vec3 BoardToScene(PlatformScene& scene, TPoint3D boardPoint) {
  auto* probe = new TDummy;
  probe->SetParent(scene.board);
  probe->Position.SetPoint(boardPoint);
  const TPoint3D p = probe->GetAbsolutePosition().ToPoint3D();
  delete probe;
  return {p.X, p.Y, p.Z};
}

struct Projected {
  const char* name;
  TPoint3D board;
  float x, y;  // in the 345 x 540 view
};

// Worked out by hand from the camera's placement, to a tenth of a window unit (rounded to whole
// units the rows read 419, 118, 445, 445, 118, 118 and 218).
const Projected kTable[] = {
    {"player's paddle centre", {0, 19, 0.5f}, 172.5f, 419.4f},
    {"computer's paddle centre", {0, -18, 0.5f}, 172.5f, 117.6f},
    {"near left corner", {-9, 20, 1.5f}, 13.6f, 444.8f},
    {"near right corner", {9, 20, 1.5f}, 331.4f, 444.8f},
    {"far left corner", {-9, -20, 1.5f}, 85.7f, 117.5f},
    {"far right corner", {9, -20, 1.5f}, 259.3f, 117.5f},
    {"board origin", {0, 0, 0}, 172.5f, 217.8f},
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Camera

TEST(Camera, ProjectsTheBoardAsShown) {
  PlatformScene scene;
  ASSERT_FLOAT_EQ(scene.view->Width(), 345);
  ASSERT_FLOAT_EQ(scene.view->Height(), 540);
  for (const Projected& p : kTable) {
    SCOPED_TRACE(p.name);
    const TPointF v = scene.view->ProjectToView(BoardToScene(scene, p.board));
    EXPECT_NEAR(v.X, p.x, 0.5f);
    EXPECT_NEAR(v.Y, p.y, 0.5f);
  }
}

TEST(Camera, VerticalFieldOfViewStaysAfterAResize) {
  // With the vertical angle fixed, a point's offset from the view's centre in window units
  // depends on the height only: widening moves it with the centre, halving the height halves it.
  struct Size {
    float w, h;
  };
  for (const Size s : {Size{690, 540}, Size{345, 270}, Size{200, 540}, Size{500, 700}}) {
    SCOPED_TRACE(testing::Message() << s.w << " x " << s.h);
    PlatformScene scene;
    scene.form.SetClientSize(s.w, s.h);
    ASSERT_FLOAT_EQ(scene.view->Width(), s.w);
    ASSERT_FLOAT_EQ(scene.view->Height(), s.h);
    const float k = s.h / 540;
    for (const Projected& p : kTable) {
      SCOPED_TRACE(p.name);
      const TPointF v = scene.view->ProjectToView(BoardToScene(scene, p.board));
      EXPECT_NEAR(v.X, s.w / 2 + (p.x - 172.5f) * k, 0.5f);
      EXPECT_NEAR(v.Y, s.h / 2 + (p.y - 270) * k, 0.5f);
    }
  }
}

TEST(Camera, EyeSitsTwentyUnitsOutRaisedTwentyDegrees) {
  const glm::vec3 eye = TViewport3D::CameraEye();
  EXPECT_NEAR(eye.x, 0, 1e-5f);
  EXPECT_NEAR(eye.y, -6.8404f, 1e-3f);
  EXPECT_NEAR(eye.z, -18.7939f, 1e-3f);
  // Seen from the board: behind the player's end and above the table.
  PlatformScene scene;
  const TPoint3D inBoard = scene.board->AbsoluteToLocal3D({eye.x, eye.y, eye.z});
  EXPECT_NEAR(inBoard.X, 0, 1e-3f);
  EXPECT_NEAR(inBoard.Y, 41.92f, 0.01f);
  EXPECT_NEAR(inBoard.Z, -29.82f, 0.01f);
}

TEST(Camera, DegenerateViewSizesDoNotBreak) {
  PlatformScene scene;
  RecordingContext context;
  for (float w : {0.0f, 1.0f}) {
    scene.form.SetClientSize(w, 0);
    scene.form.Paint(context, context);
    (void)scene.view->ObjectAt(0, 0);
    scene.form.MouseDown(TMouseButton::mbLeft, 0, 0, 0);
    scene.form.MouseMove(0, 10, 10);
    scene.form.MouseUp(TMouseButton::mbLeft, 0, 0, 0);
  }
  scene.form.SetClientSize(345, 540);
  EXPECT_EQ(scene.view->ObjectAt(172.5f, 419), scene.paddle);
}

// ---------------------------------------------------------------------------------------------
// Shapes as picked

TEST(ShapePicking, EachKindAnswersRaysAsItsShape) {
  // Objects of 2 x 2 x 2 at the origin; rays given in the object's frame.
  struct Case {
    const char* name;
    TControl3D* (*make)();
    glm::vec3 origin, direction;
    float t;  // expected distance along the ray, or -1 for a miss
    float tolerance;
  };
  auto cube = []() -> TControl3D* { return new TCube; };
  auto roundCube = []() -> TControl3D* { return new TRoundCube; };
  auto cylinder = []() -> TControl3D* { return new TCylinder; };
  auto stroke = []() -> TControl3D* { return new TStrokeCube; };
  auto text = []() -> TControl3D* { return new TText3D; };
  auto dummy = []() -> TControl3D* { return new TDummy; };
  auto light = []() -> TControl3D* { return new TLight; };
  const glm::vec3 alongZ{0, 0, 1}, downY{0, 1, 0};
  const Case cases[] = {
      {"cube face", cube, {0, 0, -10}, alongZ, 9, 1e-4f},
      {"cube near its edge", cube, {0.95f, 0.95f, -10}, alongZ, 9, 1e-4f},
      {"cube beside", cube, {1.05f, 0, -10}, alongZ, -1, 0},
      {"round cube face", roundCube, {0, 0, -10}, alongZ, 9, 1e-3f},
      {"round cube beside", roundCube, {0, 1.05f, -10}, alongZ, -1, 0},
      {"cylinder cap", cylinder, {0, -10, 0}, downY, 9, 1e-4f},
      {"cylinder cap off-centre", cylinder, {0.6f, -10, 0.6f}, downY, 9, 1e-4f},
      // Inside the box but outside the round cross-section: the surface, not the box.
      {"cylinder box corner", cylinder, {0.9f, -10, 0.9f}, downY, -1, 0},
      {"cylinder side", cylinder, {0, 0, -10}, alongZ, 9, 0.05f},
      {"stroke cube inside the edges", stroke, {0, 0, -10}, alongZ, 9, 1e-4f},
      {"stroke cube beside", stroke, {0, 1.05f, -10}, alongZ, -1, 0},
      {"3D text box without letters", text, {0.95f, -0.95f, -10}, alongZ, 9, 1e-4f},
      {"dummy", dummy, {0, 0, -10}, alongZ, -1, 0},
      {"light", light, {0, 0, -10}, alongZ, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TControl3D> object(c.make());
    object->SetSize(2, 2, 2);
    const float t = object->RayCastLocal(Ray{c.origin, c.direction});
    if (c.t < 0) {
      EXPECT_LT(t, 0);
    } else {
      EXPECT_NEAR(t, c.t, c.tolerance);
    }
  }
}

TEST(ShapePicking, BoxFollowsWidthHeightAndDepth) {
  TCube cube;
  cube.SetSize(4, 1, 6);
  EXPECT_NEAR(cube.RayCastLocal(Ray{{1.9f, 0, -10}, {0, 0, 1}}), 7, 1e-4f);
  EXPECT_LT(cube.RayCastLocal(Ray{{0, 0.6f, -10}, {0, 0, 1}}), 0);
  EXPECT_LT(cube.RayCastLocal(Ray{{2.1f, 0, -10}, {0, 0, 1}}), 0);
}

// ---------------------------------------------------------------------------------------------
// Picking

TEST(Picking, NearestVisibleHitTestObjectUnderThePointer) {
  struct Case {
    const char* name;
    void (*prepare)(PlatformScene& s);
    float x, y;
    const char* expected;  // "none": nothing 3D, the view itself gets the event
  };
  const Case cases[] = {
      {"player's paddle in front of the table", [](PlatformScene&) {}, 172.5f, 419, "paddle"},
      {"computer's paddle passed over: the table behind", [](PlatformScene&) {}, 172.5f, 118,
       "base"},
      {"table top", [](PlatformScene&) {}, 172.5f, 300, "base"},
      {"puck: the child of a dummy that is not picked itself", [](PlatformScene&) {}, 172.5f, 218,
       "disc"},
      {"hidden puck frame: the table behind", [](PlatformScene& s) { s.puck->SetVisible(false); },
       172.5f, 218, "base"},
      {"hidden paddle: the table behind", [](PlatformScene& s) { s.paddle->SetVisible(false); },
       172.5f, 419, "base"},
      {"paddle with HitTest off: the table behind",
       [](PlatformScene& s) { s.paddle->HitTest = false; }, 172.5f, 419, "base"},
      {"hidden board: nothing", [](PlatformScene& s) { s.board->SetVisible(false); }, 172.5f, 300,
       "none"},
      {"background", [](PlatformScene&) {}, 5, 30, "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlatformScene scene;
    c.prepare(scene);
    const std::map<std::string, TControl3D*> objects = {
        {"paddle", scene.paddle}, {"base", scene.base}, {"disc", scene.disc}, {"none", nullptr}};
    EXPECT_EQ(scene.view->ObjectAt(c.x, c.y), objects.at(c.expected));
  }
}

TEST(Picking, CushionsAreHitWhereTheyStand) {
  PlatformScene scene;
  for (auto [cushion, x] :
       {std::pair{scene.rightCushion, 8.5f}, std::pair{scene.leftCushion, -8.5f}}) {
    const TPointF p = scene.view->ProjectToView(BoardToScene(scene, {x, 0, -2}));
    EXPECT_EQ(scene.view->ObjectAt(p.X, p.Y), cushion);
  }
}

TEST(Picking, DegenerateFramesDoNotBreakPickingOrPainting) {
  PlatformScene scene;
  scene.cpuPaddle->Scale.SetPoint({0, 0, 0});  // a frame that cannot be inverted
  scene.disc->Position.SetX(std::numeric_limits<float>::quiet_NaN());
  scene.rightCushion->Position.SetX(std::numeric_limits<float>::infinity());
  scene.puck->Position.DefaultValue = {0, 0, 0};
  RecordingContext context;
  scene.form.Paint(context, context);
  EXPECT_EQ(scene.view->ObjectAt(172.5f, 419.4f), scene.paddle);
  EXPECT_EQ(scene.view->ObjectAt(172.5f, 300), scene.base);
  scene.cpuPaddle->HitTest = true;
  EXPECT_EQ(scene.view->ObjectAt(172.5f, 300), scene.base);
}

TEST(Picking, NearestWinsWhateverTheOrderInTheTree) {
  // Two cubes on the line of sight through the view's centre; the one nearer the eye wins.
  for (bool nearFirst : {true, false}) {
    SCOPED_TRACE(nearFirst ? "near cube first" : "far cube first");
    TForm form;
    auto* view = new TViewport3D;
    view->Align = TAlignLayout::Client;
    view->SetParent(&form);
    form.SetClientSize(200, 200);
    auto* nearCube = new TCube;
    nearCube->SetSize(2, 2, 2);
    auto* farCube = new TCube;
    farCube->SetSize(2, 2, 2);
    farCube->Position.SetPoint({0, 1.7101f, 4.6985f});  // 5 units further along the view axis
    if (nearFirst) {
      nearCube->SetParent(view);
      farCube->SetParent(view);
    } else {
      farCube->SetParent(view);
      nearCube->SetParent(view);
    }
    float distance = 0;
    EXPECT_EQ(view->ObjectAt(100, 100, &distance), nearCube);
    // The eye is 20 from the origin; the ray enters the near cube's face at Z = -1.
    EXPECT_NEAR(distance, (18.7939f - 1) / 0.9397f, 0.01f);
    nearCube->HitTest = false;
    EXPECT_EQ(view->ObjectAt(100, 100), farCube);
  }
}

// ---------------------------------------------------------------------------------------------
// Painting

namespace {

// Records the paint as a readable sequence: "mesh <material>", "lines", "render <object>".
class TraceContext : public RecordingContext {
 public:
  std::vector<std::string> trace;
  std::map<const TLightMaterialSource*, std::string> names;
  void DrawMesh(const Mesh& mesh, const glm::mat4& model, const TLightMaterialSource* material,
                float opacity) override {
    RecordingContext::DrawMesh(mesh, model, material, opacity);
    trace.push_back("mesh " + (names.count(material) ? names[material] : std::string("?")));
  }
  void DrawLines(const Mesh& mesh, const glm::mat4& model, TAlphaColor color,
                 float opacity) override {
    RecordingContext::DrawLines(mesh, model, color, opacity);
    trace.push_back("lines");
  }
};

// A view with a small tree of cubes, each with its own material so that draws can be told apart.
struct PaintScene {
  PaintScene() {
    view = new TViewport3D;
    view->Align = TAlignLayout::Client;
    view->SetParent(&form);
    form.SetClientSize(200, 200);
    a = Cube("a", view);
    b = Cube("b", a);
    c = Cube("c", a);
    d = Cube("d", c);
    e = Cube("e", view);
    for (TCube* cube : {a, c}) {
      cube->OnRender = [this, cube](TObject* sender, TContext3D& ctx) {
        context.trace.push_back("render " + cube->Name);
        EXPECT_EQ(sender, cube);
        EXPECT_EQ(&ctx, static_cast<TContext3D*>(&context));
      };
    }
  }
  TCube* Cube(const std::string& name, TObject* parent) {
    auto* material = new TLightMaterialSource;
    material->SetParent(&form);
    auto* cube = new TCube;
    cube->Name = name;
    cube->MaterialSource = material;
    cube->SetParent(parent);
    context.names[material] = name;
    return cube;
  }
  std::vector<std::string> Paint() {
    context.trace.clear();
    context.Clear();
    form.Paint(context, context);
    return context.trace;
  }

  TForm form;
  TViewport3D* view;
  TCube *a, *b, *c, *d, *e;
  TraceContext context;
};

using Trace = std::vector<std::string>;

}  // namespace

TEST(Painting, ShapeThenOnRenderThenChildren) {
  PaintScene s;
  EXPECT_EQ(s.Paint(),
            (Trace{"mesh a", "render a", "mesh b", "mesh c", "render c", "mesh d", "mesh e"}));
  EXPECT_EQ(s.context.scenes, 1);
}

TEST(Painting, HiddenSubtreeIsNeitherDrawnNorRendered) {
  PaintScene s;
  s.c->SetVisible(false);
  EXPECT_EQ(s.Paint(), (Trace{"mesh a", "render a", "mesh b", "mesh e"}));
  EXPECT_TRUE(s.d->Visible());  // a descendant keeps its own setting
  s.a->SetVisible(false);
  EXPECT_EQ(s.Paint(), (Trace{"mesh e"}));
  s.a->SetVisible(true);
  s.c->SetVisible(true);
  EXPECT_EQ(s.Paint(),
            (Trace{"mesh a", "render a", "mesh b", "mesh c", "render c", "mesh d", "mesh e"}));
  s.d->SetVisible(false);
  EXPECT_EQ(s.Paint(), (Trace{"mesh a", "render a", "mesh b", "mesh c", "render c", "mesh e"}));
}

TEST(Painting, HiddenObjectsAreNotPicked) {
  // Every cube of the tree fills the same box under the view's centre.
  PaintScene s;
  EXPECT_NE(s.view->ObjectAt(100, 100), nullptr);
  s.e->SetVisible(false);
  s.a->SetVisible(false);  // takes b, c and d with it
  EXPECT_EQ(s.view->ObjectAt(100, 100), nullptr);
  s.a->SetVisible(true);
  s.a->HitTest = false;
  s.b->HitTest = false;
  s.c->HitTest = false;
  EXPECT_EQ(s.view->ObjectAt(100, 100), s.d);  // under two objects that are passed over
  s.c->SetVisible(false);                      // d, still visible itself, goes with c
  EXPECT_EQ(s.view->ObjectAt(100, 100), nullptr);
}

TEST(Painting, EachKindDrawsWhatItIs) {
  PlatformScene scene;
  RecordingContext context;
  scene.form.Paint(context, context);
  int meshes = 0, lines = 0;
  std::map<const TLightMaterialSource*, int> byMaterial;
  for (const auto& d : context.draws) {
    if (d.kind == testing_support::RecordedDraw::Kind::Mesh) {
      ++meshes;
      ++byMaterial[d.material];
    }
    if (d.kind == testing_support::RecordedDraw::Kind::Lines) {
      ++lines;
      EXPECT_EQ(d.color, TAlphaColors::Black);
    }
  }
  // Two paddles, the disc, two cushions and the table top; dummies and the light draw nothing.
  EXPECT_EQ(meshes, 6);
  EXPECT_EQ(byMaterial[scene.paddleMaterial], 2);
  EXPECT_EQ(byMaterial[scene.tableMaterial], 3);
  EXPECT_EQ(byMaterial[scene.puckMaterial], 1);
  EXPECT_EQ(lines, 1);  // the playing-field outline
  scene.outline->SetVisible(false);
  context.Clear();
  scene.form.Paint(context, context);
  for (const auto& d : context.draws) EXPECT_NE(d.kind, testing_support::RecordedDraw::Kind::Lines);
}

TEST(Painting, DrawnOpacityAndSceneSetup) {
  PlatformScene scene;
  scene.puck->SetOpacity(0.5f);
  RecordingContext context;
  scene.form.Paint(context, context);
  bool sawDisc = false;
  for (const auto& d : context.draws) {
    if (d.kind != testing_support::RecordedDraw::Kind::Mesh) continue;
    if (d.material == scene.puckMaterial) {
      sawDisc = true;
      EXPECT_FLOAT_EQ(d.opacity, 0.5f);
    } else {
      EXPECT_FLOAT_EQ(d.opacity, 1);
    }
  }
  EXPECT_TRUE(sawDisc);
  EXPECT_EQ(context.lastSetup.clearColor, TAlphaColors::Black);
  EXPECT_NEAR(context.lastSetup.eye.y, -6.8404f, 1e-3f);
  EXPECT_NEAR(context.lastSetup.eye.z, -18.7939f, 1e-3f);
  ASSERT_TRUE(context.lastSetup.hasLight);
  EXPECT_NEAR(context.lastSetup.lightDirection.x, -0.0439f, 1e-3f);
  EXPECT_NEAR(context.lastSetup.lightDirection.y, 0.7069f, 1e-3f);
  EXPECT_NEAR(context.lastSetup.lightDirection.z, 0.7059f, 1e-3f);
}

TEST(Painting, ControlsAreDrawnOverThe3DPicture) {
  PlatformScene scene;
  RecordingContext context;
  scene.form.Paint(context, context);
  bool seen2D = false, meshAfter2D = false;
  for (const auto& d : context.draws) {
    const bool is3D = d.kind == testing_support::RecordedDraw::Kind::Mesh ||
                      d.kind == testing_support::RecordedDraw::Kind::Lines;
    if (!is3D) seen2D = true;
    if (is3D && seen2D) meshAfter2D = true;
  }
  EXPECT_TRUE(seen2D);
  EXPECT_FALSE(meshAfter2D);
}

TEST(Painting, OnRenderMayChangeTheScene) {
  // A drawing handler writes state (the paddles' rebound does) and may hide later objects.
  PaintScene s;
  s.a->OnRender = [&](TObject*, TContext3D&) {
    s.context.trace.push_back("render a");
    s.e->SetVisible(false);
    s.b->Position.DefaultValue = {45, 90, 0};
  };
  EXPECT_EQ(s.Paint(), (Trace{"mesh a", "render a", "mesh b", "mesh c", "render c", "mesh d"}));
}

// ---------------------------------------------------------------------------------------------
// Repaint requests and update blocks

TEST(UpdateBlocks, NestedBlocksDropRepaintsAndClosingAsksForNone) {
  PlatformScene scene;
  RecordingContext context;
  scene.form.Paint(context, context);
  ASSERT_FALSE(scene.form.NeedsPaint());

  scene.view->BeginUpdate();
  scene.paddle->Position.SetPoint({2, 19, 0.5f});
  EXPECT_FALSE(scene.form.NeedsPaint());
  scene.view->BeginUpdate();
  scene.paddle->Position.SetX(3);
  scene.view->EndUpdate();
  EXPECT_FALSE(scene.form.NeedsPaint());  // still inside the outer block
  scene.paddle->Position.SetX(4);
  EXPECT_FALSE(scene.form.NeedsPaint());
  scene.view->EndUpdate();
  EXPECT_FALSE(scene.form.NeedsPaint());
  EXPECT_FLOAT_EQ(scene.paddle->Position.X(), 4);  // the change itself is kept

  scene.paddle->Position.SetX(5);  // outside any block again
  EXPECT_TRUE(scene.form.NeedsPaint());
}

TEST(UpdateBlocks, AnUnmatchedEndDoesNotSwallowLaterRepaints) {
  PlatformScene scene;
  RecordingContext context;
  scene.view->EndUpdate();
  scene.form.Paint(context, context);
  scene.view->BeginUpdate();
  scene.view->EndUpdate();
  scene.paddle->Position.SetX(1);
  EXPECT_TRUE(scene.form.NeedsPaint());
}

// A change dropped inside a block (a drag) is still shown: the request comes back after the next
// clock step, not when the block closes.
TEST(UpdateBlocks, ADroppedRepaintIsRaisedAfterTheNextStep) {
  PlatformScene scene;
  testing_support::ManualClock clock;
  clock.Drive(scene.form.Clock());
  // Something for the clock to step.
  auto* animation = PlatformScene::Own<TFloatAnimation>(*scene.board);
  animation->SetPropertyName("Position.Z");
  animation->StartValue = 6;
  animation->StopValue = 6;
  animation->Duration = 10;
  animation->Start();
  RecordingContext context;
  scene.form.Paint(context, context);

  scene.view->BeginUpdate();
  scene.paddle->Position.SetX(3);
  scene.view->EndUpdate();
  ASSERT_FALSE(scene.form.NeedsPaint());
  clock.Step();
  EXPECT_TRUE(scene.form.NeedsPaint());
  scene.form.Paint(context, context);
  clock.Step();  // raised once only
  EXPECT_FALSE(scene.form.NeedsPaint());
}
