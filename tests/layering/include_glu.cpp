// Compiled as a text file other than the tessellating one: GLU is allowed there only.
#include <GL/glu.h>
