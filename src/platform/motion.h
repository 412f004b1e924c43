// What a paint draws of a 3D object's frame between two clock steps. The game's state moves in
// 10 ms steps while the display refreshes at its own rate; a paint between two steps draws each
// object that moved in the last step part of the way from where it was before that step to
// where the step left it, so motion follows the paint's own moment instead of the step grid.
// The state itself (what handlers read and write) is never interpolated.
//
// When a change must skip interpolation: every change a step makes is drawn as motion from the
// pose before that step. A change that is not a motion but a jump (an object put somewhere new,
// a turn undone at once, anything the player must not see travel) must be followed, in the same
// step, by TControl3D::SkipInterpolation; otherwise the paints until the next step sweep the
// object there from where it was. The game's jumps: the board set upright as play starts (out
// of the menu's turn) and the puck put on its serving corner. Three kinds of change skip by
// themselves and need no call: a change made between steps (input), an object shown again, and
// an orientation loaded with a stored scene.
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

// The pose a fraction `alpha` in [0, 1] of the way (0: from, 1: to, each exactly): positions,
// centres, scales and opacity linearly, orientations along the shorter arc.
Pose Interpolate(const Pose& from, const Pose& to, float alpha);

// What a paint of a view draws with, handed down the paint with it: the clock's last step and
// the fraction of the way to the next, in [0, 1] (AnimationClock::StepFraction is the one place
// that keeps it there). Outside a clocked tree, and by default, it draws the state itself.
struct PaintMoment {
  unsigned long long step = 0;
  float alpha = 1;  // 1: where the last step left things
};

}  // namespace platform
