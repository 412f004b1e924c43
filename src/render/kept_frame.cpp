#include "render/kept_frame.h"

namespace render {

bool KeptFrameProbe::Check(std::uint32_t firstPixel) {
  if (distrusted_ || !marked_) return false;
  if ((firstPixel & kMarkBits) != (count_ << 16)) {
    distrusted_ = true;
    return false;
  }
  if (evidence_ < kEvidence) ++evidence_;
  return Trusted();
}

std::uint32_t KeptFrameProbe::Mark(std::uint32_t painted) {
  // 1 to 7: a cleared buffer (low bits 0) never passes for the last frame's.
  count_ = count_ % 7 + 1;
  marked_ = true;
  return (painted & ~kMarkBits) | (count_ << 16);
}

}  // namespace render
