// The steady layer's GL side: a framebuffer the size of the 3D view holding the colour and depth
// of the draws that stayed the same, copied into the window at the start of each scene. Only on
// a software rasteriser, where shading the table again costs more than copying it; a GPU draws
// the whole scene as before.
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "render/gl_renderer.h"
#include "render/shader.h"

namespace render {

namespace {

// Turns the picture upside down (clip-space y). The layer is drawn this way and copied back
// with a flip: Mesa's window buffers run top to bottom and its framebuffers bottom to top, so
// the layer's pixels then come out of the rasteriser exactly as they would in the window.
const glm::mat4 kUpsideDown(1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);

// The layer's depth buffer must have the window's format, or the copy is refused. 0 when the
// window's format is not one we know.
GLenum WindowDepthFormat(GLbitfield* mask) {
  GLint depth = 0, stencil = 0, type = 0;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH,
                                        GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depth);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL,
                                        GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencil);
  if (depth > 0)
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH,
                                          GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE, &type);
  *mask = GL_DEPTH_BUFFER_BIT | (stencil > 0 ? GL_STENCIL_BUFFER_BIT : 0);
  const bool real = type == GL_FLOAT;
  if (depth == 24 && stencil == 8) return GL_DEPTH24_STENCIL8;
  if (depth == 32 && stencil == 8 && real) return GL_DEPTH32F_STENCIL8;
  if (stencil != 0) return 0;
  if (depth == 16) return GL_DEPTH_COMPONENT16;
  if (depth == 24) return GL_DEPTH_COMPONENT24;
  if (depth == 32) return real ? GL_DEPTH_COMPONENT32F : GL_DEPTH_COMPONENT32;
  return 0;
}

}  // namespace

bool GlRenderer::LayerAllowed() const {
  return software_ && !layerUnsupported_ && msaaSamples_ == 0 && viewW_ > 0 && viewH_ > 0;
}

void GlRenderer::ReleaseLayer() {
  if (layerFbo_) glDeleteFramebuffers(1, &layerFbo_);
  if (layerColor_) glDeleteRenderbuffers(1, &layerColor_);
  if (layerDepth_) glDeleteRenderbuffers(1, &layerDepth_);
  layerFbo_ = layerColor_ = layerDepth_ = 0;
  layerW_ = layerH_ = 0;
  layerChecked_ = false;
}

bool GlRenderer::DrawLayer() {
  if (!layerFbo_ || layerW_ != viewW_ || layerH_ != viewH_) {
    ReleaseLayer();
    GLbitfield depthMask = 0;
    const GLenum depthFormat = WindowDepthFormat(&depthMask);
    if (depthFormat == 0) {
      layerUnsupported_ = true;
      return false;
    }
    glGenFramebuffers(1, &layerFbo_);
    glGenRenderbuffers(1, &layerColor_);
    glGenRenderbuffers(1, &layerDepth_);
    glBindRenderbuffer(GL_RENDERBUFFER, layerColor_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, viewW_, viewH_);
    glBindRenderbuffer(GL_RENDERBUFFER, layerDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, depthFormat, viewW_, viewH_);
    glBindFramebuffer(GL_FRAMEBUFFER, layerFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, layerColor_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER,
                              (depthMask & GL_STENCIL_BUFFER_BIT) ? GL_DEPTH_STENCIL_ATTACHMENT
                                                                  : GL_DEPTH_ATTACHMENT,
                              GL_RENDERBUFFER, layerDepth_);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
      ReleaseLayer();
      layerUnsupported_ = true;
      return false;
    }
    layerW_ = viewW_;
    layerH_ = viewH_;
    layerDepthMask_ = depthMask;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, layerFbo_);
  glViewport(0, 0, viewW_, viewH_);
  glDisable(GL_SCISSOR_TEST);
  const platform::TAlphaColor c = scene_.clearColor;
  glClearColor(static_cast<float>((c >> 16) & 0xFF) / 255.0f,
               static_cast<float>((c >> 8) & 0xFF) / 255.0f, static_cast<float>(c & 0xFF) / 255.0f,
               static_cast<float>((c >> 24) & 0xFF) / 255.0f);
  glDepthMask(GL_TRUE);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  const glm::mat4 upright = viewProj_;
  viewProj_ = kUpsideDown * upright;
  glUseProgram(meshProgram_);
  glUniformMatrix4fv(meshUniforms_.viewProj, 1, GL_FALSE, &viewProj_[0][0]);
  for (const SceneDraw& d : sceneDraws_)
    if (d.fromLayer) Draw(d);
  viewProj_ = upright;
  glUseProgram(meshProgram_);
  glUniformMatrix4fv(meshUniforms_.viewProj, 1, GL_FALSE, &viewProj_[0][0]);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(viewX_, viewY_, viewW_, viewH_);
  glEnable(GL_SCISSOR_TEST);
  RENDER_CHECK_GL("steady layer");
  return true;
}

