// render::WindowSurface: what the kept-frame check needs of the window it draws to: the
// driver's word on the back buffer (its age, the drawable's size) and the pixels of the
// framebuffer bound for the frame. The GL one is driver_surface.h; tests simulate one.
#pragma once

#include <cstdint>

#include "render/damage.h"

namespace render {

class WindowSurface {
 public:
  virtual ~WindowSurface() = default;
  // How many frames ago the back buffer the next frame draws into was presented (1: the last
  // frame's, 0: contents undefined); -1 when the driver does not tell.
  virtual int BufferAge() const = 0;
  // The drawable's size as the driver sizes the back buffer; false (w, h untouched) when it
  // cannot tell.
  virtual bool DriverSize(int& w, int& h) const = 0;
  // The pixels of `rect` (GL rows from the bottom) as RGBA8, rows bottom to top, into `rgba`.
  virtual void Read(const PixelRect& rect, std::uint8_t* rgba) = 0;
  // Sets the pixels of `rect` to `rgba` (as Read gives it: red in the low byte), opaque.
  virtual void Fill(const PixelRect& rect, std::uint32_t rgba) = 0;
};

}  // namespace render
