// Compiled as a file of a layer without SDL: the build has to refuse it.
#include <SDL2/SDL.h>
