/*
 * Keeps the recent frame records in a ring, trading storage with the caller.
 */
#include "render/frame_history.h"

#include <algorithm>
#include <utility>

namespace render {

FrameHistory::FrameHistory() {
  for (FrameRecord& record : records_) record.Reserve();
}

const FrameRecord* FrameHistory::Back(int age) const {
  if (age < 1 || age > kept_) return nullptr;
  // Adding kDepth keeps the index from going negative: newest_ 0 and age 2 give slot 3.
  return &records_[(newest_ - (age - 1) + kDepth) % kDepth];
}

void FrameHistory::Push(FrameRecord& frame) {
  newest_ = (newest_ + 1) % kDepth;
  std::swap(records_[newest_], frame);
  kept_ = std::min(kept_ + 1, kDepth);
}

}  // namespace render
