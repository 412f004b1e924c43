// What the window's back buffer holds when a frame starts, found on a window simulated on the
// CPU: buffers of pixels handed out in a given order, a driver that may report their ages and a
// size of its own. The window is read only where it is safe and the frame's read-back never sees
// the mark.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "render/back_buffer.h"
#include "render/frame_history.h"
#include "render/frame_record.h"
#include "render/kept_frame.h"

namespace {

using render::BackBuffer;
using render::PixelRect;

class SimulatedWindow : public render::WindowSurface {
 public:
  // Buffers of the driver's size, all black.
  SimulatedWindow(int w, int h, int buffers = 1) : w_(w), h_(h) {
    buffers_.assign(buffers, std::vector<std::uint32_t>(static_cast<std::size_t>(w) * h, 0));
  }

  int age = -1;     // reported as the back buffer's age (-1: not reported)
  int current = 0;  // the buffer frames draw into
  int reads = 0, fills = 0;
  int readsOutside = 0;  // reads of pixels the driver's buffer does not have

  std::uint32_t& At(int x, int y) {
    return buffers_[current][static_cast<std::size_t>(y) * w_ + x];
  }
  // A frame painted all over in one colour (RGBA8 as read: red in the low byte).
  void Paint(std::uint32_t rgba) {
    for (std::uint32_t& p : buffers_[current]) p = rgba;
  }

  int BufferAge() const override { return age; }
  bool DriverSize(int& w, int& h) const override {
    w = w_;
    h = h_;
    return true;
  }
  void Read(const PixelRect& rect, std::uint8_t* rgba) override {
    ++reads;
    if (!PixelRect{0, 0, w_, h_}.Contains(rect)) {
      ++readsOutside;
      return;
    }
    for (int y = rect.y0; y < rect.y1; ++y)
      for (int x = rect.x0; x < rect.x1; ++x, rgba += 4) {
        const std::uint32_t p = At(x, y);
        for (int c = 0; c < 4; ++c) rgba[c] = static_cast<std::uint8_t>(p >> (8 * c));
      }
  }
  void Fill(const PixelRect& rect, std::uint32_t rgba) override {
    ++fills;
    for (int y = rect.y0; y < rect.y1; ++y)
      for (int x = rect.x0; x < rect.x1; ++x) At(x, y) = rgba | 0xFF000000u;
  }

