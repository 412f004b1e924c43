// The program's one shared generator of uniform reals in [0, 1).
#pragma once

#include <cstdint>

namespace platform {

double Random();                    // uniform in [0, 1)
void RandSeed(std::uint64_t seed);  // tests and replays seed it
void Randomize();                   // seeds from a clock (done once at start-up)

}  // namespace platform
