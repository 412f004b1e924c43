// Curve settings of float animations (only the ones the game uses have exact behaviour).
#pragma once

namespace platform {

enum class TAnimationType { In, Out, InOut };
enum class TInterpolationType { Linear, Sinusoidal };

}  // namespace platform
