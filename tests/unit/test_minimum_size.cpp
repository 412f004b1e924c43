// The smallest client area that keeps a form's controls reachable, from its Client / Bottom
// layout. Each fixture is a small form; the expected sizes are summed by hand in its comment.
#include <gtest/gtest.h>

#include <functional>

#include "app/minimum_size.h"
#include "platform/controls.h"
#include "platform/form.h"

using namespace core;
using namespace platform;

namespace {

template <class T>
T* Add(TObject* parent, TAlignLayout align, float x, float y, float w, float h) {
  auto* control = new T;
  control->Align = align;
  control->SetBounds(x, y, w, h);
  control->SetParent(parent);
  return control;
}

struct Case {
  const char* name;
  std::function<void(TForm&)> build;
  int width, height;
};

TEST(MinimumClientSize, FromTheLayout) {
  const Case cases[] = {
      {"empty form", [](TForm&) {}, 0, 0},
      // The game's panel: a client view with a 40-high bottom strip holding two buttons; the
      // second ends at 244 + 93 = 337.
      {"bottom strip in a client view",
       [](TForm& form) {
         auto* view = Add<TControl>(&form, TAlignLayout::Client, 0, 0, 345, 540);
         auto* panel = Add<TPanel>(view, TAlignLayout::Bottom, 0, 500, 345, 40);
         Add<TButton>(panel, TAlignLayout::None, 5, 5, 92, 30);
         Add<TButton>(panel, TAlignLayout::None, 244, 5, 93, 30);
       },
       337, 40},
      // Strips stack: 40 + 25 = 65 high; the widest content ends at 100 + 50.5 = 150.5 -> 151.
      {"two bottom strips",
       [](TForm& form) {
         auto* first = Add<TPanel>(&form, TAlignLayout::Bottom, 0, 0, 300, 40);
         Add<TButton>(first, TAlignLayout::None, 0, 0, 80, 30);
         auto* second = Add<TPanel>(&form, TAlignLayout::Bottom, 0, 0, 300, 25);
         Add<TButton>(second, TAlignLayout::None, 100, 0, 50.5f, 20);
       },
       151, 65},
      // A control placed by hand above a strip: it needs 30 + 50 = 80 of height above the
      // 40-high strip (120 in all) and 10 + 100 = 110 of width, more than the strip's 80.
      {"placed control above a strip",
       [](TForm& form) {
         Add<TButton>(&form, TAlignLayout::None, 10, 30, 100, 50);
         auto* panel = Add<TPanel>(&form, TAlignLayout::Bottom, 0, 0, 300, 40);
         Add<TButton>(panel, TAlignLayout::None, 0, 0, 80, 30);
       },
       110, 120},
      // A hidden control may be shown later: 200 + 100 = 300 wide.
      {"hidden control counts",
       [](TForm& form) {
         auto* panel = Add<TPanel>(&form, TAlignLayout::Bottom, 0, 0, 345, 40);
         Add<TButton>(panel, TAlignLayout::None, 200, 5, 100, 30)->SetVisible(false);
       },
       300, 40},
      // An empty client-aligned page (the help memo) needs nothing of its own.
      {"empty client page",
       [](TForm& form) { Add<TMemo>(&form, TAlignLayout::Client, 0, 0, 345, 540); }, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TForm form;
    c.build(form);
    const app::ClientSize size = app::MinimumClientSize(form);
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
  }
}

}  // namespace
