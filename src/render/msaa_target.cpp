/*
 * Keeps a framebuffer with multisampled colour and depth at the size of the frame. Choose sets the
 * sample count that Bind allocates with; Bind comes before drawing and Resolve after it. A sample
 * count of 0 turns both into no-ops, leaving the frame to be drawn in the window.
 */
#include "render/msaa_target.h"

#include <epoxy/gl.h>

namespace render {

void MsaaTarget::Choose(bool software) {
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // A limit of 8 gives 4 samples and a limit of 2 gives 2; below 2 there is nothing to smooth
  // with.
  samples_ = software || maxSamples < 2 ? 0 : (maxSamples < 4 ? maxSamples : 4);
}

void MsaaTarget::Release() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (color_) glDeleteRenderbuffers(1, &color_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  // Zeroed names make a second call harmless, and Bind then builds afresh.
  fbo_ = color_ = depth_ = 0;
  w_ = h_ = 0;
}

bool MsaaTarget::Bind(int w, int h) {
  if (samples_ == 0) return false;
  if (fbo_ && w == w_ && h == h_) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    return true;
  }
  Release();
  glGenFramebuffers(1, &fbo_);
  glGenRenderbuffers(1, &color_);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, color_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, w, h);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH_COMPONENT24, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    // Drawn straight to the window from now on, without smoothing.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    Release();
    samples_ = 0;
    return false;
  }
  // Recorded only once the framebuffer is complete, so the early return above never matches a
  // failed one.
  w_ = w;
  h_ = h;
  return true;
}

void MsaaTarget::Resolve(unsigned int window) {
  if (samples_ == 0 || !fbo_) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, window);
  // A multisample resolve needs equal rectangles, hence no scaling; depth is not copied.
  glBlitFramebuffer(0, 0, w_, h_, 0, 0, w_, h_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, window);
}

}  // namespace render
