// The shared meshes of the shape kinds, in an object's unit box: built once and shared by every
// object of the same shape, so the drawing back end uploads each of them once.
#pragma once

#include "core/mesh.h"

namespace platform {

// Unit meshes spanning -0.5..0.5 on each axis (stretched to W x H x D when drawn).
const core::Mesh& UnitCubeMesh();       // six faces, outward normals, each face UV 0..1
const core::Mesh& UnitRoundCubeMesh();  // rounded edges and corners
const core::Mesh& UnitCylinderMesh(int subdivisionsAxes);  // axis along Y, flat caps
const core::Mesh& UnitStrokeCubeMesh();                    // the twelve edges as lines

}  // namespace platform
