// Small value types of the scene: points, vectors, 2D points and colours.
// All components are float; arithmetic keeps IEEE defaults (x/0 gives inf, NaN compares false).
#pragma once

#include <cstdint>

namespace platform {

struct TPointF {
  float X = 0, Y = 0;
  float Length() const;
};

struct TPoint3D {
  float X = 0, Y = 0, Z = 0;

  TPoint3D() = default;
  constexpr TPoint3D(float x, float y, float z) : X(x), Y(y), Z(z) {}

  friend TPoint3D operator+(TPoint3D a, TPoint3D b) { return {a.X + b.X, a.Y + b.Y, a.Z + b.Z}; }
  friend TPoint3D operator-(TPoint3D a, TPoint3D b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
  // Component by component, as the game's formulas expect (P + D * (v, v, v)).
  friend TPoint3D operator*(TPoint3D a, TPoint3D b) { return {a.X * b.X, a.Y * b.Y, a.Z * b.Z}; }
  friend bool operator==(TPoint3D a, TPoint3D b) { return a.X == b.X && a.Y == b.Y && a.Z == b.Z; }

  float Length() const;
  // Divides by the length; a zero vector comes back unchanged rather than as NaNs.
  TPoint3D Normalize() const;
};

struct TVector3D {
  float X = 0, Y = 0, Z = 0, W = 0;

  TVector3D() = default;
  constexpr TVector3D(float x, float y, float z, float w) : X(x), Y(y), Z(z), W(w) {}

  friend TVector3D operator*(TVector3D a, TVector3D b) {
    return {a.X * b.X, a.Y * b.Y, a.Z * b.Z, a.W * b.W};
  }
  friend TVector3D operator*(TVector3D a, float s) { return {a.X * s, a.Y * s, a.Z * s, a.W * s}; }

  // Length over all four components, W included.
  float Length() const;
  // Divides X, Y, Z by W; a W of 0 leaves them as they are.
  TPoint3D ToPoint3D() const;
};

// 32-bit ARGB, alpha in the top byte.
using TAlphaColor = std::uint32_t;

namespace TAlphaColors {
constexpr TAlphaColor White = 0xFFFFFFFF;
constexpr TAlphaColor Black = 0xFF000000;
constexpr TAlphaColor Coral = 0xFFFF7F50;
constexpr TAlphaColor Aquamarine = 0xFF7FFFD4;
constexpr TAlphaColor Null = 0x00000000;
}  // namespace TAlphaColors

struct TRectF {
  float Left = 0, Top = 0, Right = 0, Bottom = 0;
  float Width() const { return Right - Left; }
  float Height() const { return Bottom - Top; }
  bool Contains(float x, float y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
  bool operator==(const TRectF&) const = default;
};

}  // namespace platform
