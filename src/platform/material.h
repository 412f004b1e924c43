// Lit material: Blinn-Phong colours and an optional texture image.
#pragma once

#include <memory>

#include "core/bitmap.h"
#include "platform/geometry.h"
#include "platform/object.h"

namespace platform {

class TLightMaterialSource : public TObject {
 public:
  TAlphaColor Diffuse = 0xFFFFFFFF;
  TAlphaColor Ambient = 0xFF202020;
  TAlphaColor Emissive = 0x00000000;
  TAlphaColor Specular = 0xFF606060;
  int Shininess = 30;
  // Shared so that every object using the material draws the same image.
  std::shared_ptr<const core::TBitmap> Texture;
};

}  // namespace platform
