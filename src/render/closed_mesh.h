// render::IsClosedOutward: whether a triangle mesh is a closed surface wound counter-clockwise
// seen from outside, so that from any eye outside it the first surface met is a face turned
// towards the eye. Its faces turned away are then hidden by its own nearer faces, and a software
// rasteriser may skip them (back-face culling) with the same picture: shading them first and
// covering them after is most of what an opaque solid costs it. No GL: worked out once per
// upload.
#pragma once

#include "core/mesh.h"

namespace render {

// True when every edge (by vertex positions, exactly) is crossed as often one way as the other
// by the triangles that share it, and every piece joined by shared edges encloses a positive
// volume. Open, inside-out or flat meshes (a two-sided sheet), line meshes and meshes whose
// pieces only touch at seams of slightly different positions give false: drawn as before.
bool IsClosedOutward(const core::Mesh& mesh);

}  // namespace render
