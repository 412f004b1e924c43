// Colours as the shaders take them: 0xAARRGGBB split into floats, straight or premultiplied.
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

// Premultiplied by its alpha times `opacity`, as everything is blended.
inline Rgba Premultiplied(platform::TAlphaColor c, float opacity = 1) {
  const Rgba v = Unpack(c);
  const float a = v.a * opacity;
  return {v.r * a, v.g * a, v.b * a, a};
}

}  // namespace render
