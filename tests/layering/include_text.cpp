// Compiled as a game file: the game sees the platform only, never the text library under it.
#include "text/font.h"
