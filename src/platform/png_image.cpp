// Reads a PNG file of any colour type and bit depth into an 8-bit RGBA bitmap with libpng.
// libpng reports errors by longjmp: the decoding function keeps only trivially destructible
// locals between setjmp and the calls that may jump, so nothing is skipped when it does.
#include "platform/png_image.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace platform {
namespace {

// Larger images are refused before allocating: a corrupt header can claim any size up to 2^31.
constexpr png_uint_32 kMaxSide = 16384;

struct ErrorState {
  char message[256] = {};
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* state = static_cast<ErrorState*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", message ? message : "unknown error");
  png_longjmp(png, 1);
}

// Warnings (unknown chunks, odd colour profiles) do not stop the image from loading.
void OnPngWarning(png_structp, png_const_charp) {}

// Decodes from an open file positioned after the 8 signature bytes. pixels and rows are sized
// here but constructed by the caller, so a longjmp out of libpng skips no destructor.
bool Decode(std::FILE* file, std::vector<std::uint8_t>& pixels, std::vector<png_bytep>& rows,
            png_uint_32& width, png_uint_32& height, ErrorState& state) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, OnPngError, OnPngWarning);
  if (!png) {
    std::snprintf(state.message, sizeof state.message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    std::snprintf(state.message, sizeof state.message, "out of memory");
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_set_sig_bytes(png, 8);
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_read_info(png, info);

  width = png_get_image_width(png, info);
  height = png_get_image_height(png, info);
  const int colorType = png_get_color_type(png, info);
  const int bitDepth = png_get_bit_depth(png, info);

  // Normalise every layout to R, G, B, A with 8 bits each.
  png_set_expand(png);  // palette -> RGB, grey below 8 bits -> 8, tRNS -> alpha
  if (bitDepth == 16) png_set_scale_16(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
    png_set_gray_to_rgb(png);
  }
  if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS)) {
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);

  const std::size_t rowBytes = png_get_rowbytes(png, info);
  if (rowBytes != static_cast<std::size_t>(width) * 4) {
    png_error(png, "unexpected pixel layout after conversion");
  }
  pixels.resize(rowBytes * height);
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels.data() + y * rowBytes;
  png_read_image(png, rows.data());
  // Reading to the end catches a file cut after the image data, and checksum errors there.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

bool LoadPngFile(const std::string& path, TBitmap& out, std::string* error) {
  auto fail = [&](const std::string& message) {
    if (error) *error = message;
    return false;
  };

  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    return fail("Cannot open image file " + path + ": " + std::strerror(errno) + ".");
  }
  png_byte signature[8] = {};
  if (std::fread(signature, 1, sizeof signature, file) != sizeof signature ||
      png_sig_cmp(signature, 0, sizeof signature) != 0) {
    std::fclose(file);
    return fail("Image file " + path + " is not a PNG image.");
  }

  std::vector<std::uint8_t> pixels;
  std::vector<png_bytep> rows;
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  ErrorState state;
  const bool ok = Decode(file, pixels, rows, width, height, state);
  std::fclose(file);
  if (!ok) {
    return fail("Image file " + path + " is a corrupt or truncated PNG image (" + state.message +
                ").");
  }

  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.rgba = std::move(pixels);
  out.MarkChanged();
  return true;
}

namespace {

// The libpng part of writing, apart so that its error jump skips no destructor.
bool Encode(FILE* file, const TBitmap& image, bool withAlpha, std::vector<png_byte>& row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height),
               8, withAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const int channels = withAlpha ? 4 : 3;
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* src = image.rgba.data() + static_cast<std::size_t>(y) * image.width * 4;
    for (int x = 0; x < image.width; ++x) {
      for (int c = 0; c < channels; ++c) row[static_cast<std::size_t>(x) * channels + c] = src[x * 4 + c];
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool SavePngFile(const std::string& path, const TBitmap& image, bool withAlpha, std::string* error) {
  const auto fail = [error](const std::string& message) {
    if (error) *error = message;
    return false;
  };
  if (image.IsEmpty() || image.rgba.size() < static_cast<std::size_t>(image.width) * image.height * 4)
    return fail("No image to write to " + path + ".");
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return fail("Cannot write image file " + path + ": " + std::strerror(errno) + ".");
  std::vector<png_byte> row(static_cast<std::size_t>(image.width) * 4);
  const bool encoded = Encode(file, image, withAlpha, row);
  const bool closed = std::fclose(file) == 0;
  if (!encoded || !closed) return fail("Writing image file " + path + " failed.");
  return true;
}

}  // namespace platform
