// The real game window painted through the real renderer: the table, both paddles, the panel,
// the help page, the fading puck and the end-of-match message where the camera puts them.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/assets.h"
#include "draw_support.h"
#include "game/principale.h"
#include "moving_scene.h"
#include "platform/png_image.h"
#include "platform/random.h"
#include "support/game_probes.h"
#include "support/game_state_print.h"
#include "support/manual_clock.h"

using namespace draw_testing;
using namespace core;
using namespace platform;

namespace {

// The coral material over the light grey stone: clearly red, then green, then blue.
bool CoralOnStone(const Rgb& c) { return c.r > 80 && c.r > c.g * 14 / 10 && c.g > c.b; }
bool Whitish(const Rgb& c) {
  return std::min({c.r, c.g, c.b}) > 90 &&
         std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) < 40;
}

class GameDrawTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    const std::string path = app::FindAsset("stone.png");
    ASSERT_FALSE(path.empty()) << "stone.png not found: set RINKADO_ASSETS to the assets folder";
    stone_ = std::make_shared<TBitmap>();
    std::string error;
    ASSERT_TRUE(LoadPngFile(path, *stone_, &error)) << error;
    RandSeed(7);
    form_ = std::make_unique<TfPrincipale>(stone_);
    clock_.Drive(form_->Clock());
  }

  TfPrincipale& F() { return *form_; }
  Image Paint() {
    return Frame([&](render::GlRenderer& r) { form_->Paint(r, r); });
  }
  TPointF OnScreen(TPoint3D boardPoint) const {
    return testing_support::OnScreen(*form_, boardPoint);
  }
  Rgb AtBoard(const Image& image, TPoint3D boardPoint) const {
    const TPointF p = OnScreen(boardPoint);
    return image.At(p.X, p.Y);
  }
  void Click(float x, float y) {
    form_->MouseDown(TMouseButton::mbLeft, 0, x, y);
    form_->MouseUp(TMouseButton::mbLeft, 0, x, y);
  }
  // Presses "Jouer" and lets a few clock steps run: the board is square to the camera.
  void StartPlaying() {
    clock_.Steps(15);
    Click(51, 520);
    clock_.Steps(3);
    ASSERT_EQ(F().jeu, GameState::Partie);
    ASSERT_EQ(F().dmyPrincipal->RotationAngle.Z(), 0);
  }
  TControl3D* CpuPaddle() const { return testing_support::CpuPaddle(*form_); }

  std::shared_ptr<TBitmap> stone_;
  testing_support::ManualClock clock_;  // drives the form's clock from its first step
  std::unique_ptr<TfPrincipale> form_;
};

}  // namespace

TEST_F(GameDrawTest, PlayShowsPaddlesTableBackgroundAndPanel) {
  StartPlaying();
  const Image image = Paint();

  // The player's paddle where the camera puts board (0, 19, 0.5), the computer's at its place.
  const TPointF player = OnScreen(F().raquetteJoueur->Position.Point());
  EXPECT_NEAR(player.X, 172.5f, 1);
  EXPECT_NEAR(player.Y, 419, 1);
  EXPECT_TRUE(Aquamarineish(image.At(player.X, player.Y))) << image.At(player.X, player.Y);
  const TPointF cpu = OnScreen(CpuPaddle()->Position.Point());
  EXPECT_NEAR(cpu.X, 172.5f, 25);
  EXPECT_NEAR(cpu.Y, 118, 2);
  EXPECT_TRUE(Aquamarineish(image.At(cpu.X, cpu.Y))) << image.At(cpu.X, cpu.Y);

  // The table top just inside its corners (the cushions cover the corners themselves), away
  // from the serving corner the puck starts from.
  for (TPoint3D corner :
       {TPoint3D{7.5f, -19.6f, 1.5f}, TPoint3D{-7.5f, 19.6f, 1.5f}, TPoint3D{7.5f, 19.6f, 1.5f}}) {
    SCOPED_TRACE(testing::Message() << "board " << corner.X << ", " << corner.Y);
    EXPECT_TRUE(CoralOnStone(AtBoard(image, corner))) << AtBoard(image, corner);
  }
  // The cushions too.
  EXPECT_TRUE(CoralOnStone(AtBoard(image, {8.5f, 0, -2})));
  EXPECT_TRUE(CoralOnStone(AtBoard(image, {-8.5f, 0, -2})));

  EXPECT_TRUE(Near(image.At(2, 2), {0, 0, 0}, 0));
  EXPECT_TRUE(Near(image.At(kWindowW - 3, 2), {0, 0, 0}, 0));
  EXPECT_TRUE(Near(image.At(172, 490), {0, 0, 0}, 0)) << "between the table and the panel";

  // The panel fills Y 500..540 in one colour around its controls, and "Jouer" is written on
  // its button.
  const Rgb panel = image.At(2, 520);
  EXPECT_GT(panel.r + panel.g + panel.b, 30) << panel;
  EXPECT_TRUE(Near(image.At(kWindowW - 3, 502), panel, 0));
  EXPECT_TRUE(Near(image.At(172, 538), panel, 0));
  EXPECT_FALSE(Near(image.At(172, 498), panel, 0)) << "the panel starts at 500";
  int bright = 0;
  for (int y = 505; y < 535; ++y)
    for (int x = 5; x < 97; ++x)
      bright += std::min({image.At(x, y).r, image.At(x, y).g, image.At(x, y).b}) > 180;
  EXPECT_GT(bright, 30) << "no text on the button";
}

