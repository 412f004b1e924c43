// Reading PNG images into RGBA8 bitmaps and writing them back (libpng).
#pragma once

#include <string>

#include "platform/material.h"

namespace platform {

// Any PNG colour type is expanded to 8-bit RGBA. False and *error (one sentence) on failure.
bool LoadPngFile(const std::string& path, TBitmap& out, std::string* error);

// Writes an RGBA8 bitmap as a PNG file; withAlpha false drops the alpha channel (opaque
// pictures come out smaller). False and *error (one sentence) on failure.
bool SavePngFile(const std::string& path, const TBitmap& image, bool withAlpha, std::string* error);

}  // namespace platform
