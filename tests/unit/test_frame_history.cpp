// The last frames' records, looked up by a back buffer's age: each age finds the frame presented
// that many frames ago, and an age the history cannot answer finds nothing (so the frame is
// painted whole), also once the ring has wrapped round.
#include <gtest/gtest.h>

#include <climits>

#include "render/frame_history.h"

namespace {

using render::FrameHistory;
using render::FrameRecord;

// Frames 1 to `count` pushed in order, each recorded at a width equal to its number, so a record
// names the frame it came from.
void PushFrames(FrameHistory& history, int first, int count) {
  FrameRecord frame;
  for (int n = first; n < first + count; ++n) {
    frame.Begin(render::FrameSize::Of(n, 1, static_cast<float>(n), 1));
    history.Push(frame);
  }
}

// The frame an age finds: its number, or 0 for none.
int FrameAt(const FrameHistory& history, int age) {
  const FrameRecord* record = history.Back(age);
  return record ? record->size.drawableW : 0;
}

TEST(FrameHistory, AnAgeFindsTheFrameThatManyBackOrNothing) {
  struct Case {
    const char* name;
    int frames;  // pushed, 1 to frames
    int age;
    int expected;  // the frame found, 0 for none
  };
  // Seven frames: the ring of four has wrapped, its newest in its last place, so an age beyond
  // four would land on a record of a frame that is still kept.
  const Case cases[] = {
      {"the last frame", 7, 1, 7},
      {"two back", 7, 2, 6},
      {"the oldest kept", 7, 4, 4},
      {"one beyond the history", 7, 5, 0},
      {"a buffer seven frames old", 7, 7, 0},
      {"long ago", 7, 1000, 0},
      {"the largest age", 7, INT_MAX, 0},
      {"unknown contents", 7, 0, 0},
      {"a driver's nonsense", 7, -1, 0},
      {"fewer frames than the history holds", 2, 2, 1},
      {"before the first frame", 2, 3, 0},
      {"nothing yet", 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameHistory history;
    PushFrames(history, 1, c.frames);
    EXPECT_EQ(FrameAt(history, c.age), c.expected);
  }
}

TEST(FrameHistory, FramesFromBeforeForgetAreNotOnRecord) {
  FrameHistory history;
  PushFrames(history, 1, 6);
  history.Forget();
  for (int age = 0; age <= FrameHistory::kDepth + 1; ++age)
    EXPECT_EQ(FrameAt(history, age), 0) << "age " << age;
  PushFrames(history, 7, 1);
  EXPECT_EQ(FrameAt(history, 1), 7);
  EXPECT_EQ(FrameAt(history, 2), 0) << "frame 6 came before Forget";
}

}  // namespace
