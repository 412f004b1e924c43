// One shared 64-bit generator; reals are built from its top 53 bits, so they never reach 1.
#include "platform/random.h"

#include <chrono>
#include <random>

namespace platform {

namespace {
std::mt19937_64& Generator() {
  static std::mt19937_64 generator(0x5eed);
  return generator;
}
}  // namespace

double Random() { return static_cast<double>(Generator()() >> 11) * 0x1.0p-53; }

void RandSeed(std::uint64_t seed) { Generator().seed(seed); }

void Randomize() {
  RandSeed(static_cast<std::uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count()));
}

}  // namespace platform
