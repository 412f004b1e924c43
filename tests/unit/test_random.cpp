// The shared random generator: reals in [0, 1), spread evenly, repeatable from a seed.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/random.h"

using platform::Random;
using platform::Randomize;
using platform::RandSeed;

namespace {

std::vector<double> Draw(int n) {
  std::vector<double> values(n);
  for (double& v : values) v = Random();
  return values;
}

// The generator is shared by the whole test program: whatever a test seeds, the next test
// finds it seeded with a fixed value again, never from the clock.
class SharedRandom : public testing::Test {
 protected:
  void TearDown() override { RandSeed(1); }
};

}  // namespace

TEST_F(SharedRandom, RealsInHalfOpenUnitIntervalSpreadEvenly) {
  RandSeed(12345);
  constexpr int kDraws = 100000;
  std::array<int, 10> buckets{};
  for (double v : Draw(kDraws)) {
    ASSERT_GE(v, 0.0);
    ASSERT_LT(v, 1.0);
    ++buckets[static_cast<int>(v * 10)];
  }
  // Each tenth of the interval gets about a tenth of the draws (expected 10000, sd ~95).
  for (int count : buckets) {
    EXPECT_GT(count, 9500);
    EXPECT_LT(count, 10500);
  }
}

TEST_F(SharedRandom, SameSeedSameSequenceOtherSeedOtherSequence) {
  RandSeed(42);
  const std::vector<double> first = Draw(50);
  RandSeed(42);
  EXPECT_EQ(Draw(50), first);
  RandSeed(43);
  EXPECT_NE(Draw(50), first);
  // Draws go on from one shared generator: the next 50 are not the first 50 again.
  RandSeed(42);
  Draw(50);
  EXPECT_NE(Draw(50), first);
}

// Seeding from the clock replaces the state: the draws that follow are neither the ones the
// previous seed would give next nor those of a second seeding a moment later.
TEST_F(SharedRandom, SeedingFromTheClockReplacesTheState) {
  RandSeed(42);
  const std::vector<double> seeded = Draw(8);
  RandSeed(42);
  Randomize();
  const std::vector<double> a = Draw(8);
  EXPECT_NE(a, seeded);
  Randomize();
  EXPECT_NE(Draw(8), a);
}
