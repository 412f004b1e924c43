// render::ReadGuard: where a frame may read the window's back buffer. A window being resized
// has its buffers reallocated by the driver at moments of the driver's choosing, and a read
// sized for the old buffer can land outside the new one (seen as a crash inside a software
// rasteriser during a resize storm). So after any change of size, or a resize, expose or map
// event, nothing is read until a whole frame has been presented at one size and the driver
// reports that same size.
#pragma once

#include "render/damage.h"

namespace render {

class ReadGuard {
 public:
  // The window was resized, exposed, mapped or changed to or from fullscreen.
  void WindowChanged() {
    wholeW_ = wholeH_ = -1;
    confirmed_ = false;
  }

  // The size this frame is drawn at (from the window system's last event); a new one counts as
  // a change.
  void BeginFrame(int w, int h) {
    if (w != w_ || h != h_) WindowChanged();
    w_ = w;
    h_ = h;
  }

  // Whether reading could be allowed at all this frame, before asking the driver.
  bool MayRead() const { return wholeW_ == w_ && wholeH_ == h_ && w_ > 0 && h_ > 0; }

  // The pixels this frame may read: all of the frame's, or none when the last frame was not
  // presented whole at this size or the driver disagrees. The driver is asked the drawable's size
  // (driverSize(w, h), false and w, h untouched when it cannot tell) only until it has confirmed
  // this size: a round trip to the window system on every frame is not needed until the next
  // change.
  template <typename DriverSize>
  PixelRect Readable(const DriverSize& driverSize) {
    if (!MayRead()) return {};
    if (!confirmed_) {
      int w = w_, h = h_;  // without an answer, the events' size stands
      driverSize(w, h);
      if (w != w_ || h != h_) return {};
      confirmed_ = true;
    }
    return {0, 0, w_, h_};
  }

  // At the end of a frame, before it is presented: painted whole or only in part.
  void FramePainted(bool whole) {
    if (whole) {
      wholeW_ = w_;
      wholeH_ = h_;
    }
  }

 private:
  int w_ = -1, h_ = -1;
  int wholeW_ = -1, wholeH_ = -1;  // size of the last frame painted whole since the last change
  bool confirmed_ = false;  // the driver reported that size since the last change (so MayRead)
};

}  // namespace render
