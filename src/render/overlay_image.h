// render::OverlayImage: on a software rasteriser, the 2D drawn last in a frame (the panel over
// the view) is drawn once into an image while it stays the same from frame to frame, and copied
// from there after: shading its shapes again every frame costs more than one exact copy.
#pragma once

#include <vector>

#include "render/frame_record.h"
#include "render/shader_programs.h"

namespace render {

class OverlayImage {
 public:
  OverlayImage() { batch_.reserve(4096); }
  ~OverlayImage() { Release(); }
  OverlayImage(const OverlayImage&) = delete;
  OverlayImage& operator=(const OverlayImage&) = delete;

  // Whether the run `op` of `frame` is the same as the last one given (same vertices at the same
  // sizes); a different run is remembered in case it stays. No GL.
  bool SameAsLast(const FrameRecord& frame, const FrameOp& op);
  // Whether the image holds the remembered run.
  bool Valid() const { return valid_; }
  // Nothing is remembered: the next run is new.
  void Forget() {
    batch_.clear();
    valid_ = false;
  }

  // Binds an image of the run's pixel box, cleared to transparent black, for the run to be drawn
  // into with the window's viewport shifted by (originX, originY). False if the box is empty or
  // the driver has no such framebuffer (then the run is drawn directly from now on).
  bool BeginCapture(const FrameRecord& frame, const FrameOp& op, int& originX, int& originY);
  // Binds `window` again; the image is valid from now on.
  void EndCapture(unsigned int window);
  // Copies the image over the frame at its place.
  void Draw(const ImageCopyProgram& program, int drawableW, int drawableH);

  bool Unsupported() const { return unsupported_; }
  void Release();

 private:
  std::vector<Vertex2D> batch_;
  FrameSize size_;  // of the remembered run's frame
  bool valid_ = false;
  bool unsupported_ = false;
  // The image's box in the window's pixels (GL rows from the bottom) and its texture.
  int x_ = 0, y_ = 0, w_ = 0, h_ = 0;
  unsigned int fbo_ = 0, texture_ = 0, vao_ = 0;
  int textureW_ = 0, textureH_ = 0;
};

}  // namespace render
