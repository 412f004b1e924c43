// An RGBA8 image in memory, as read from a PNG file and drawn as a texture.
#pragma once

#include <cstdint>
#include <vector>

#include "core/gpu_resource.h"

namespace core {

// Rows top to bottom. After changing one that may have been drawn, call MarkChanged() so it is
// uploaded again.
struct TBitmap : GpuResource {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  bool IsEmpty() const { return width <= 0 || height <= 0; }
};

}  // namespace core
