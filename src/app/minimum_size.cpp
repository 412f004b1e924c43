// Minimum client size from the Client / Bottom layout of the form's controls.
#include "app/minimum_size.h"

#include <algorithm>
#include <cmath>

#include "platform/controls.h"

namespace app {

namespace {

struct Need {
  float width = 0;
  float height = 0;
};

// What the children of a control need of the area it gives them.
Need ContentNeed(const platform::TObject& parent) {
  Need need;
  float strips = 0;         // bottom strips stack up from the bottom edge
  float contentHeight = 0;  // what the rest needs above them
  for (const platform::TObject* child : parent.Children()) {
    const auto* control = dynamic_cast<const platform::TControl*>(child);
    if (!control) continue;
    switch (control->Align) {
      case platform::TAlignLayout::Bottom:
        // Its height is fixed; the strip is as wide as the window.
        strips += control->Height();
        need.width = std::max(need.width, ContentNeed(*control).width);
        break;
      case platform::TAlignLayout::Client: {
        const Need inner = ContentNeed(*control);
        need.width = std::max(need.width, inner.width);
        contentHeight = std::max(contentHeight, inner.height);
        break;
      }
      case platform::TAlignLayout::None:
        // Laid out by hand: stays where it was put.
        need.width = std::max(need.width, control->X() + control->Width());
        contentHeight = std::max(contentHeight, control->Y() + control->Height());
        break;
    }
  }
  need.height = strips + contentHeight;
  return need;
}

}  // namespace

ClientSize MinimumClientSize(const platform::TObject& form) {
  const Need need = ContentNeed(form);
  return {static_cast<int>(std::ceil(need.width)), static_cast<int>(std::ceil(need.height))};
}

}  // namespace app
