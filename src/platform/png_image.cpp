// Reads a PNG file of any colour type and bit depth into an 8-bit RGBA bitmap with libpng.
// Memory stays bounded whatever the file claims: sizes are checked before the pixel buffer is
// made, chunks the decoder does not use are skipped unread, and a failed allocation becomes an
// error sentence rather than an exception or an abort.
// libpng reports errors by longjmp: the decoding function keeps only trivially destructible
// locals between setjmp and the calls that may jump, so nothing is skipped when it does.
#include "platform/png_image.h"

#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

namespace platform {
namespace {

// A GL 3.3 driver need only take 1024 texels per side; 8192 is what practically every one takes,
// and far beyond what a table a few hundred pixels wide can show.
constexpr png_uint_32 kMaxSide = 8192;
// 16 M pixels is 64 MiB of RGBA (85 MiB with the mip chain): 4096 x 4096 or 8192 x 2048.
constexpr std::uint64_t kMaxPixels = 4096ull * 4096ull;
// No chunk the decoder reads is near this (a palette is 768 bytes); libpng only applies it to
// some chunks, hence the skipping of unused ones below as well.
constexpr png_alloc_size_t kMaxChunkBytes = 1 << 20;
constexpr png_uint_32 kMaxCachedChunks = 16;
// Deflate packs at most 258 bytes into 2 bits, so compressed data is never under 1/1032 of the
// rows it holds: a file shorter than that for its header's size is truncated, whatever follows.
constexpr std::uint64_t kMaxDeflateRatio = 1032;
// Signature, IHDR and IEND around the image data.
constexpr std::uint64_t kPngFramingBytes = 8 + 25 + 12;

struct ErrorState {
  char message[256] = {};
  bool outOfMemory = false;
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* state = static_cast<ErrorState*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", message ? message : "unknown error");
  png_longjmp(png, 1);
}

// Warnings (unknown chunks, odd colour profiles) do not stop the image from loading.
void OnPngWarning(png_structp, png_const_charp) {}

// libpng allocates through the program's operator new, so its memory is accounted like the rest
// of the program's; a refusal comes back as null, which libpng turns into an error.
png_voidp PngAllocate(png_structp png, png_alloc_size_t size) {
  void* memory = ::operator new(size, std::nothrow);
  if (!memory) static_cast<ErrorState*>(png_get_mem_ptr(png))->outOfMemory = true;
  return memory;
}

void PngFree(png_structp, png_voidp memory) { ::operator delete(memory); }

// The only place where the pixel buffer is made; no exception may cross libpng's frames.
bool AllocatePixels(std::vector<std::uint8_t>& pixels, std::vector<png_bytep>& rows,
                    std::size_t rowBytes, png_uint_32 height) noexcept {
  try {
    pixels.resize(rowBytes * height);
    rows.resize(height);
  } catch (const std::bad_alloc&) {
    pixels = {};
    rows = {};
    return false;
  }
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels.data() + y * rowBytes;
  return true;
}

// Decodes from an open file positioned after the 8 signature bytes. pixels and rows are sized
// here but constructed by the caller, so a longjmp out of libpng skips no destructor.
bool Decode(std::FILE* file, std::uint64_t fileBytes, std::vector<std::uint8_t>& pixels,
            std::vector<png_bytep>& rows, png_uint_32& width, png_uint_32& height,
            ErrorState& state) {
  png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &state, OnPngError,
                                             OnPngWarning, &state, PngAllocate, PngFree);
  if (!png) {
    state.outOfMemory = true;
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    state.outOfMemory = true;
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_set_sig_bytes(png, 8);
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_set_chunk_malloc_max(png, kMaxChunkBytes);
  png_set_chunk_cache_max(png, kMaxCachedChunks);
  // Text, profiles and the like are skipped without being stored: their length fields can claim
  // up to 2 GB. Only tRNS among the ancillary chunks changes the pixels.
  static const png_byte kTransparency[] = "tRNS";
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, kTransparency, 1);
  png_read_info(png, info);

  width = png_get_image_width(png, info);
  height = png_get_image_height(png, info);
  const int colorType = png_get_color_type(png, info);
  const int bitDepth = png_get_bit_depth(png, info);
  // Rows as stored, one filter byte each; interlacing only adds to this.
  const std::uint64_t storedBytes = (std::uint64_t{png_get_rowbytes(png, info)} + 1) * height;
  if (fileBytes < kPngFramingBytes + storedBytes / kMaxDeflateRatio) {
    png_error(png, "file too short for the size its header gives");
  }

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
  if (!AllocatePixels(pixels, rows, rowBytes, height)) {
    state.outOfMemory = true;
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_read_image(png, rows.data());
  // Reading to the end catches a file cut after the image data, and checksum errors there.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// The size a well-formed file gives in its first chunk, read ahead of libpng so that an
// oversized image gets its own sentence. False when the file does not start with an intact
// header (libpng then says what is wrong). Leaves the file just after the signature.
bool PeekHeaderSize(std::FILE* file, png_uint_32& width, png_uint_32& height) {
  png_byte chunk[25] = {};  // length, type, 13 bytes of data, checksum
  const bool read = std::fread(chunk, 1, sizeof chunk, file) == sizeof chunk;
  std::fseek(file, 8, SEEK_SET);
  if (!read || std::memcmp(chunk + 4, "IHDR", 4) != 0) return false;
  // The checksum covers the type and the data.
  if (crc32(crc32(0, nullptr, 0), chunk + 4, 17) != png_get_uint_32(chunk + 21)) return false;
  width = png_get_uint_32(chunk + 8);
  height = png_get_uint_32(chunk + 12);
  return true;
}

}  // namespace

bool LoadPngFile(const std::string& path, core::TBitmap& out, std::string* error) {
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
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  if (PeekHeaderSize(file, width, height) &&
      (width > kMaxSide || height > kMaxSide || std::uint64_t{width} * height > kMaxPixels)) {
    std::fclose(file);
    return fail("Image file " + path + " is " + std::to_string(width) + " x " +
                std::to_string(height) + " pixels, too large for a texture (at most " +
                std::to_string(kMaxSide) + " per side and " + std::to_string(kMaxPixels) +
                " pixels in all).");
  }
  // Unknown (not a seekable file) counts as long enough.
  std::uint64_t fileBytes = std::numeric_limits<std::uint64_t>::max();
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long end = std::ftell(file);
    if (end >= 0) fileBytes = static_cast<std::uint64_t>(end);
  }
  std::fseek(file, 8, SEEK_SET);

  std::vector<std::uint8_t> pixels;
  std::vector<png_bytep> rows;
  ErrorState state;
  const bool ok = Decode(file, fileBytes, pixels, rows, width, height, state);
  std::fclose(file);
  if (!ok && state.outOfMemory) {
    return fail("There is not enough memory to load image file " + path + ".");
  }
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
bool Encode(FILE* file, const core::TBitmap& image, bool withAlpha, std::vector<png_byte>& row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 8,
               withAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const int channels = withAlpha ? 4 : 3;
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* src = image.rgba.data() + static_cast<std::size_t>(y) * image.width * 4;
    for (int x = 0; x < image.width; ++x) {
      for (int c = 0; c < channels; ++c)
        row[static_cast<std::size_t>(x) * channels + c] = src[x * 4 + c];
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool SavePngFile(const std::string& path, const core::TBitmap& image, bool withAlpha,
                 std::string* error) {
  const auto fail = [error](const std::string& message) {
    if (error) *error = message;
    return false;
  };
  if (image.IsEmpty() ||
      image.rgba.size() < static_cast<std::size_t>(image.width) * image.height * 4)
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
