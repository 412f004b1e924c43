// A steady frame of the game window through the real renderer makes no heap allocation: meshes,
// textures and glyphs are uploaded once, and the batches reuse their storage.
#define RINKADO_DEFINE_ALLOC_COUNTER
#include "../../bench/alloc_counter.h"

#include <memory>

#include "draw_support.h"
#include "game/principale.h"
#include "platform/random.h"
#include "support/manual_clock.h"

using namespace draw_testing;

TEST_F(DrawTest, SteadyGameFramesDoNotAllocate) {
  testing_support::ManualClock clock;
  platform::RandSeed(3);
  auto stone = std::make_shared<core::TBitmap>();
  stone->width = stone->height = 16;
  stone->rgba.assign(16 * 16 * 4, 0xC0);
  TfPrincipale form(stone);
  clock.Drive(form.Clock());
  clock.Steps(15);
  form.MouseDown(core::TMouseButton::mbLeft, 0, 51, 520);  // "Jouer"
  form.MouseUp(core::TMouseButton::mbLeft, 0, 51, 520);
  clock.Steps(3);

  render::GlRenderer& r = R();
  auto frame = [&] {
    r.BeginFrame(kWindowW, kWindowH, kWindowW, kWindowH);
    form.Paint(r, r);
    r.EndFrame();
  };
  // The first frames upload meshes and the texture and rasterise the panel's glyphs.
  frame();
  frame();
  const long long before = alloc_counter::Count();
  frame();
  EXPECT_EQ(alloc_counter::Count() - before, 0);
}
