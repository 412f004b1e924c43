#include "render/back_buffer.h"

#include <algorithm>
#include <cstring>

namespace render {

void BackBuffer::BeginFrame(int w, int h) {
  guard_.BeginFrame(w, h);
  asked_ = false;
  bufferAge_ = -1;
  readable_ = {};
}

int BackBuffer::HeldFrame() {
  asked_ = true;
  // Where the driver tells the back buffer's age, its word settles it: nothing is read or marked.
  bufferAge_ = surface_.BufferAge();
  if (bufferAge_ >= 0) return bufferAge_;
  if (probe_.Distrusted()) return 0;
  // (A draw call before the read, to make the driver bring its buffers up to date first, was
  // tried: with the window destroyed by another program it made the driver's next present
  // crash.)
  readable_ = guard_.Readable([&](int& w, int& h) { return surface_.DriverSize(w, h); });
  if (readable_.Empty()) return 0;
  // Checked on every frame that asks, whether or not it can be compared: the mark is the
  // evidence.
  return probe_.Check(ReadPixel(0, 0)) ? 1 : 0;
}

void BackBuffer::EndFrame(bool paintedWhole) {
  guard_.FramePainted(paintedWhole);
  firstPixelMarked_ = false;
  if (!asked_ || bufferAge_ >= 0 || probe_.Distrusted() || readable_.Empty()) {
    probe_.Unmarked();
    return;
  }
  firstPixelPainted_ = ReadPixel(0, 0);
  firstPixelMarked_ = true;
  surface_.Fill({0, 0, 1, 1}, probe_.Mark(firstPixelPainted_));
}

std::uint32_t BackBuffer::ReadPixel(int x, int y) {
  std::uint32_t value = 0;
  const PixelRect pixel{x, y, x + 1, y + 1};
  if (readable_.Contains(pixel)) surface_.Read(pixel, reinterpret_cast<std::uint8_t*>(&value));
  return value;
}

std::vector<std::uint8_t> BackBuffer::ReadPixels(int w, int h) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(std::max(0, w)) * std::max(0, h) * 4);
  if (pixels.empty()) return pixels;
  surface_.Read({0, 0, w, h}, pixels.data());
  if (firstPixelMarked_) std::memcpy(pixels.data(), &firstPixelPainted_, 4);
  // GL's rows run bottom to top.
  const std::size_t row = static_cast<std::size_t>(w) * 4;
  std::vector<std::uint8_t> swap(row);
  for (int y = 0; y < h / 2; ++y) {
    std::uint8_t* a = pixels.data() + row * y;
    std::uint8_t* b = pixels.data() + row * (h - 1 - y);
    std::copy(a, a + row, swap.data());
    std::copy(b, b + row, a);
    std::copy(swap.data(), swap.data() + row, b);
  }
  return pixels;
}

}  // namespace render
