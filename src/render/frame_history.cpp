#include "render/frame_history.h"

#include <algorithm>

namespace render {

FrameHistory::FrameHistory() {
  for (FrameRecord& record : records_) record.Reserve();
}

const FrameRecord* FrameHistory::Back(int age) const {
  if (age < 1 || age > kept_) return nullptr;
  return &records_[(newest_ - (age - 1) + kDepth) % kDepth];
}

void FrameHistory::Push(const FrameRecord& frame) {
  newest_ = (newest_ + 1) % kDepth;
  records_[newest_] = frame;
  kept_ = std::min(kept_ + 1, kDepth);
}

}  // namespace render
