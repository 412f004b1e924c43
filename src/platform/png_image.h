// Reading PNG images into RGBA8 bitmaps (libpng).
#pragma once

#include <string>

#include "platform/material.h"

namespace platform {

// Any PNG colour type is expanded to 8-bit RGBA. False and *error (one sentence) on failure.
bool LoadPngFile(const std::string& path, TBitmap& out, std::string* error);

}  // namespace platform
