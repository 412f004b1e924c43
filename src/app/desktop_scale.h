// The scale a window opens at when the desktop's own (system.h: DesktopScaleFor) would make it
// larger than the screen.
#pragma once

namespace app {

// The scale a window of width x height points opens at on a work area of usableWidth x
// usableHeight pixels: `scale`, or the largest quarter below it at which the window fits, but
// never below 1 (at 1 the window keeps its designed size, however small the screen). A work area
// not known (not positive) leaves `scale` as it is.
float ScaleThatFits(float scale, float width, float height, int usableWidth, int usableHeight);

}  // namespace app
