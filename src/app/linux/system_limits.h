// What the process's limits let it have, probed directly (memory to reserve, descriptors to open,
// threads to start), and Mesa's software rasteriser fitted to the threads there are: llvmpipe
// waits for good on a rasteriser thread it could not start.
#pragma once

#include "app/system.h"

namespace app {

// How many threads can run at once beside the caller, counted up to `most` (each is started,
// held until the count is done, and joined).
int StartableThreads(int most);

// The rasteriser threads to ask for when `startable` threads can be had, `wanted` is the
// rasteriser's own choice (one per CPU) and `reserved` are kept for the game's other threads;
// -1 where all can be had and the rasteriser chooses itself. 0 draws on the caller's thread.
int RasteriserThreads(int startable, int wanted, int reserved);

// Sets LP_NUM_THREADS to what the threads there are allow, unless the user set it.
void FitSoftwareRasteriser();

// ProbeShortage (app/system.h) is this system's, defined here.

}  // namespace app
