// Generates the table's texture, assets/stone.png: an even, light grey stone surface, 714 x 682,
// RGBA8. Deterministic (hash-based noise, fixed seed): re-running it reproduces the committed file.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/png_image.h"

namespace {

constexpr int kWidth = 714;
constexpr int kHeight = 682;
constexpr std::uint32_t kSeed = 0x5713E;

// Integer hash of a lattice point: the whole texture derives from it, with no generator state.
std::uint32_t Hash(int x, int y, std::uint32_t salt) {
  std::uint32_t h = kSeed ^ (salt * 0x9E3779B9u);
  h ^= static_cast<std::uint32_t>(x) * 0x85EBCA6Bu;
  h = (h << 13) | (h >> 19);
  h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

double Unit(std::uint32_t h) { return (h >> 8) * (1.0 / 16777216.0); }  // [0, 1)

double Fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }

// Value noise in [0, 1): smooth interpolation of random values at integer lattice points.
double ValueNoise(double x, double y, std::uint32_t salt) {
  const int x0 = static_cast<int>(std::floor(x));
  const int y0 = static_cast<int>(std::floor(y));
  const double fx = Fade(x - x0);
  const double fy = Fade(y - y0);
  const double a = Unit(Hash(x0, y0, salt));
  const double b = Unit(Hash(x0 + 1, y0, salt));
  const double c = Unit(Hash(x0, y0 + 1, salt));
  const double d = Unit(Hash(x0 + 1, y0 + 1, salt));
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Fractal sum of octaves, centred on 0, roughly in [-0.5, 0.5].
double Fbm(double x, double y, int octaves, std::uint32_t salt) {
  double sum = 0.0;
  double amplitude = 0.5;
  double norm = 0.0;
  for (int i = 0; i < octaves; ++i) {
    sum += amplitude * (ValueNoise(x, y, salt + i) - 0.5);
    norm += amplitude;
    x = x * 2.03 + 17.1;  // off-lattice shifts keep octaves from lining up
    y = y * 2.03 - 9.7;
    amplitude *= 0.5;
  }
  return sum / norm;
}

// Small aggregate grains: at most one per cell, at a random spot with a random radius and tone.
// Returns a signed brightness offset (dark grains negative, the rarer light ones positive).
double Speckles(double x, double y, double cell, std::uint32_t salt, double density) {
  const int cx = static_cast<int>(std::floor(x / cell));
  const int cy = static_cast<int>(std::floor(y / cell));
  double offset = 0.0;
  for (int j = cy - 1; j <= cy + 1; ++j) {
    for (int i = cx - 1; i <= cx + 1; ++i) {
      if (Unit(Hash(i, j, salt)) >= density) continue;
      const double px = (i + Unit(Hash(i, j, salt + 1))) * cell;
      const double py = (j + Unit(Hash(i, j, salt + 2))) * cell;
      const double radius = 0.5 + 1.4 * Unit(Hash(i, j, salt + 3));
      const double tone = Unit(Hash(i, j, salt + 4));
      const double strength = tone < 0.8 ? -(10.0 + 22.0 * tone) : 6.0 + 30.0 * (tone - 0.8);
      // A noisy edge makes grains irregular chips rather than perfect discs; the one-pixel ramp
      // keeps them from aliasing.
      const double edge = radius * (0.6 + 0.8 * ValueNoise(x / 1.3, y / 1.3, salt + 5));
      const double cover = std::clamp(edge + 0.5 - std::hypot(x - px, y - py), 0.0, 1.0);
      offset += strength * cover;
    }
  }
  return offset;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : "assets/stone.png";
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kWidth) * kHeight * 4);
  double total = 0.0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // Broad clouding, a finer mottle and per-pixel grain, all kept faint for an even surface.
      const double cloud = Fbm(x / 160.0, y / 160.0, 4, 10);
      const double mottle = Fbm(x / 22.0, y / 22.0, 3, 20);
      const double grain = Unit(Hash(x, y, 30)) - 0.5;
      double grey = 200.0 + 16.0 * cloud + 10.0 * mottle + 12.0 * grain;
      grey += Speckles(x, y, 7.0, 40, 0.35);   // fine sand
      grey += Speckles(x, y, 23.0, 50, 0.25);  // occasional larger stones
      grey = std::clamp(grey, 0.0, 255.0);
      total += grey;
      // A trace of warmth, as in real concrete, without tinting the material's colour.
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4];
      p[0] = static_cast<std::uint8_t>(std::lround(std::min(255.0, grey + 1.5)));
      p[1] = static_cast<std::uint8_t>(std::lround(grey));
      p[2] = static_cast<std::uint8_t>(std::lround(std::max(0.0, grey - 2.0)));
      p[3] = 255;
    }
  }
  core::TBitmap image;
  image.width = kWidth;
  image.height = kHeight;
  image.rgba = std::move(rgba);
  std::string error;
  if (!platform::SavePngFile(path, image, true, &error)) {
    std::fprintf(stderr, "make_stone_texture: %s\n", error.c_str());
    return 1;
  }
  std::printf("wrote %s (%d x %d), mean grey %.1f\n", path.c_str(), kWidth, kHeight,
              total / (static_cast<double>(kWidth) * kHeight));
  return 0;
}
