// What a paint draws of a 3D object's frame between two clock steps. The game's state moves in
// 10 ms steps while the display refreshes at its own rate; a paint between two steps draws each
// object that moved in the last step part of the way from where it was before that step to
// where the step left it, so motion follows the paint's own moment instead of the step grid.
// The state itself (what handlers read and write) is never interpolated.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace platform {

// A local frame as its properties give it, with the object's own opacity.
struct Pose {
  glm::vec3 position{0};
  glm::vec3 centre{0};  // rotation centre
  glm::vec3 scale{1};
  glm::quat orientation{1, 0, 0, 0};
  float opacity = 1;
  bool operator==(const Pose&) const = default;
};

// The frame matrix of a pose: translate to the rotation centre, turn, translate back, scale.
glm::mat4 FrameMatrix(const Pose& pose);

// The pose a fraction `alpha` (0: from, 1: to) of the way: positions, centres, scales and
// opacity linearly, orientations along the shorter arc.
Pose Interpolate(const Pose& from, const Pose& to, float alpha);

// What the paints of a view draw with: the clock's last step and the fraction of the way to the
// next. Outside a clocked tree nothing is interpolated.
struct PaintMoment {
  unsigned long long step = 0;
  float alpha = 1;
};

}  // namespace platform
