// PNG loading: every colour type and bit depth ends up as RGBA8; broken, oversized or hostile
// files and a lack of memory fail with one sentence and leave the caller's bitmap alone; the
// committed table texture loads.
#include "platform/png_image.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <ostream>
#include <string>
#include <vector>

// --- A program allocator that can run short --------------------------------------------------

// The test program's operator new refuses, while a test arms it, any single request over a cap,
// as a machine short of memory would; libpng's memory comes through it as well.
namespace allocation_cap {

std::atomic<bool> armed{false};
std::atomic<std::size_t> cap{0};
std::atomic<std::size_t> largest{0};

void* Allocate(std::size_t size) noexcept {
  if (armed.load(std::memory_order_relaxed)) {
    std::size_t seen = largest.load(std::memory_order_relaxed);
    while (size > seen && !largest.compare_exchange_weak(seen, size)) {
    }
    if (size > cap.load(std::memory_order_relaxed)) return nullptr;
  }
  return std::malloc(size ? size : 1);
}

}  // namespace allocation_cap

// GCC sees malloc behind operator new and free behind operator delete once inlined and takes the
// pair for a mismatch; here they are the same allocator by construction.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
  if (void* p = allocation_cap::Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = allocation_cap::Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocation_cap::Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocation_cap::Allocate(size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

namespace fs = std::filesystem;
using core::TBitmap;
using platform::LoadPngFile;
using platform::SavePngFile;
using Bytes = std::vector<std::uint8_t>;

// What to write: raw libpng rows (packed as the colour type and depth require).
struct TestImage {
  int width = 0;
  int height = 0;
  int colorType = PNG_COLOR_TYPE_RGBA;
  int bitDepth = 8;
  Bytes data;                      // all rows, back to back
  std::vector<png_color> palette;  // PNG_COLOR_TYPE_PALETTE only
  Bytes paletteAlpha;              // tRNS entries for a palette
  int transparentGray = -1;        // tRNS grey value for PNG_COLOR_TYPE_GRAY
  bool interlaced = false;
};

TestImage Image(int width, int height, int colorType, int bitDepth, Bytes data) {
  TestImage image;
  image.width = width;
  image.height = height;
  image.colorType = colorType;
  image.bitDepth = bitDepth;
  image.data = std::move(data);
  return image;
}

TestImage WithPalette(TestImage image, std::vector<png_color> palette, Bytes alpha = {}) {
  image.palette = std::move(palette);
  image.paletteAlpha = std::move(alpha);
  return image;
}

void WritePng(const fs::path& path, const TestImage& image) {
  FILE* file = std::fopen(path.string().c_str(), "wb");
  ASSERT_NE(file, nullptr);
  const std::size_t rowBytes = image.data.size() / image.height;
  std::vector<png_bytep> rows;
  for (int y = 0; y < image.height; ++y) {
    rows.push_back(const_cast<png_bytep>(image.data.data()) + y * rowBytes);
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    FAIL() << "libpng refused the test image";
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, image.width, image.height, image.bitDepth, image.colorType,
               image.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!image.palette.empty()) {
    png_set_PLTE(png, info, image.palette.data(), static_cast<int>(image.palette.size()));
  }
  if (!image.paletteAlpha.empty()) {
    png_set_tRNS(png, info, image.paletteAlpha.data(), static_cast<int>(image.paletteAlpha.size()),
                 nullptr);
  }
  if (image.transparentGray >= 0) {
    png_color_16 gray{};
    gray.gray = static_cast<png_uint_16>(image.transparentGray);
    png_set_tRNS(png, info, nullptr, 0, &gray);
  }
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

Bytes ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void PutBigEndian(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

class PngImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("rinkado_png_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// --- Colour types and bit depths ---------------------------------------------------------------

struct ConversionCase {
  const char* name;
  TestImage image;
  Bytes expected;  // RGBA8, rows top to bottom
};
void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

std::vector<ConversionCase> ConversionCases() {
  std::vector<ConversionCase> cases;
  cases.push_back({"Rgba8",
                   Image(2, 1, PNG_COLOR_TYPE_RGBA, 8, {10, 20, 30, 40, 250, 251, 252, 0}),
                   {10, 20, 30, 40, 250, 251, 252, 0}});
  cases.push_back({"Rgb8GetsOpaqueAlpha",
                   Image(2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 200, 100, 50}),
                   {1, 2, 3, 255, 200, 100, 50, 255}});
  cases.push_back({"Gray8",
                   Image(3, 1, PNG_COLOR_TYPE_GRAY, 8, {0, 128, 255}),
                   {0, 0, 0, 255, 128, 128, 128, 255, 255, 255, 255, 255}});
  cases.push_back({"GrayAlpha8",
                   Image(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {90, 7, 200, 255}),
                   {90, 90, 90, 7, 200, 200, 200, 255}});
  // 1-bit grey packs 8 pixels per byte, most significant bit first: 1,0,1.
  cases.push_back({"Gray1",
                   Image(3, 1, PNG_COLOR_TYPE_GRAY, 1, {0b10100000}),
                   {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255}});
  // 2-bit grey levels 0..3 spread to 0, 85, 170, 255.
  cases.push_back({"Gray2",
                   Image(4, 1, PNG_COLOR_TYPE_GRAY, 2, {0b00011011}),
                   {0, 0, 0, 255, 85, 85, 85, 255, 170, 170, 170, 255, 255, 255, 255, 255}});
  {
    TestImage image = Image(2, 1, PNG_COLOR_TYPE_GRAY, 8, {40, 41});
    image.transparentGray = 40;
    cases.push_back({"GrayWithTransparentValue", image, {40, 40, 40, 0, 41, 41, 41, 255}});
  }
  // 4-bit palette indices 2, 0, 1; entry 0 is transparent, the others opaque (short tRNS).
  cases.push_back({"Palette4WithTransparency",
                   WithPalette(Image(3, 1, PNG_COLOR_TYPE_PALETTE, 4, {0x20, 0x10}),
                               {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {0}),
                   {0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255}});
  cases.push_back(
      {"Palette8Opaque",
       WithPalette(Image(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {1, 0}), {{9, 8, 7}, {6, 5, 4}}),
       {6, 5, 4, 255, 9, 8, 7, 255}});
  // 16-bit samples, big-endian, rounded to the nearest 8-bit level (v / 257): 0xFFFF -> 255,
  // 0x8080 -> 128, 0x0000 -> 0; 0x00FF -> 1, where dropping the low byte would give 0.
  cases.push_back({"Rgb16",
                   Image(1, 1, PNG_COLOR_TYPE_RGB, 16, {0xFF, 0xFF, 0x80, 0x80, 0x00, 0x00}),
                   {255, 128, 0, 255}});
  cases.push_back({"GrayAlpha16",
                   Image(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, {0x00, 0xFF, 0xFF, 0xFF}),
                   {1, 1, 1, 255}});
  // Two rows: checks row order (top first) as well as the values.
  cases.push_back({"Rgba8TwoRows",
                   Image(1, 2, PNG_COLOR_TYPE_RGBA, 8, {1, 1, 1, 1, 2, 2, 2, 2}),
                   {1, 1, 1, 1, 2, 2, 2, 2}});
  // Interlaced: 5 x 3 pixels spread over several passes must come back in place.
  {
    TestImage image = Image(5, 3, PNG_COLOR_TYPE_RGB, 8, {});
    Bytes expected;
    for (int i = 0; i < 15; ++i) {
      image.data.insert(image.data.end(),
                        {std::uint8_t(i), std::uint8_t(100 + i), std::uint8_t(200 + i)});
      expected.insert(expected.end(),
                      {std::uint8_t(i), std::uint8_t(100 + i), std::uint8_t(200 + i), 255});
    }
    image.interlaced = true;
    cases.push_back({"Rgb8Interlaced", image, expected});
  }
  return cases;
}

class PngConversionTest : public PngImageTest,
                          public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(PngConversionTest, ExpandsToRgba8) {
  const ConversionCase& c = GetParam();
  const fs::path path = dir_ / "image.png";
  WritePng(path, c.image);

  TBitmap bitmap;
  const auto stamp = bitmap.Stamp();
  std::string error;
  ASSERT_TRUE(LoadPngFile(path.string(), bitmap, &error)) << error;
  EXPECT_EQ(bitmap.width, c.image.width);
  EXPECT_EQ(bitmap.height, c.image.height);
  EXPECT_EQ(bitmap.rgba, c.expected);
  EXPECT_NE(bitmap.Stamp(), stamp) << "a loaded image must be marked for upload";
}

INSTANTIATE_TEST_SUITE_P(ColourTypes, PngConversionTest, ::testing::ValuesIn(ConversionCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PngImageTest, ReloadingChangesTheStamp) {
  const fs::path path = dir_ / "image.png";
  WritePng(path, Image(1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}));
  TBitmap bitmap;
  ASSERT_TRUE(LoadPngFile(path.string(), bitmap, nullptr));
  const auto first = bitmap.Stamp();
  WritePng(path, Image(2, 1, PNG_COLOR_TYPE_RGB, 8, {4, 5, 6, 7, 8, 9}));
  ASSERT_TRUE(LoadPngFile(path.string(), bitmap, nullptr));
  EXPECT_NE(bitmap.Stamp(), first);
  EXPECT_EQ(bitmap.width, 2);
  EXPECT_EQ(bitmap.rgba, (Bytes{4, 5, 6, 255, 7, 8, 9, 255}));
}

// --- Files that cannot be read ----------------------------------------------------------------

// A valid 48 x 48 image with noisy pixels, so its compressed data spans many bytes to cut into.
Bytes ValidPngBytes(const fs::path& path) {
  TestImage image = Image(48, 48, PNG_COLOR_TYPE_RGB, 8, {});
  std::uint32_t state = 12345;
  for (int i = 0; i < 48 * 48 * 3; ++i) {
    state = state * 1664525u + 1013904223u;
    image.data.push_back(static_cast<std::uint8_t>(state >> 24));
  }
  WritePng(path, image);
  return ReadBytes(path);
}

struct BrokenCase {
  const char* name;
  const char* expectedWords;  // part of the one-sentence message
  // Turns a valid PNG's bytes into the broken file.
  Bytes (*make)(const Bytes& valid);
};
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

const BrokenCase kBrokenCases[] = {
    {"EmptyFile", "not a PNG", [](const Bytes&) { return Bytes{}; }},
    {"TextFile", "not a PNG",
     [](const Bytes&) {
       const std::string text = "this is not an image at all\n";
       return Bytes(text.begin(), text.end());
     }},
    {"SignatureOnly", "corrupt or truncated",
     [](const Bytes& v) { return Bytes(v.begin(), v.begin() + 8); }},
    {"CutInsideHeader", "corrupt or truncated",
     [](const Bytes& v) { return Bytes(v.begin(), v.begin() + 20); }},
    {"CutInsideImageData", "corrupt or truncated",
     [](const Bytes& v) { return Bytes(v.begin(), v.begin() + v.size() / 2); }},
    {"MissingEndChunk", "corrupt or truncated",
     [](const Bytes& v) { return Bytes(v.begin(), v.end() - 12); }},
    {"HeaderChecksumWrong", "corrupt or truncated",
     [](const Bytes& v) {
       Bytes b = v;
       b[16] ^= 0x01;  // first byte of the width, CRC left as it was
       return b;
     }},
    {"ImageDataScrambled", "corrupt or truncated",
     [](const Bytes& v) {
       Bytes b = v;
       // Past the 33-byte signature + header, inside the IDAT payload; the chunk CRC now fails.
       for (std::size_t i = 60; i < 90 && i < b.size(); ++i) b[i] ^= 0x5A;
       return b;
     }},
};

class PngBrokenFileTest : public PngImageTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(PngBrokenFileTest, FailsWithOneSentenceAndKeepsTheBitmap) {
  const BrokenCase& c = GetParam();
  const Bytes valid = ValidPngBytes(dir_ / "valid.png");
  const fs::path path = dir_ / "broken.png";
  WriteBytes(path, c.make(valid));

  TBitmap bitmap;
  bitmap.width = 3;
  bitmap.height = 1;
  bitmap.rgba = Bytes(12, 7);
  const auto stamp = bitmap.Stamp();
  std::string error;
  EXPECT_FALSE(LoadPngFile(path.string(), bitmap, &error));
  EXPECT_NE(error.find(c.expectedWords), std::string::npos) << error;
  EXPECT_NE(error.find(path.string()), std::string::npos) << "names the file: " << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  ASSERT_FALSE(error.empty());
  EXPECT_EQ(error.back(), '.') << error;
  EXPECT_EQ(bitmap.width, 3);
  EXPECT_EQ(bitmap.height, 1);
  EXPECT_EQ(bitmap.rgba, Bytes(12, 7));
  EXPECT_EQ(bitmap.Stamp(), stamp);

  // Callers that do not want the message may pass no string.
  EXPECT_FALSE(LoadPngFile(path.string(), bitmap, nullptr));
}

INSTANTIATE_TEST_SUITE_P(Files, PngBrokenFileTest, ::testing::ValuesIn(kBrokenCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Memory bounds ----------------------------------------------------------------------------

// Arms the program allocator's cap for its lifetime.
class AllocationCap {
 public:
  explicit AllocationCap(std::size_t bytes) {
    allocation_cap::cap = bytes;
    allocation_cap::largest = 0;
    allocation_cap::armed = true;
  }
  ~AllocationCap() { allocation_cap::armed = false; }
  AllocationCap(const AllocationCap&) = delete;
  AllocationCap& operator=(const AllocationCap&) = delete;
  std::size_t Largest() const { return allocation_cap::largest; }
};

// The valid file with its header (checksum fixed up) claiming another size; the image data
// stays that of 48 x 48 RGB pixels.
Bytes WithClaimedSize(const Bytes& valid, std::uint32_t width, std::uint32_t height) {
  Bytes b = valid;
  PutBigEndian(b, 16, width);
  PutBigEndian(b, 20, height);
  PutBigEndian(b, 29, Crc32(b.data() + 12, 17));  // over chunk type + 13 data bytes
  return b;
}

struct HostileCase {
  const char* name;
  const char* expectedWords;
  Bytes (*make)(const Bytes& valid);
};
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

// Each file is at most a few kilobytes but claims hundreds of megabytes or more.
const HostileCase kHostileCases[] = {
    {"SidesOverTheLimit", "16384 x 16384 pixels, too large for a texture",
     [](const Bytes& v) { return WithClaimedSize(v, 16384, 16384); }},
    {"SizeNoDecoderTakes", "100000 x 100000 pixels, too large for a texture",
     [](const Bytes& v) { return WithClaimedSize(v, 100000, 100000); }},
    {"OneColumnOverTheSideLimit", "8193 x 1 pixels, too large for a texture",
     [](const Bytes& v) { return WithClaimedSize(v, 8193, 1); }},
    {"OneRowOverThePixelBudget", "8192 x 2049 pixels, too large for a texture",
     [](const Bytes& v) { return WithClaimedSize(v, 8192, 2049); }},
    // Within the limits (64 MiB of pixels), but 7 kB cannot hold 48 MiB of rows however well
    // they compress: refused before the pixel buffer is made.
    {"TooShortForTheSizeItClaims", "corrupt or truncated",
     [](const Bytes& v) { return WithClaimedSize(v, 4096, 4096); }},
    // Signature, header, then a text chunk whose length claims 2 GB, and the end of the file.
    {"TextChunkClaimingTwoGigabytes", "corrupt or truncated",
     [](const Bytes& v) {
       Bytes b(v.begin(), v.begin() + 33);
       b.insert(b.end(), {0x7F, 0xFF, 0xFF, 0xFF, 't', 'E', 'X', 't'});
       return b;
     }},
};

class PngHostileFileTest : public PngImageTest,
                           public ::testing::WithParamInterface<HostileCase> {};

TEST_P(PngHostileFileTest, RefusedWithoutTakingTheMemoryItClaims) {
  const HostileCase& c = GetParam();
  const fs::path path = dir_ / "hostile.png";
  WriteBytes(path, c.make(ValidPngBytes(dir_ / "valid.png")));

  TBitmap bitmap;
  std::string error;
  bool loaded = true;
  std::size_t largest = 0;
  {
    // libpng's state, a few rows and the messages fit in 1 MiB many times over.
    AllocationCap cap(1 << 20);
    EXPECT_NO_THROW(loaded = LoadPngFile(path.string(), bitmap, &error));
    largest = cap.Largest();
  }
  EXPECT_FALSE(loaded);
  EXPECT_NE(error.find(c.expectedWords), std::string::npos)
      << error << " (largest request " << largest << " bytes)";
  EXPECT_NE(error.find(path.string()), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  EXPECT_TRUE(bitmap.IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Files, PngHostileFileTest, ::testing::ValuesIn(kHostileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The largest images accepted: a full side, and the whole pixel budget (1-bit grey keeps the
// file and the test's own rows small).
TEST_F(PngImageTest, ImagesAtTheLimitsLoad) {
  struct Case {
    int width;
    int height;
  };
  for (const Case& c : {Case{8192, 1}, Case{8192, 2048}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const fs::path path = dir_ / "large.png";
    WritePng(path, Image(c.width, c.height, PNG_COLOR_TYPE_GRAY, 1,
                         Bytes(static_cast<std::size_t>(c.width / 8) * c.height, 0xFF)));
    TBitmap bitmap;
    std::string error;
    ASSERT_TRUE(LoadPngFile(path.string(), bitmap, &error)) << error;
    EXPECT_EQ(bitmap.width, c.width);
    EXPECT_EQ(bitmap.height, c.height);
    ASSERT_EQ(bitmap.rgba.size(), static_cast<std::size_t>(c.width) * c.height * 4);
    const std::size_t last = bitmap.rgba.size() - 4;  // white and opaque to the last pixel
    EXPECT_EQ(Bytes(bitmap.rgba.begin() + last, bitmap.rgba.end()), (Bytes{255, 255, 255, 255}));
  }
}

// Memory running out, for the pixels or for libpng's own state, is a sentence, not an exception
// that ends the program.
TEST_F(PngImageTest, RunningOutOfMemoryIsOneSentence) {
  const fs::path path = dir_ / "image.png";
  // 256 x 256 RGBA is 256 KiB of pixels.
  WritePng(path, Image(256, 256, PNG_COLOR_TYPE_GRAY, 8, Bytes(256 * 256, 90)));
  struct Case {
    const char* what;
    std::size_t cap;
  };
  const Case cases[] = {
      {"pixel buffer", 64 * 1024},
      // Below the size of libpng's own structures, above any of the messages.
      {"libpng state", 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TBitmap bitmap;
    bitmap.width = 3;
    bitmap.height = 1;
    bitmap.rgba = Bytes(12, 7);
    const auto stamp = bitmap.Stamp();
    std::string error;
    bool loaded = true;
    {
      AllocationCap cap(c.cap);
      EXPECT_NO_THROW(loaded = LoadPngFile(path.string(), bitmap, &error));
    }
    EXPECT_FALSE(loaded);
    EXPECT_NE(error.find("not enough memory to load image file " + path.string()),
              std::string::npos)
        << error;
    EXPECT_EQ(bitmap.width, 3);
    EXPECT_EQ(bitmap.rgba, Bytes(12, 7));
    EXPECT_EQ(bitmap.Stamp(), stamp);  // a failed load leaves the image as it was
  }
  // With the memory back, the same file loads.
  TBitmap bitmap;
  std::string error;
  ASSERT_TRUE(LoadPngFile(path.string(), bitmap, &error)) << error;
  EXPECT_EQ(bitmap.rgba[0], 90);
}

TEST_F(PngImageTest, MissingFileSaysSo) {
  const fs::path path = dir_ / "no_such_image.png";
  TBitmap bitmap;
  std::string error;
  EXPECT_FALSE(LoadPngFile(path.string(), bitmap, &error));
  EXPECT_NE(error.find("Cannot open"), std::string::npos) << error;
  EXPECT_NE(error.find(path.string()), std::string::npos) << error;
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
  EXPECT_TRUE(bitmap.IsEmpty());
}

// --- Writing ----------------------------------------------------------------------------------

TEST_F(PngImageTest, SavedImagesReadBackTheSame) {
  TBitmap image;
  image.width = 3;
  image.height = 2;
  image.rgba = {255, 0,  0,  255, 0,  255, 0,  128, 0,   0,   255, 0,
                10,  20, 30, 255, 40, 50,  60, 7,   250, 251, 252, 253};
  struct Case {
    bool withAlpha;
    Bytes expected;
  };
  // clang-format off
  const Case cases[] = {
      {true, image.rgba},
      // Without alpha the colours stay and every pixel comes back opaque.
      {false, {255, 0, 0, 255,  0, 255, 0, 255,  0, 0, 255, 255,
               10, 20, 30, 255, 40, 50, 60, 255, 250, 251, 252, 255}},
  };
  // clang-format on
  for (const Case& c : cases) {
    const fs::path path = dir_ / (c.withAlpha ? "rgba.png" : "rgb.png");
    std::string error;
    ASSERT_TRUE(SavePngFile(path.string(), image, c.withAlpha, &error)) << error;
    TBitmap back;
    ASSERT_TRUE(LoadPngFile(path.string(), back, &error)) << error;
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.rgba, c.expected) << "with alpha: " << c.withAlpha;
  }
}

TEST_F(PngImageTest, SavingWhereNoFileCanBeMadeSaysSo) {
  TBitmap image;
  image.width = image.height = 1;
  image.rgba = {1, 2, 3, 4};
  std::string error;
  EXPECT_FALSE(SavePngFile((dir_ / "missing_folder" / "x.png").string(), image, true, &error));
  EXPECT_NE(error.find("Cannot write"), std::string::npos) << error;
  EXPECT_FALSE(SavePngFile((dir_ / "empty.png").string(), TBitmap{}, true, &error));
}

// --- The shipped texture ----------------------------------------------------------------------

TEST(StoneTexture, CommittedAssetIsAnOpaqueLightGreyImage) {
  const fs::path path = fs::path(__FILE__).parent_path() / ".." / ".." / "assets" / "stone.png";
  TBitmap bitmap;
  std::string error;
  ASSERT_TRUE(LoadPngFile(path.string(), bitmap, &error)) << error;
  EXPECT_EQ(bitmap.width, 714);
  EXPECT_EQ(bitmap.height, 682);
  ASSERT_EQ(bitmap.rgba.size(), 714u * 682u * 4u);
  double sum = 0;
  bool opaque = true;
  for (std::size_t i = 0; i < bitmap.rgba.size(); i += 4) {
    sum += (bitmap.rgba[i] + bitmap.rgba[i + 1] + bitmap.rgba[i + 2]) / 3.0;
    opaque = opaque && bitmap.rgba[i + 3] == 255;
  }
  EXPECT_TRUE(opaque);
  const double mean = sum / (714.0 * 682.0);
  EXPECT_GE(mean, 185.0);
  EXPECT_LE(mean, 215.0);
}

}  // namespace
