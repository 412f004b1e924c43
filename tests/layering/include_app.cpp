// Compiled as a file of a layer under the app (platform, render): it may not see the window.
#include "app/application.h"
