// Lit material: Blinn-Phong colours and an optional texture image.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/gpu_resource.h"
#include "platform/object.h"

namespace platform {

// An RGBA8 image in memory (rows top to bottom). After changing one that may have been drawn,
// call MarkChanged() so it is uploaded again.
struct TBitmap : GpuResource {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  bool IsEmpty() const { return width <= 0 || height <= 0; }
};

class TLightMaterialSource : public TObject {
 public:
  TAlphaColor Diffuse = 0xFFFFFFFF;
  TAlphaColor Ambient = 0xFF202020;
  TAlphaColor Emissive = 0x00000000;
  TAlphaColor Specular = 0xFF606060;
  int Shininess = 30;
  // Shared so that every object using the material draws the same image.
  std::shared_ptr<const TBitmap> Texture;
};

}  // namespace platform
