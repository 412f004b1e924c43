// The pointer's buttons, the modifier keys held with an event, and the pointer's shapes, as the
// window reports them to 2D controls and 3D objects alike.
#pragma once

namespace core {

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// Keys and buttons held when an event happens, as a set of bits.
using TShiftState = unsigned;
constexpr TShiftState ssShift = 1u << 0;
constexpr TShiftState ssAlt = 1u << 1;
constexpr TShiftState ssCtrl = 1u << 2;
constexpr TShiftState ssLeft = 1u << 3;
constexpr TShiftState ssRight = 1u << 4;
constexpr TShiftState ssMiddle = 1u << 5;

enum class TCursor { crDefault, crHandPoint };

}  // namespace core
