// Colours as the shaders take them: 0xAARRGGBB split into floats.
#pragma once

#include "platform/geometry.h"

namespace render {

struct Rgba {
  float r, g, b, a;
};

inline Rgba Unpack(platform::TAlphaColor c) {
  return {static_cast<float>((c >> 16) & 0xFF) / 255.0f,
          static_cast<float>((c >> 8) & 0xFF) / 255.0f, static_cast<float>(c & 0xFF) / 255.0f,
          static_cast<float>((c >> 24) & 0xFF) / 255.0f};
}

}  // namespace render
