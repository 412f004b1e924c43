// render::DriverSurface: the size the GL binding (EGL or GLX) reports for the surface the
// current context draws to, which is what the driver sizes the back buffer by; the window
// system's resize events may lag behind it.
#pragma once

namespace render {

class DriverSurface {
 public:
  // Finds which binding holds the current context; call with the context current.
  void Detect();
  // False when neither binding answers (the caller then has only the events' word).
  bool Size(int& w, int& h) const;
  // How many frames ago the back buffer the next frame draws into was presented, as the
  // binding's buffer-age extension reports it: 1 the last frame's, 0 contents undefined; -1 when
  // the binding does not tell.
  int BufferAge() const;

 private:
  enum class Binding { Unknown, Egl, Glx };
  Binding binding_ = Binding::Unknown;
  bool ageKnown_ = false;
};

}  // namespace render