TEST_F(GameDrawTest, HelpPageCoversTheWholeWindow) {
  clock_.Steps(15);
  Click(290, 520);  // "Aide"
  clock_.Steps(2);
  ASSERT_EQ(F().jeu, GameState::Aide);
  const Image image = Paint();
  const Rgb page = image.At(2, 2);
  EXPECT_GT(page.r + page.g + page.b, 0);
  for (const TPointF p :
       {TPointF{kWindowW - 3.0f, 2}, TPointF{172.5f, 419}, TPointF{172.5f, 118}, TPointF{2, 520},
        TPointF{172, 538}, TPointF{kWindowW - 3.0f, kWindowH - 3.0f}}) {
    EXPECT_TRUE(Near(image.At(p.X, p.Y), page, 0)) << "at " << p.X << ", " << p.Y;
  }
  // The rules are written near the top.
  int bright = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < kWindowW; ++x)
      bright += std::min({image.At(x, y).r, image.At(x, y).g, image.At(x, y).b}) > 180;
  EXPECT_GT(bright, 50);
}

// Half-way through a fade the puck is an even mix of itself and the table under it.
TEST_F(GameDrawTest, HalfFadedPuckBlendsWithTheTable) {
  StartPlaying();
  const TPointF at = OnScreen(F().dmyPalet->Position.Point());
  auto pixelAt = [&](float opacity) {
    F().dmyPalet->SetOpacity(opacity);
    return Paint().At(at.X, at.Y);
  };
  const Rgb table = pixelAt(0);
  const Rgb puck = pixelAt(1);
  const Rgb half = pixelAt(0.5f);
  EXPECT_TRUE(CoralOnStone(table)) << table;
  EXPECT_TRUE(Whitish(puck)) << puck;
  EXPECT_TRUE(
      Near(half, {(table.r + puck.r) / 2, (table.g + puck.g) / 2, (table.b + puck.b) / 2}, 4))
      << "table " << table << " puck " << puck;
}

TEST_F(GameDrawTest, EndOfMatchMessageIsShown) {
  StartPlaying();
  // Around where the message stands (board (0, 8, -2)), before and after the match is won.
  const TPointF centre = OnScreen({0, 8, -2});
  auto whitishAround = [&](const Image& image) {
    int count = 0;
    for (int y = static_cast<int>(centre.Y) - 25; y < centre.Y + 25; ++y)
      for (int x = static_cast<int>(centre.X) - 60; x < centre.X + 60; ++x)
        count += Whitish(image.At(x, y));
    return count;
  };
  F().palet->SetVisible(false);  // the puck may be passing there
  const int before = whitishAround(Paint());
  F().scoreJoueur = 7;
  clock_.Steps(3);
  ASSERT_EQ(F().jeu, GameState::Gagne);
  ASSERT_TRUE(F().txtGagne->Visible());
  const int after = whitishAround(Paint());
  EXPECT_EQ(before, 0);
  EXPECT_GT(after, 150);
}

// A rally painted in part, as a software rasteriser paints it once the window keeps its frames,
// looks frame for frame like the same rally painted whole, as on a GPU.
TEST_F(GameDrawTest, PlayPaintedInPartLooksAsPaintedWholeAsOnAGpu) {
  constexpr int kFrames = 90;
  auto checked = [](int frame) { return frame % 10 == 9; };
  // The same rally each time: the same seed, the same clock steps, "Jouer" pressed.
  auto rally = [&](render::GlRenderer& r, const std::function<void(int)>& painted) {
    RandSeed(11);
    TfPrincipale form(stone_);
    testing_support::ManualClock clock;
    clock.Drive(form.Clock());
    clock.Steps(15);
    form.MouseDown(TMouseButton::mbLeft, 0, 51, 520);
    form.MouseUp(TMouseButton::mbLeft, 0, 51, 520);
    for (int frame = 0; frame < kFrames; ++frame) {
      clock.Steps(1);
      r.BeginFrame(kWindowW, kWindowH, kWindowW, kWindowH);
      form.Paint(r, r);
      r.EndFrame();
      painted(frame);
    }
    EXPECT_EQ(form.jeu, GameState::Partie);
  };
  auto readBack = [](render::GlRenderer& r) {
    Image image;
    image.rgba = r.ReadPixels(image.w, image.h);
    return image;
  };
  std::string error;
  std::map<int, Image> whole;
  {
    render::GlRenderer gpuWay(render::GlRenderer::PartialFrames::Never);
    ASSERT_TRUE(gpuWay.Init(&error)) << error;
    rally(gpuWay, [&](int frame) {
      EXPECT_EQ(gpuWay.PaintedPixels(), kWindowW * kWindowH);
      if (checked(frame)) whole[frame] = readBack(gpuWay);
    });
  }
  render::GlRenderer inPart;
  ASSERT_TRUE(inPart.Init(&error)) << error;
  int partial = 0;
  rally(inPart, [&](int frame) {
    partial += inPart.PaintedPixels() < kWindowW * kWindowH;
    if (!checked(frame)) return;
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    EXPECT_TRUE(SamePicture(readBack(inPart), whole[frame]));
  });
  EXPECT_GE(partial, kFrames / 3) << "the rally was not painted in part";
}
