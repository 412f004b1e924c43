// Compiled as a game or platform file: both draw only through the platform context, never
// knowing the renderer behind it.
#include "render/gl_renderer.h"
