// Point checks shared by the tests: component by component within a tolerance, and points
// printed as (X, Y, Z) in failure messages.
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "platform/geometry.h"

namespace platform {

// Found by GoogleTest through the argument's namespace.
inline void PrintTo(const TPoint3D& p, std::ostream* os) {
  *os << "(" << p.X << ", " << p.Y << ", " << p.Z << ")";
}

}  // namespace platform

namespace testing_support {

// A tolerance of 0 asks for the exact value.
inline void ExpectPoint(platform::TPoint3D actual, platform::TPoint3D expected,
                        float tolerance = 0) {
  EXPECT_NEAR(actual.X, expected.X, tolerance);
  EXPECT_NEAR(actual.Y, expected.Y, tolerance);
  EXPECT_NEAR(actual.Z, expected.Z, tolerance);
}

}  // namespace testing_support