 private:
  int w_, h_;
  std::vector<std::vector<std::uint32_t>> buffers_;
};

constexpr std::uint32_t kGrey = 0xFF808080u;

// One frame as the renderer runs it: asks what the buffer holds, paints whole when that is not
// known (in part otherwise: here, nothing), and ends. Returns the frame the buffer held.
int RunFrame(BackBuffer& back, SimulatedWindow& window, int w, int h) {
  back.BeginFrame(w, h);
  const int held = back.HeldFrame();
  if (held == 0) window.Paint(kGrey);
  back.EndFrame(held == 0);
  return held;
}

TEST(BackBuffer, AWindowThatKeepsItsFrameIsTrustedAfterEnoughEvidence) {
  SimulatedWindow window(8, 4);
  BackBuffer back(window);
  int firstKept = -1;
  for (int frame = 0; frame < 3 * render::KeptFrameProbe::kEvidence && firstKept < 0; ++frame)
    if (RunFrame(back, window, 8, 4) == 1) firstKept = frame;
  // The first frame cannot read (no whole frame yet), the second marks, the third on check.
  EXPECT_GE(firstKept, render::KeptFrameProbe::kEvidence);
  EXPECT_LT(firstKept, render::KeptFrameProbe::kEvidence + 4);
  EXPECT_EQ(back.Readable(), (PixelRect{0, 0, 8, 4}));
  EXPECT_EQ(back.BufferAge(), -1);
  EXPECT_EQ(window.readsOutside, 0);

  // A frame painted all over: its mark is in the window's first pixel, not in what the frame
  // reads back.
  back.BeginFrame(8, 4);
  EXPECT_EQ(back.HeldFrame(), 1);
  window.Paint(kGrey);
  back.EndFrame(true);
  EXPECT_NE(window.At(0, 0), kGrey);
  EXPECT_EQ(window.At(0, 0) & ~(0x7u << 16), kGrey & ~(0x7u << 16));
  const std::vector<std::uint8_t> pixels = back.ReadPixels(8, 4);
  ASSERT_EQ(pixels.size(), 8u * 4 * 4);
  for (std::size_t i = 0; i < pixels.size(); i += 4)
    EXPECT_EQ(pixels[i + 2], 0x80) << "pixel " << i / 4;
}

TEST(BackBuffer, AWindowThatHandsBackAnotherBufferIsNeverTrusted) {
  SimulatedWindow window(8, 4, 2);
  BackBuffer back(window);
  int kept = 0;
  for (int frame = 0; frame < 3 * render::KeptFrameProbe::kEvidence; ++frame) {
    window.current = frame % 2;
    kept += RunFrame(back, window, 8, 4) != 0;
  }
  EXPECT_EQ(kept, 0);
}

// Where the driver tells the buffer's age, that is the answer: the window is neither read nor
// marked.
TEST(BackBuffer, TheDriversWordOnTheAgeSettlesItWithoutAReadOrAMark) {
  SimulatedWindow window(8, 4);
  BackBuffer back(window);
  for (int age : {0, 1, 3, 1}) {
    window.age = age;
    back.BeginFrame(8, 4);
    EXPECT_EQ(back.HeldFrame(), age);
    EXPECT_EQ(back.BufferAge(), age);
    back.EndFrame(age == 0);
  }
  EXPECT_EQ(window.reads, 0);
  EXPECT_EQ(window.fills, 0);
}

// A frame that is painted whole by choice (as on a GPU) does not ask: it reads nothing and
// leaves no mark, and the next that asks is not told the buffer is kept.
TEST(BackBuffer, AFrameThatDoesNotAskLeavesNoMark) {
  SimulatedWindow window(8, 4);
  BackBuffer back(window);
  for (int frame = 0; frame < 2 * render::KeptFrameProbe::kEvidence; ++frame)
    RunFrame(back, window, 8, 4);
  ASSERT_EQ(RunFrame(back, window, 8, 4), 1);
  const int reads = window.reads, fills = window.fills;
  back.BeginFrame(8, 4);
  window.Paint(kGrey);
  back.EndFrame(true);
  EXPECT_EQ(window.reads, reads);
  EXPECT_EQ(window.fills, fills);
  EXPECT_TRUE(back.Readable().Empty());
  EXPECT_EQ(RunFrame(back, window, 8, 4), 0);
}

// The window's events give a size the driver's buffer does not have yet (or never takes): any
// read of it could land outside the buffer. Nothing is read until the driver agrees, and a frame
// painted in part does not stand for the whole frame the size waits for.
TEST(BackBuffer, NothingIsReadWhileTheWindowsSizeSettles) {
  struct Case {
    const char* name;
    int w, h;  // the events' new size; the driver stays at 8 x 4
  };
  const Case cases[] = {{"wider", 9, 4}, {"taller", 8, 5}, {"both", 9, 5}, {"narrower", 7, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimulatedWindow window(8, 4);
    BackBuffer back(window);
    for (int frame = 0; frame < 5; ++frame) RunFrame(back, window, 8, 4);
    ASSERT_FALSE(back.Readable().Empty());
    for (int frame = 0; frame < 5; ++frame) {
      EXPECT_EQ(RunFrame(back, window, c.w, c.h), 0);
      EXPECT_TRUE(back.Readable().Empty()) << "frame " << frame << " at the new size";
    }
    EXPECT_EQ(window.readsOutside, 0);
  }
}

TEST(BackBuffer, AFramePaintedInPartDoesNotSettleANewSize) {
  SimulatedWindow window(8, 4);
  BackBuffer back(window);
  for (int frame = 0; frame < 5; ++frame) RunFrame(back, window, 8, 4);
  // Back at the driver's size after a frame at another, over a buffer the driver says is two
  // frames old: painted in part, as the frame it holds is on record.
  RunFrame(back, window, 9, 4);
  window.age = 2;
  back.BeginFrame(8, 4);
  ASSERT_EQ(back.HeldFrame(), 2);
  back.EndFrame(false);
  // The driver stops telling ages: still no whole frame at this size, so nothing is read.
  window.age = -1;
  back.BeginFrame(8, 4);
  EXPECT_EQ(back.HeldFrame(), 0);
  EXPECT_TRUE(back.Readable().Empty());
  back.EndFrame(true);
  back.BeginFrame(8, 4);
  back.HeldFrame();
  EXPECT_FALSE(back.Readable().Empty());
}

// A driver that reports its buffers' ages, and a renderer that takes them as the real one does:
// the frame the back buffer holds is looked up in the history by its age and, when on record,
// only the pixels that differ from it are painted; otherwise the frame is painted whole. Frame n
// shows a white column at x = n % 8 on grey, and its record holds that column's quad. A buffer
// the driver calls undefined (age 0) holds a colour no frame paints.
class AgedBuffers {
 public:
  static constexpr int kW = 8, kH = 4;
  static constexpr std::uint32_t kWhite = 0xFFFFFFFFu, kUndefined = 0xFF0000FFu;

  explicit AgedBuffers(int buffers) : window(kW, kH, buffers), lastUsed_(buffers, -1) {}

  SimulatedWindow window;
  bool paintedWhole = false;  // the last frame

  // Frame n drawn into `buffer`, which the driver has just replaced when `replaced`; returns the
  // age the driver reported for it.
  int Run(int n, int buffer, bool replaced) {
    window.current = buffer;
    if (replaced) lastUsed_[buffer] = -1;
    window.age = lastUsed_[buffer] < 0 ? 0 : n - lastUsed_[buffer];
    lastUsed_[buffer] = n;
    if (window.age == 0) window.Paint(kUndefined);

    back_.BeginFrame(kW, kH);
    const render::FrameRecord* held = history_.Back(back_.HeldFrame());
    const int spot = n % kW;
    paintedWhole = held == nullptr;
    if (paintedWhole) {
      PaintColumns(0, kW, spot);
    } else {
      const int heldSpot = static_cast<int>(held->batch.front().x);
      PaintColumns(heldSpot, heldSpot + 1, spot);
      PaintColumns(spot, spot + 1, spot);
    }
    back_.EndFrame(paintedWhole);

    frame_.Begin(render::FrameSize::Of(kW, kH, kW, kH));
    render::Vertex2D quad{};
    quad.x = static_cast<float>(spot);
    frame_.batch.push_back(quad);
    history_.Push(frame_);
    return window.age;
  }

  // Whether the buffer shows frame n exactly: its column white, the rest grey.
  bool Shows(int n) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (window.At(x, y) != (x == n % kW ? kWhite : kGrey)) return false;
    return true;
  }

 private:
  void PaintColumns(int x0, int x1, int spot) {
    for (int y = 0; y < kH; ++y)
      for (int x = x0; x < x1; ++x) window.At(x, y) = x == spot ? kWhite : kGrey;
  }

  BackBuffer back_{window};
  render::FrameHistory history_;
  render::FrameRecord frame_;
  std::vector<int> lastUsed_;
};

// A buffer the driver calls undefined, after buffers it vouched for, or one older than the
// frames on record, is painted whole: a frame painted in part over it would keep pixels no
// frame since has painted. The undefined buffer is not read either: the driver's word stands.
TEST(BackBuffer, ABufferOfUnknownContentsOrOlderThanTheHistoryIsPaintedWhole) {
  struct Case {
    const char* name;
    int buffers;
    int frames;
    int (*bufferOf)(int frame);
    int replacedAt;  // the frame whose buffer the driver has just replaced (-1: none)
  };
  const Case cases[] = {
      // One buffer, kept and reported one frame old, until the driver replaces it.
      {"undefined after valid ages", 1, 10, [](int) { return 0; }, 6},
      // Buffer 1 holds frame 7 when it comes back at frame 14: seven frames old.
      {"seven frames old", 2, 16, [](int frame) { return frame == 7 || frame == 14 ? 1 : 0; }, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AgedBuffers aged(c.buffers);
    for (int n = 0; n < c.frames; ++n) {
      const int age = aged.Run(n, c.bufferOf(n), n == c.replacedAt);
      EXPECT_TRUE(aged.Shows(n)) << "frame " << n << " over a buffer " << age << " frames old";
      EXPECT_EQ(aged.paintedWhole, age == 0 || age > render::FrameHistory::kDepth)
          << "frame " << n << " over a buffer " << age << " frames old";
    }
    EXPECT_EQ(aged.window.reads, 0);
  }
}

}  // namespace
