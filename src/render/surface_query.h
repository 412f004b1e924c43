// The renderer's seam to the system: what the window system's GL binding says of the drawable
// the current context draws to (EGL or GLX on Linux, the window's client rect on Windows). Each
// system answers in a folder of its own, chosen by CMakeLists.txt; a new port starts from
// template/, which knows nothing and says so.
#pragma once

namespace render {

class SurfaceQuery {
 public:
  // Finds which binding holds the current context; call with the context current.
  void Detect();
  // How many frames ago the back buffer the next frame draws into was presented (0: contents
  // undefined); -1 when the binding does not tell.
  int BufferAge() const;
  // The drawable's size as the binding sizes its back buffer; false (w, h untouched) when it
  // cannot tell.
  bool Size(int& w, int& h) const;

 private:
  int binding_ = 0;  // the system's own numbering; 0: none found
  bool ageKnown_ = false;
};

}  // namespace render