bool GlRenderer::FootprintOfTheRest(int& x0, int& y0, int& x1, int& y1) {
  float left = 1, right = -1, bottom = 1, top = -1;  // normalised device coordinates
  for (const SceneDraw& d : sceneDraws_) {
    if (d.fromLayer) continue;
    const GpuMesh* gpu = Upload(*d.mesh);
    if (!gpu) continue;
    const glm::mat4 mvp = viewProj_ * d.model;
    for (int corner = 0; corner < 8; ++corner) {
      const glm::vec3 p((corner & 1) ? gpu->boundsMax.x : gpu->boundsMin.x,
                        (corner & 2) ? gpu->boundsMax.y : gpu->boundsMin.y,
                        (corner & 4) ? gpu->boundsMax.z : gpu->boundsMin.z);
      const glm::vec4 clip = mvp * glm::vec4(p, 1);
      if (clip.w <= 1e-6f) {  // reaches behind the eye: it may cover anything
        left = bottom = -1;
        right = top = 1;
        break;
      }
      left = std::min(left, clip.x / clip.w);
      right = std::max(right, clip.x / clip.w);
      bottom = std::min(bottom, clip.y / clip.w);
      top = std::max(top, clip.y / clip.w);
    }
  }
  if (left > right || bottom > top) return false;
  // A pixel of margin each side for rounding, clipped to the view.
  auto toPixel = [](float ndc, int origin, int size, float margin) {
    const float p = static_cast<float>(origin) + (ndc * 0.5f + 0.5f) * static_cast<float>(size);
    return static_cast<int>(std::clamp(std::floor(p + margin), static_cast<float>(origin),
                                       static_cast<float>(origin + size)));
  };
  x0 = toPixel(left, viewX_, viewW_, -1);
  x1 = toPixel(right, viewX_, viewW_, 2);
  y0 = toPixel(bottom, viewY_, viewH_, -1);
  y1 = toPixel(top, viewY_, viewH_, 2);
  return x1 > x0 && y1 > y0;
}

bool GlRenderer::CopyLayer() {
  if (!layerChecked_)
    while (glGetError() != GL_NO_ERROR) {
    }
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, layerFbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // Source rows reversed: the layer is upside down.
  glBlitFramebuffer(0, viewH_, viewW_, 0, viewX_, viewY_, viewX_ + viewW_, viewY_ + viewH_,
                    GL_COLOR_BUFFER_BIT, GL_NEAREST);
  // Depth is read only where the rest is drawn; copying it there alone saves a pass over the
  // whole view. Elsewhere the window keeps an older depth that nothing tests against.
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (FootprintOfTheRest(x0, y0, x1, y1)) {
    const int sx0 = x0 - viewX_, sx1 = x1 - viewX_;
    const int sy0 = viewH_ - (y0 - viewY_), sy1 = viewH_ - (y1 - viewY_);
    glBlitFramebuffer(sx0, sy0, sx1, sy1, x0, y0, x1, y1, layerDepthMask_, GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glEnable(GL_SCISSOR_TEST);
  if (!layerChecked_) {
    // A driver that refuses the copy draws every frame whole.
    if (glGetError() != GL_NO_ERROR) {
      ReleaseLayer();
      layerUnsupported_ = true;
      return false;
    }
    layerChecked_ = true;
  }
  return true;
}

}  // namespace render
