// Reading PNG images into RGBA8 bitmaps and writing them back (libpng).
#pragma once

#include <string>

#include "platform/material.h"

namespace platform {

// Any PNG colour type is expanded to 8-bit RGBA. Images over 8192 pixels a side or 16 M pixels
// in all are refused before any pixel memory is taken. False and *error (one sentence) on
// failure, including when memory runs out; the bitmap is then left as it was.
bool LoadPngFile(const std::string& path, core::TBitmap& out, std::string* error);

// Writes an RGBA8 bitmap as a PNG file; withAlpha false drops the alpha channel (opaque
// pictures come out smaller). False and *error (one sentence) on failure.
bool SavePngFile(const std::string& path, const core::TBitmap& image, bool withAlpha,
                 std::string* error);

}  // namespace platform
