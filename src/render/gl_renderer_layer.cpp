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

bool GlRenderer::DrawLayer(const FrameOp& op) {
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
  SetSceneUniforms();
  for (std::size_t i = op.begin; i < op.end; ++i)
    if (sceneDraws_[i].fromLayer) Draw(sceneDraws_[i]);
  viewProj_ = upright;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(viewX_, viewY_, viewW_, viewH_);
  glEnable(GL_SCISSOR_TEST);
  RENDER_CHECK_GL("steady layer");
  return true;
}

// Copies the layer's pixels within clip (window pixels, inside the view) into the window.
bool GlRenderer::CopyLayer(const FrameOp& op, const PixelRect& clip) {
  if (!layerChecked_)
    while (glGetError() != GL_NO_ERROR) {
    }
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, layerFbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // The layer's row r is the view's row viewH - 1 - r: source rows run the other way.
  auto blit = [&](const PixelRect& r, GLbitfield buffers) {
    const int sx0 = r.x0 - viewX_, sx1 = r.x1 - viewX_;
    const int sy0 = viewH_ - (r.y0 - viewY_), sy1 = viewH_ - (r.y1 - viewY_);
    glBlitFramebuffer(sx0, sy0, sx1, sy1, r.x0, r.y0, r.x1, r.y1, buffers, GL_NEAREST);
  };
  blit(clip, GL_COLOR_BUFFER_BIT);
  // Depth is read only where the rest is drawn; copying it there alone saves a pass over the
  // whole view. Elsewhere the window keeps an older depth that nothing tests against.
  PixelRect rest;
  for (std::size_t i = op.begin; i < op.end; ++i)
    if (!sceneDraws_[i].fromLayer) rest = rest.Union(sceneDraws_[i].footprint);
  rest = rest.Intersection(clip);
  if (!rest.Empty()) blit(rest, layerDepthMask_);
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
