// The window's surface: the system's word on it (surface_query.h) and GL's pixels.
#include "render/driver_surface.h"

#include <epoxy/gl.h>

namespace render {

// Passes questions about the window's surface to query_, and reads and fills pixels with GL in
// whatever framebuffer is bound, so the context must be current.
void DriverSurface::Detect() { query_.Detect(); }

int DriverSurface::BufferAge() const {
  if (framebuffer_ != 0) return standInAge_;
  return query_.BufferAge();
}

bool DriverSurface::DriverSize(int& w, int& h) const { return query_.Size(w, h); }

void DriverSurface::Read(const PixelRect& rect, std::uint8_t* rgba) {
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(rect.x0, rect.y0, rect.Width(), rect.Height(), GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

void DriverSurface::Fill(const PixelRect& rect, std::uint32_t rgba) {
  glEnable(GL_SCISSOR_TEST);
  glScissor(rect.x0, rect.y0, rect.Width(), rect.Height());
  // Red is the lowest byte: 0xFF0000FF clears to pure red. The top byte is ignored and alpha is
  // written as 1.
  glClearColor(static_cast<float>(rgba & 0xFF) / 255.0f,
               static_cast<float>((rgba >> 8) & 0xFF) / 255.0f,
               static_cast<float>((rgba >> 16) & 0xFF) / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}

void DriverSurface::Flush() { glFlush(); }

}  // namespace render
