// Compiled as a file of a layer without OpenGL: the build has to refuse it.
#include <epoxy/gl.h>
