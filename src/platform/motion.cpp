#include "platform/motion.h"

#include <glm/gtc/matrix_transform.hpp>

namespace platform {

glm::mat4 FrameMatrix(const Pose& pose) {
  glm::mat4 m = glm::translate(glm::mat4(1), pose.position + pose.centre);
  m *= glm::mat4_cast(pose.orientation);
  m = glm::translate(m, -pose.centre);
  return glm::scale(m, pose.scale);
}

Pose Interpolate(const Pose& from, const Pose& to, float alpha) {
  // The ends exactly: a picture at rest does not change by rounding.
  if (alpha == 1) return to;
  if (alpha == 0) return from;
  Pose p;
  p.position = glm::mix(from.position, to.position, alpha);
  p.centre = glm::mix(from.centre, to.centre, alpha);
  p.scale = glm::mix(from.scale, to.scale, alpha);
  // glm::slerp takes the shorter way round (q and -q are the same turn).
  p.orientation = glm::normalize(glm::slerp(from.orientation, to.orientation, alpha));
  p.opacity = from.opacity + (to.opacity - from.opacity) * alpha;
  return p;
}

}  // namespace platform
