// The drawable as WGL has it: the window behind the current device context, sized by its client
// rect. WGL says nothing of a back buffer's age: every frame is drawn whole.
#include "render/surface_query.h"

#include <epoxy/wgl.h>

namespace render {

void SurfaceQuery::Detect() {
  binding_ = wglGetCurrentContext() != nullptr ? 1 : 0;
  ageKnown_ = false;
}

int SurfaceQuery::BufferAge() const { return -1; }

bool SurfaceQuery::Size(int& w, int& h) const {
  if (binding_ == 0) return false;
  HDC dc = wglGetCurrentDC();
  HWND window = dc ? WindowFromDC(dc) : nullptr;
  RECT client{};
  if (!window || !GetClientRect(window, &client)) return false;
  const int width = client.right - client.left, height = client.bottom - client.top;
  if (width <= 0 || height <= 0) return false;
  w = width;
  h = height;
  return true;
}

}  // namespace render
