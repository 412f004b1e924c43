// render::MsaaTarget: the multisampled framebuffer frames are drawn into on a GPU, resolved into
// the window at the end of each frame. Software rasterisers get none: on them it doubles the cost
// of every frame.
#pragma once

namespace render {

class MsaaTarget {
 public:
  MsaaTarget() = default;
  ~MsaaTarget() { Release(); }
  MsaaTarget(const MsaaTarget&) = delete;
  MsaaTarget& operator=(const MsaaTarget&) = delete;

  // Picks the sample count for this context (needs it current): up to 4 where the GPU does it
  // cheaply, none on a software rasteriser.
  void Choose(bool software);
  int Samples() const { return samples_; }
  // Binds the target at this size, made or remade as needed. False (and no samples from then
  // on: frames go straight to the window) if the driver cannot make it.
  bool Bind(int w, int h);
  // Copies the frame into `window` and binds it.
  void Resolve(unsigned int window);
  void Release();

 private:
  unsigned int fbo_ = 0, color_ = 0, depth_ = 0;
  int samples_ = 0, w_ = 0, h_ = 0;
};

}  // namespace render
