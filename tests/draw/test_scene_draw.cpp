// Scenes built from platform objects (a form, a 3D view, shapes, a light, 2D controls) painted
// through the real renderer, probed where the view's own projection says things are.
#include <memory>

#include "draw_support.h"
#include "platform/controls.h"
#include "platform/form.h"
#include "platform/shapes.h"
#include "platform/viewport.h"

using namespace draw_testing;
using namespace core;
using namespace platform;

namespace {

class SceneDrawTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    form_ = std::make_unique<TForm>();
    view_ = new TViewport3D;
    view_->Align = TAlignLayout::Client;
    form_->AddObject(view_);
    light_ = new TLight;  // unturned: shines along the scene's +Z, away from the viewer
    view_->AddObject(light_);
    form_->SetClientSize(kWindowW, kWindowH);
  }

  // Materials are shared, not owned by the objects that use them.
  TLightMaterialSource* Material(TAlphaColor diffuse, TAlphaColor ambient = 0xFF202020) {
    materials_.push_back(std::make_unique<TLightMaterialSource>());
    materials_.back()->Diffuse = diffuse;
    materials_.back()->Ambient = ambient;
    return materials_.back().get();
  }
  TLightMaterialSource* Glowing(TAlphaColor color) {
    TLightMaterialSource* m = Material(0xFF000000, 0xFF000000);
    m->Specular = 0xFF000000;
    m->Emissive = color;
    return m;
  }

  template <class Shape>
  Shape* Add(TObject* parent, glm::vec3 at, float size, TLightMaterialSource* material) {
    auto* shape = new Shape;
    shape->Position.SetPoint({at.x, at.y, at.z});
    shape->SetSize(size, size, size);
    shape->MaterialSource = material;
    parent->AddObject(shape);
    return shape;
  }

  Image Paint() {
    return Frame([&](render::GlRenderer& r) { form_->Paint(r, r); });
  }
  TPointF Seen(glm::vec3 scenePoint) const { return view_->ProjectToView(scenePoint); }

  std::unique_ptr<TForm> form_;
  TViewport3D* view_ = nullptr;
  TLight* light_ = nullptr;
  std::vector<std::unique_ptr<TLightMaterialSource>> materials_;
};

}  // namespace

TEST_F(SceneDrawTest, LitRoundCubeAppearsWhereTheViewProjectsIt) {
  Add<TRoundCube>(view_, {-2, 0, 0}, 2.5f, Material(TAlphaColors::Aquamarine));
  const Image image = Paint();
  // The face towards the camera, at its centre; then just left of the cube and just below it
  // (the sides that the camera, above and to the right, does not see).
  const TPointF centre = Seen({-2, 0, -1.25f});
  EXPECT_TRUE(Aquamarineish(image.At(centre.X, centre.Y))) << image.At(centre.X, centre.Y);
  for (glm::vec3 beside : {glm::vec3(-3.5f, 0, -1.25f), glm::vec3(-2, 1.5f, -1.25f)}) {
    const TPointF p = Seen(beside);
    EXPECT_TRUE(Near(image.At(p.X, p.Y), {0, 0, 0}, 0)) << "at " << p.X << ", " << p.Y;
  }
  EXPECT_TRUE(Near(image.At(2, 2), {0, 0, 0}, 0));
  EXPECT_TRUE(Near(image.At(kWindowW - 3, 2), {0, 0, 0}, 0));
}

// The same coral cube with and without a mid-grey image: the image halves every channel.
TEST_F(SceneDrawTest, TexturedCubeModulatesItsLitColour) {
  TLightMaterialSource* coral = Material(TAlphaColors::Coral, TAlphaColors::Null);
  coral->Specular = 0xFF606060;
  coral->Shininess = 40;
  Add<TCube>(view_, {3, 0, 0}, 3, coral);
  const TPointF p = Seen({3, 0, -1.5f});
  const Rgb plain = Paint().At(p.X, p.Y);

  auto grey = std::make_shared<TBitmap>();
  grey->width = grey->height = 8;
  grey->rgba.assign(8 * 8 * 4, 0x80);
  for (std::size_t i = 3; i < grey->rgba.size(); i += 4) grey->rgba[i] = 0xFF;
  coral->Texture = grey;
  const Rgb textured = Paint().At(p.X, p.Y);

  EXPECT_GT(plain.r, plain.g);
  EXPECT_GT(plain.g, plain.b);
  EXPECT_NEAR(textured.r, plain.r * 128 / 255, 2) << plain << textured;
  EXPECT_NEAR(textured.g, plain.g * 128 / 255, 2) << plain << textured;
  EXPECT_NEAR(textured.b, plain.b * 128 / 255, 2) << plain << textured;
}

// A disc under a half-faded frame, in front of an opaque box, as the puck over the table.
TEST_F(SceneDrawTest, HalfFadedObjectBlendsOverAnOpaqueOne) {
  Add<TCube>(view_, {0, 0, 3}, 6, Glowing(0xFFFF0000));
  auto* frame = new TDummy;
  frame->SetOpacity(0.5f);
  view_->AddObject(frame);
  auto* disc = Add<TCylinder>(frame, {0, 0, -1}, 2, Glowing(0xFF00FF00));
  disc->SubdivisionsAxes = 32;
  const TPointF p = Seen({0, 0, -1});
  EXPECT_TRUE(Near(Paint().At(p.X, p.Y), {128, 128, 0}, 3));

  frame->SetOpacity(1);
  EXPECT_TRUE(Near(Paint().At(p.X, p.Y), {0, 255, 0}, 0));
}

TEST_F(SceneDrawTest, PanelAndItsTextAreDrawnOverTheScene) {
  // A big box behind the panel's place: the panel must cover it.
  Add<TCube>(view_, {0, 6, 0}, 8, Glowing(0xFFFF0000));
  auto* panel = new TPanel;
  panel->Align = TAlignLayout::Bottom;
  panel->SetBounds(0, 0, kWindowW, 40);
  view_->AddObject(panel);
  auto* label = new TLabel;
  label->SetBounds(104, 1, 128, 17);
  label->HorzAlign = TTextAlign::Center;
  label->SetText(" 3 : 7");
  panel->AddObject(label);
  view_->Realign();
  form_->Realign();

  const Image image = Paint();
  ASSERT_EQ(panel->AbsoluteRect().Top, 500);
  const Rgb background = image.At(20, 530);
  EXPECT_FALSE(Near(background, {255, 0, 0}, 60)) << "panel shows the red box through";
  // The label's text: bright pixels inside its rectangle, none beside it on the panel.
  int bright = 0, stray = 0;
  for (int y = 500; y < 540; ++y) {
    for (int x = 0; x < kWindowW; ++x) {
      const Rgb c = image.At(x, y);
      if (std::min({c.r, c.g, c.b}) < 200) continue;
      if (x >= 104 && x < 232 && y >= 501 && y < 518)
        ++bright;
      else
        ++stray;
    }
  }
  EXPECT_GT(bright, 20);
  EXPECT_EQ(stray, 0);
}
