// The drawable for a system the game has not been ported to yet: nothing is known of it, so the
// back buffer is sized by the window's own size and every frame is drawn whole.
#include "render/surface_query.h"

namespace render {

void SurfaceQuery::Detect() {}
int SurfaceQuery::BufferAge() const { return -1; }
bool SurfaceQuery::Size(int&, int&) const { return false; }

}  // namespace render
