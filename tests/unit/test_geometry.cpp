// Point and vector arithmetic the game's formulas rely on, and the IEEE defaults it counts on.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/geometry.h"
#include "support/expect_point.h"

using platform::TPoint3D;
using platform::TPointF;
using platform::TVector3D;
using testing_support::ExpectPoint;

TEST(Point3D, ArithmeticWorksComponentByComponent) {
  struct Case {
    TPoint3D a, b, sum, difference, product;
  };
  const Case cases[] = {
      {{1, 2, 3}, {4, 5, 6}, {5, 7, 9}, {-3, -3, -3}, {4, 10, 18}},
      {{0.5f, -2, 0}, {-1.5f, -3, 7}, {-1, -5, 7}, {2, 1, -7}, {-0.75f, 6, 0}},
      // The puck step P + D * (v, v, v): each component scaled by its own factor.
      {{0, 19, 0.5f}, {2, 2, 2}, {2, 21, 2.5f}, {-2, 17, -1.5f}, {0, 38, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a.X << "," << c.a.Y << "," << c.a.Z);
    ExpectPoint(c.a + c.b, c.sum);
    ExpectPoint(c.a - c.b, c.difference);
    ExpectPoint(c.a * c.b, c.product);
  }
}

TEST(Point3D, NormalizeDividesByLengthAndLeavesZeroAlone) {
  struct Case {
    TPoint3D in, out;
  };
  const Case cases[] = {
      {{3, 4, 0}, {0.6f, 0.8f, 0}},
      {{0, -5, 0}, {0, -1, 0}},
      {{2, 2, 1}, {2.0f / 3, 2.0f / 3, 1.0f / 3}},
      {{-45, 90, 0}, {-0.4472136f, 0.8944272f, 0}},
      {{0, 0, 0}, {0, 0, 0}},  // no NaNs from 0 / 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in.X << "," << c.in.Y << "," << c.in.Z);
    const TPoint3D n = c.in.Normalize();
    EXPECT_FALSE(std::isnan(n.X) || std::isnan(n.Y) || std::isnan(n.Z));
    ExpectPoint(n, c.out, 1e-6f);
  }
}

TEST(Point3D, NormalizeOfNaNDirectionStaysNaN) {
  // The computer opponent relies on "not strictly below 0" catching a NaN direction.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const TPoint3D n = TPoint3D{nan, 1, 0}.Normalize();
  EXPECT_FALSE(n.Y < 0);
}

TEST(Lengths, PointFOverTwoAndVectorOverFourComponents) {
  EXPECT_FLOAT_EQ((TPointF{3, 4}).Length(), 5);
  EXPECT_FLOAT_EQ((TPointF{18, 40}).Length(), 43.863424f);
  // W counts: sqrt(1 + 4 + 4 + 16) = 5, where X, Y, Z alone would give 3.
  EXPECT_FLOAT_EQ((TVector3D{1, 2, 2, 4}).Length(), 5);
  EXPECT_FLOAT_EQ((TVector3D{0, 3, 4, 0}).Length(), 5);
  EXPECT_FLOAT_EQ((TVector3D{0, 0, 0, 1}).Length(), 1);
}

TEST(Vector3D, ToPoint3DDividesByWUnlessWIsZero) {
  struct Case {
    TVector3D in;
    TPoint3D out;
  };
  const Case cases[] = {
      {{2, 4, 6, 1}, {2, 4, 6}},
      {{2, 4, 6, 2}, {1, 2, 3}},
      {{2, 4, 6, 0}, {2, 4, 6}},  // a direction: nothing to divide by
      {{-1.5f, 0, 3, 0}, {-1.5f, 0, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "W=" << c.in.W);
    ExpectPoint(c.in.ToPoint3D(), c.out);
  }
}

TEST(Vector3D, ScalingAndComponentProduct) {
  // The paddle's ray reach: RayDir scaled by L, masked with (1, 0, 0, 1), turned into a point.
  const TVector3D dir{0.25f, -0.5f, 0.8f, 0};
  const TVector3D masked = (dir * 4.0f) * TVector3D{1, 0, 0, 1};
  ExpectPoint(masked.ToPoint3D(), {1, 0, 0});
}

TEST(FloatingPoint, IeeeDefaultsHold) {
  // Division by zero must give infinity and raise nothing; NaN compares false both ways.
  volatile float zero = 0;
  const float inf = 1.0f / zero;
  EXPECT_TRUE(std::isinf(inf));
  EXPECT_GT(inf, 0);
  volatile float nan = zero / zero;
  EXPECT_FALSE(nan >= -1e30f);
  EXPECT_FALSE(nan < 0);
  EXPECT_FALSE(nan > 0);
}
