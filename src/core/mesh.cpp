/*
 * Computes a mesh's box on demand and caches it under the mesh's stamp; the initial 0 matches
 * none, forcing a first computation.
 */
#include "core/mesh.h"

namespace core {

const MeshBounds& Mesh::Bounds() const {
  if (boundsStamp_ != Stamp()) {
    bounds_ = MeshBounds{};
    for (const Vertex& v : vertices) {
      bounds_.min = bounds_.empty ? v.position : glm::min(bounds_.min, v.position);
      bounds_.max = bounds_.empty ? v.position : glm::max(bounds_.max, v.position);
      bounds_.empty = false;
    }
    boundsStamp_ = Stamp();
  }
  return bounds_;
}

}  // namespace core
