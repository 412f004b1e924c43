// render::KeptFrameProbe: whether the back buffer a frame starts from still holds the last frame,
// so that painting only what changed is enough. GL does not promise it: a driver may hand back an
// older buffer (rotating two or three) or a fresh one. So every frame leaves a mark in the low
// three bits of its first pixel's blue (a frame count, 1 to 7: invisible) and the next frame
// reads it back: the last frame's count means the last frame's buffer; any other count, an older
// buffer. Trust is earned by many frames in a row and lost for good by one wrong count.
// Where the driver reports the back buffer's age (EGL_EXT_buffer_age, GLX_EXT_buffer_age), the
// renderer takes its word instead and this probe is not used.
#pragma once

#include <cstdint>

namespace render {

class KeptFrameProbe {
 public:
  static constexpr int kEvidence = 30;  // frames found kept before the window is trusted

  // Before painting: the first pixel (RGBA8, as read) of the buffer the frame starts from. True
  // when it is the last frame's buffer and the window has earned trust.
  bool Check(std::uint32_t firstPixel);
  // After painting: the first pixel as painted; returns it with this frame's mark.
  std::uint32_t Mark(std::uint32_t painted);
  // This frame leaves no mark (the window could not be read, or its buffers were replaced): the
  // next cannot check, and is painted whole.
  void Unmarked() { marked_ = false; }
  // Someone else drew into the window: nothing it holds is known, and trust is earned again.
  void Forget() {
    marked_ = false;
    evidence_ = 0;
  }
  bool Distrusted() const { return distrusted_; }
  bool Trusted() const { return evidence_ >= kEvidence && !distrusted_; }

 private:
  static constexpr std::uint32_t kMarkBits = 0x7u << 16;  // blue's low three bits
  std::uint32_t count_ = 0;
  bool marked_ = false;
  int evidence_ = 0;
  bool distrusted_ = false;
};

}  // namespace render
