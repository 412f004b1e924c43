// Compiled as a text file: text sees the plain mesh data of the platform, nothing more.
#include "platform/form.h"
