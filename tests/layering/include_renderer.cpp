// Compiled as a game file: the game draws only through the platform context.
#include "render/gl_renderer.h"
