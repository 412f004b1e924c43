// render::DriverSurface: the window's surface as the GL binding (surface_query.h) and GL have it:
// the size the driver reports for it, which is what the back buffer is sized by (the window
// system's resize events may lag behind it), its back buffer's age, and its pixels. A test may
// stand a framebuffer of its own in for the window, with the ages it chooses.
#pragma once

#include "render/surface_query.h"
#include "render/window_surface.h"

namespace render {

class DriverSurface : public WindowSurface {
 public:
  // Finds which binding holds the current context; call with the context current.
  void Detect();
  // Frames go to this framebuffer (0: the window's), whose age is reported as given (-1: not).
  void StandIn(unsigned int framebuffer, int bufferAge) {
    framebuffer_ = framebuffer;
    standInAge_ = bufferAge;
  }
  unsigned int Framebuffer() const { return framebuffer_; }
  // Hands what was drawn to the driver now: some presents (the offscreen driver's) never flush,
  // and a software rasteriser would then pile frames up and draw them in one long stall.
  void Flush();

  // WindowSurface: the binding's buffer-age extension and size, GL's pixels.
  int BufferAge() const override;
  bool DriverSize(int& w, int& h) const override;
  void Read(const PixelRect& rect, std::uint8_t* rgba) override;
  void Fill(const PixelRect& rect, std::uint32_t rgba) override;

 private:
  SurfaceQuery query_;
  unsigned int framebuffer_ = 0;
  int standInAge_ = -1;
};

}  // namespace render
