// The smallest client area that keeps every control of a form within reach, worked out from
// the form's layout: strips aligned to the bottom keep their heights and need the width of
// the controls at their stored places; a client-aligned control needs what its content needs.
#pragma once

namespace platform {
class TObject;
}

namespace app {

struct ClientSize {
  int width = 0;
  int height = 0;
};

// In window units, rounded up. Hidden controls count too: they may be shown later.
ClientSize MinimumClientSize(const platform::TObject& form);

}  // namespace app
