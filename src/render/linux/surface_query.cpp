// The drawable as EGL (Wayland, SDL's offscreen driver) or GLX (X11) has it.
#include "render/surface_query.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <epoxy/glx.h>

#include <cstring>

namespace render {

namespace {

// Which window-system API owns the current context; the queries below switch on it, and kUnknown
// makes them report no answer.
enum Binding { kUnknown, kEgl, kGlx };

}  // namespace

// Call with the context current, and again if another one takes its place: BufferAge and Size rely
// on the binding and extension flag stored here.
void SurfaceQuery::Detect() {
  binding_ = kUnknown;
  ageKnown_ = false;
  // EGL may be installed while the context belongs to GLX, so having the library is not enough: a
  // current EGL context must exist too. The library test comes first because epoxy aborts on a
  // call it cannot resolve.
  if (epoxy_has_egl() && eglGetCurrentContext() != EGL_NO_CONTEXT) {
    binding_ = kEgl;
    const char* extensions = eglQueryString(eglGetCurrentDisplay(), EGL_EXTENSIONS);
    ageKnown_ = extensions && std::strstr(extensions, "EGL_EXT_buffer_age") != nullptr;
  } else if (glXGetCurrentContext() != nullptr) {
    binding_ = kGlx;
    Display* display = glXGetCurrentDisplay();
    const char* extensions =
        display ? glXQueryExtensionsString(display, DefaultScreen(display)) : nullptr;
    ageKnown_ = extensions && std::strstr(extensions, "GLX_EXT_buffer_age") != nullptr;
  }
}

// Gives -1 when the age cannot be told. An age of 0 is a real answer, meaning undefined contents;
// 1 means the buffer holds the previous frame.
int SurfaceQuery::BufferAge() const {
  if (!ageKnown_) return -1;
  switch (binding_) {
    case kEgl: {
      EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
      EGLint age = 0;
      if (surface == EGL_NO_SURFACE ||
          !eglQuerySurface(eglGetCurrentDisplay(), surface, EGL_BUFFER_AGE_EXT, &age))
        return -1;
      return age;
    }
    case kGlx: {
      Display* display = glXGetCurrentDisplay();
      const GLXDrawable drawable = glXGetCurrentDrawable();
      if (!display || !drawable) return -1;
      // glXQueryDrawable returns no status, so an age it leaves unwritten stays 0 and reads as
      // undefined contents.
      unsigned int age = 0;
      glXQueryDrawable(display, drawable, GLX_BACK_BUFFER_AGE_EXT, &age);
      return static_cast<int>(age);
    }
    default:
      break;
  }
  return -1;
}

// Writes w and h only on success, so a caller's defaults survive a false return.
bool SurfaceQuery::Size(int& w, int& h) const {
  switch (binding_) {
    case kEgl: {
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
    case kGlx: {
      // A round trip to the X server, which holds the window's size of the moment.
      Display* display = glXGetCurrentDisplay();
      const GLXDrawable drawable = glXGetCurrentDrawable();
      if (!display || !drawable) return false;
      unsigned int gw = 0, gh = 0;
      glXQueryDrawable(display, drawable, GLX_WIDTH, &gw);
      glXQueryDrawable(display, drawable, GLX_HEIGHT, &gh);
      // With no status to test, a side still at 0 is taken as no answer.
      if (gw == 0 || gh == 0) return false;
      w = static_cast<int>(gw);
      h = static_cast<int>(gh);
      return true;
    }
    default:
      break;
  }
  return false;
}

}  // namespace render
