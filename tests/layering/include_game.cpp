// Compiled as a file of a layer that must not see the game: the build has to refuse it.
#include "game/principale.h"
