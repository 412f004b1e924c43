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

 private:
  enum class Binding { Unknown, Egl, Glx };
  Binding binding_ = Binding::Unknown;
};

}  // namespace render
