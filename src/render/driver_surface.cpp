#include "render/driver_surface.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <epoxy/glx.h>

#include <cstring>

namespace render {

void DriverSurface::Detect() {
  binding_ = Binding::Unknown;
  ageKnown_ = false;
  if (epoxy_has_egl() && eglGetCurrentContext() != EGL_NO_CONTEXT) {
    binding_ = Binding::Egl;
    const char* extensions = eglQueryString(eglGetCurrentDisplay(), EGL_EXTENSIONS);
    ageKnown_ = extensions && std::strstr(extensions, "EGL_EXT_buffer_age") != nullptr;
  } else if (glXGetCurrentContext() != nullptr) {
    binding_ = Binding::Glx;
    Display* display = glXGetCurrentDisplay();
    const char* extensions =
        display ? glXQueryExtensionsString(display, DefaultScreen(display)) : nullptr;
    ageKnown_ = extensions && std::strstr(extensions, "GLX_EXT_buffer_age") != nullptr;
  }
}

int DriverSurface::BufferAge() const {
  if (framebuffer_ != 0) return standInAge_;
  if (!ageKnown_) return -1;
  switch (binding_) {
    case Binding::Egl: {
      EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
      EGLint age = 0;
      if (surface == EGL_NO_SURFACE ||
          !eglQuerySurface(eglGetCurrentDisplay(), surface, EGL_BUFFER_AGE_EXT, &age))
        return -1;
      return age;
    }
    case Binding::Glx: {
      Display* display = glXGetCurrentDisplay();
      const GLXDrawable drawable = glXGetCurrentDrawable();
      if (!display || !drawable) return -1;
      unsigned int age = 0;
      glXQueryDrawable(display, drawable, GLX_BACK_BUFFER_AGE_EXT, &age);
      return static_cast<int>(age);
    }
    case Binding::Unknown:
      break;
  }
  return -1;
}

bool DriverSurface::DriverSize(int& w, int& h) const {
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

void DriverSurface::Read(const PixelRect& rect, std::uint8_t* rgba) {
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(rect.x0, rect.y0, rect.Width(), rect.Height(), GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

void DriverSurface::Fill(const PixelRect& rect, std::uint32_t rgba) {
  glEnable(GL_SCISSOR_TEST);
  glScissor(rect.x0, rect.y0, rect.Width(), rect.Height());
  glClearColor(static_cast<float>(rgba & 0xFF) / 255.0f,
               static_cast<float>((rgba >> 8) & 0xFF) / 255.0f,
               static_cast<float>((rgba >> 16) & 0xFF) / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}

void DriverSurface::Flush() { glFlush(); }

}  // namespace render
