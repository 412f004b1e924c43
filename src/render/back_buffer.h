// render::BackBuffer: what the window's back buffer holds when a frame starts, as far as it can
// be known, so that a frame may be painted only where it differs from that. Where the driver
// reports the buffer's age its word settles it. Otherwise every frame leaves a mark in its first
// pixel and the next reads it back (kept_frame.h), reading the window only where the read guard
// allows (read_guard.h): never while its size settles after a change. The frame's own read-back
// sees the pixel as painted, without the mark. Works through a WindowSurface (the GL one is
// driver_surface.h), so the protocol is tested on a simulated window.
#pragma once

#include <cstdint>
#include <vector>

#include "render/damage.h"
#include "render/kept_frame.h"
#include "render/read_guard.h"
#include "render/window_surface.h"

namespace render {

class BackBuffer {
 public:
  explicit BackBuffer(WindowSurface& surface) : surface_(surface) {}

  // A frame of w x h pixels starts (the size the window system's events give).
  void BeginFrame(int w, int h);
  // Before painting a frame that may be painted in part: how many frames ago the frame in the
  // back buffer was presented (1: the last one), 0 when that is not known. Reads the mark where
  // the driver does not tell. A frame that does not ask leaves no mark.
  int HeldFrame();
  // After painting, before presenting: painted whole or only in part. A frame that asked and had
  // no word from the driver leaves its mark.
  void EndFrame(bool paintedWhole);

  // Someone else drew into the window: nothing it holds is known, and trust is earned again.
  void Forget() { probe_.Forget(); }
  // The window was resized, exposed, mapped or changed to or from fullscreen: its buffers may
  // have been replaced, and nothing is read until a frame at a size the driver confirms. The
  // trust the window's way of keeping frames earned stays.
  void WindowChanged() {
    probe_.Unmarked();
    guard_.WindowChanged();
  }

  // The last frame's w x h pixels as painted (without the mark), RGBA, rows top to bottom.
  std::vector<std::uint8_t> ReadPixels(int w, int h);
  // The back buffer's age as the driver reported it for this frame; -1 when it did not tell or
  // was not asked.
  int BufferAge() const { return bufferAge_; }
  // The pixels this frame was allowed to read (none while the window's size settles).
  PixelRect Readable() const { return readable_; }

 private:
  std::uint32_t ReadPixel(int x, int y);

  WindowSurface& surface_;
  KeptFrameProbe probe_;
  ReadGuard guard_;
  bool asked_ = false;  // this frame asked what the buffer holds
  int bufferAge_ = -1;
  PixelRect readable_;
  std::uint32_t firstPixelPainted_ = 0;  // before the mark
  bool firstPixelMarked_ = false;
};

}  // namespace render
