// Context queries through libepoxy, which works with both GLX and EGL contexts.
#include "render/gl_info.h"

#include <epoxy/gl.h>

namespace render {

int CurrentGlVersion() {
  if (!epoxy_is_desktop_gl()) return 0;
  return epoxy_gl_version();
}

}  // namespace render
