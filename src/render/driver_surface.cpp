#include "render/driver_surface.h"

#include <epoxy/egl.h>
#include <epoxy/glx.h>

namespace render {

void DriverSurface::Detect() {
  binding_ = Binding::Unknown;
  if (epoxy_has_egl() && eglGetCurrentContext() != EGL_NO_CONTEXT)
    binding_ = Binding::Egl;
  else if (glXGetCurrentContext() != nullptr)
    binding_ = Binding::Glx;
}

bool DriverSurface::Size(int& w, int& h) const {
  switch (binding_) {
    case Binding::Egl: {
      EGLDisplay display = eglGetCurrentDisplay();
      EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
      EGLint ew = 0, eh = 0;
      if (surface == EGL_NO_SURFACE || !eglQuerySurface(display, surface, EGL_WIDTH, &ew) ||
          !eglQuerySurface(display, surface, EGL_HEIGHT, &eh))
        return false;
      w = ew;
      h = eh;
      return true;
    }
    case Binding::Glx: {
      // A round trip to the X server, which holds the window's size of the moment.
      Display* display = glXGetCurrentDisplay();
      const GLXDrawable drawable = glXGetCurrentDrawable();
      if (!display || !drawable) return false;
      unsigned int gw = 0, gh = 0;
      glXQueryDrawable(display, drawable, GLX_WIDTH, &gw);
      glXQueryDrawable(display, drawable, GLX_HEIGHT, &gh);
      if (gw == 0 || gh == 0) return false;
      w = static_cast<int>(gw);
      h = static_cast<int>(gh);
      return true;
    }
    case Binding::Unknown:
      break;
  }
  return false;
}

}  // namespace render
