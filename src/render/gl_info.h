// Questions about the current OpenGL context that code outside the back end needs answered
// without including GL headers itself.
#pragma once

namespace render {

// Desktop OpenGL version of the current context as major * 10 + minor (33 for 3.3); 0 for
// OpenGL ES. A context must be current.
int CurrentGlVersion();

}  // namespace render
