/*
 * Keeps a run of 2D quads as a texture and blends it back over later frames. SameAsLast compares
 * the run with the remembered vertices and drops the image's validity on a difference;
 * BeginCapture prepares the texture as the draw target, the caller draws the run, and EndCapture
 * marks the image valid for Draw. The box stored by BeginCapture is what Draw uses to place the
 * copy, so the two must refer to the same run.
 */
#include "render/overlay_image.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

#include "render/shader.h"

namespace render {

bool OverlayImage::SameAsLast(const FrameRecord& frame, const FrameOp& op) {
  const Vertex2D* first = frame.batch.data() + op.begin;
  const std::size_t count = op.end - op.begin;
  // The counts are compared first, so memcmp never reads past the remembered vertices.
  const bool same = count == batch_.size() && frame.size == size_ &&
                    std::memcmp(first, batch_.data(), count * sizeof(Vertex2D)) == 0;
  if (!same) {
    batch_.assign(first, first + count);
    size_ = frame.size;
    valid_ = false;
  }
  return same;
}

bool OverlayImage::BeginCapture(const FrameRecord& frame, const FrameOp& op, int& originX,
                                int& originY) {
  // The pixel box of every quad (anti-aliased edges stay inside their quads).
  const PixelRect box = QuadPixels(frame.batch.data() + op.begin, op.end - op.begin, frame.size)
                            .Intersection(frame.size.Whole());
  x_ = box.x0;
  y_ = box.y0;
  w_ = box.Width();
  h_ = box.Height();
  if (w_ <= 0 || h_ <= 0) return false;
  if (!fbo_) {
    glGenFramebuffers(1, &fbo_);
    glGenTextures(1, &texture_);
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture_);
  // The texture only grows, each side on its own: 300 x 100 followed by 200 x 150 makes it 300 x
  // 150. Smaller boxes use its lower left corner.
  if (w_ > textureW_ || h_ > textureH_) {
    textureW_ = std::max(w_, textureW_);
    textureH_ = std::max(h_, textureH_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, textureW_, textureH_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    // The unsupported flag is set apart from Release, which leaves it alone, so the failure
    // outlasts later releases.
    Release();
    unsupported_ = true;
    return false;
  }
  // A scissor left from the frame would limit the clear and leave old texels in the image.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  // Premultiplied shapes blended over transparent black leave exactly what they would add over
  // the frame: the copy blends the same way. The window's viewport is shifted so that the box
  // lands at the image's origin.
  originX = x_;
  originY = y_;
  return true;
}

void OverlayImage::EndCapture(unsigned int window) {
  glBindFramebuffer(GL_FRAMEBUFFER, window);
  valid_ = true;
}

void OverlayImage::Draw(const ImageCopyProgram& program, int drawableW, int drawableH) {
  // The rectangle's corners come from gl_VertexID, but a core profile still needs a vertex array
  // bound to draw.
  if (!vao_) glGenVertexArrays(1, &vao_);
  glViewport(0, 0, drawableW, drawableH);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program.id);
  const float w = static_cast<float>(drawableW), h = static_cast<float>(drawableH);
  // Pixels to clip space: in a drawable 800 wide, a box from 200 to 600 spans -0.5 to 0.5.
  glUniform4f(program.rect, x_ / w * 2 - 1, y_ / h * 2 - 1, (x_ + w_) / w * 2 - 1,
              (y_ + h_) / h * 2 - 1);
  // The shader subtracts this from the window pixel, so the box's first pixel reads texel (0, 0).
  glUniform2i(program.offset, x_, y_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glBindVertexArray(0);
  RENDER_CHECK_GL("2D image");
}

void OverlayImage::Release() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (texture_) glDeleteTextures(1, &texture_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  fbo_ = texture_ = vao_ = 0;
  textureW_ = textureH_ = 0;
  valid_ = false;
  // Forgetting the run makes the next non-empty one count as new, so it is not matched to a
  // deleted image.
  batch_.clear();
}

}  // namespace render
