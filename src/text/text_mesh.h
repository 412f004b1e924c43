// 3D text: a line of UTF-8 text outlined with the UI font, flattened, triangulated with its holes
// and extruded through a depth.
#pragma once

#include <string>
#include <string_view>

#include "core/mesh.h"

namespace text {

struct Text3DParams {
  float fontSize = 13;            // the em, in font units
  float unitsPerFontUnit = 0.1f;  // ten font units make one local unit
  float boxWidth = 1;             // the text is centred in boxWidth x boxHeight around the origin
  float boxHeight = 1;
  float depth = 1;     // front face at z = -depth/2 (normal -Z), back at +depth/2 (normal +Z)
  float flatness = 1;  // curve flattening tolerance, in font units
};

struct Text3DMeshes {
  core::Mesh front;  // triangles, normal (0, 0, -1)
  core::Mesh back;   // triangles, normal (0, 0, +1)
  core::Mesh shaft;  // side walls joining the outlines, outward normals
};

// Letters stand upright towards -Y (glyph up is local -Y), reading along +X, on one line.
// Returns false and sets *error when the font is missing; an empty text gives empty meshes.
bool BuildText3D(std::string_view utf8, const Text3DParams& params, Text3DMeshes& out,
                 std::string* error = nullptr);

}  // namespace text
