// Lengths and conversions of the scene value types, in float: a zero length leaves a point as it
// is, and a W of zero is read as a direction (no division).
#include "platform/geometry.h"

#include <cmath>

namespace platform {

float TPointF::Length() const { return std::sqrt(X * X + Y * Y); }

float TPoint3D::Length() const { return std::sqrt(X * X + Y * Y + Z * Z); }

TPoint3D TPoint3D::Normalize() const {
  const float len = Length();
  if (len == 0) return *this;
  return {X / len, Y / len, Z / len};
}

float TVector3D::Length() const { return std::sqrt(X * X + Y * Y + Z * Z + W * W); }

TPoint3D TVector3D::ToPoint3D() const {
  if (W == 0) return {X, Y, Z};
  return {X / W, Y / W, Z / W};
}

}  // namespace platform
