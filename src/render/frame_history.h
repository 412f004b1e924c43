// render::FrameHistory: the last few frames' records, newest first, so that a frame drawn into a
// back buffer presented some frames ago can be compared with the frame that buffer still holds.
// A window that rotates two to four buffers hands back one that missed the frames in between.
#pragma once

#include <array>

#include "render/frame_record.h"

namespace render {

class FrameHistory {
 public:
  // Frames kept: a back buffer up to this many frames old can be painted in part. Four covers
  // the longest buffer chains window systems rotate.
  static constexpr int kDepth = 4;

  FrameHistory();
  // The frame presented `age` frames ago (1: the last one), or null when it is not on record:
  // age 0 (a buffer of unknown contents), older than kept, or from before Forget.
  const FrameRecord* Back(int age) const;
  // The frame just painted becomes the newest; `frame` is left with the oldest's storage for the
  // next frame to record into, so steady frames neither copy a record nor allocate.
  void Push(FrameRecord& frame);
  // The window's buffers no longer hold what was recorded: nothing is on record.
  void Forget() { kept_ = 0; }

 private:
  std::array<FrameRecord, kDepth> records_;
  int newest_ = 0;  // index of the last frame
  int kept_ = 0;    // frames on record, counting back from the newest
};

}  // namespace render
