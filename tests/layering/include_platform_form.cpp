// Compiled as a file of a layer below the platform (core, text): it may not see platform objects.
#include "platform/form.h"
