// The steady layer's GL side: colour and depth textures the size of the 3D view holding the draws
// that stayed the same, copied into the window at the start of each scene by one draw. Only on a
// software rasteriser, where shading the table again costs more than copying it; a GPU draws the
// whole scene as before.
#include <epoxy/gl.h>

#include <string>

#include "render/gl_renderer.h"
#include "render/shader.h"

namespace render {

namespace {

// Turns the picture upside down (clip-space y). The layer is drawn this way and copied back
// with a flip: Mesa's window buffers run top to bottom and its framebuffers bottom to top, so
// the layer's pixels then come out of the rasteriser exactly as they would in the window.
const glm::mat4 kUpsideDown(1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);

// The copy is a draw (over kRectVertexShader) rather than glBlitFramebuffer: a software
// rasteriser finishes its work in progress and wakes its threads whenever a blit switches
// framebuffers, twice per blit.
constexpr const char* kCopyFragment = R"(#version 330 core
uniform sampler2D uColour;
uniform sampler2D uDepth;
uniform ivec3 uView;  // the view's left and bottom pixel, and its height
out vec4 fragColor;
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy) - uView.xy;
  p.y = uView.z - 1 - p.y;  // the layer is upside down
  fragColor = texelFetch(uColour, p, 0);
  gl_FragDepth = texelFetch(uDepth, p, 0).r;
}
)";

unsigned int MakeTexture(GLenum format, GLenum pixelFormat, GLenum type, int w, int h) {
  unsigned int texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), w, h, 0, pixelFormat, type, nullptr);
  // Read texel for texel; without mip levels the texture must not ask for them.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return texture;
}

}  // namespace

bool GlRenderer::LayerAllowed() const {
  return software_ && !layerUnsupported_ && msaaSamples_ == 0 && viewW_ > 0 && viewH_ > 0;
}

void GlRenderer::ReleaseLayer() {
  if (layerFbo_) glDeleteFramebuffers(1, &layerFbo_);
  if (layerColor_) glDeleteTextures(1, &layerColor_);
  if (layerDepth_) glDeleteTextures(1, &layerDepth_);
  if (layerProgram_) glDeleteProgram(layerProgram_);
  layerFbo_ = layerColor_ = layerDepth_ = layerProgram_ = 0;
  layerW_ = layerH_ = 0;
}

bool GlRenderer::DrawLayer(const FrameOp& op) {
  if (!layerProgram_) {
    std::string error;
    layerProgram_ = BuildProgram("layer copy", kRectVertexShader, kCopyFragment, &error);
    if (!layerProgram_) {
      layerUnsupported_ = true;
      return false;
    }
    layerRect_ = glGetUniformLocation(layerProgram_, "uRect");
    layerView_ = glGetUniformLocation(layerProgram_, "uView");
    glUseProgram(layerProgram_);
    glUniform1i(glGetUniformLocation(layerProgram_, "uColour"), 0);
    glUniform1i(glGetUniformLocation(layerProgram_, "uDepth"), 1);
  }
  bool whole = layer_.RedrawWhole();
  if (!layerFbo_ || layerW_ != viewW_ || layerH_ != viewH_) {
    whole = true;
    if (layerFbo_) glDeleteFramebuffers(1, &layerFbo_);
    if (layerColor_) glDeleteTextures(1, &layerColor_);
    if (layerDepth_) glDeleteTextures(1, &layerDepth_);
    glActiveTexture(GL_TEXTURE0);
    layerColor_ = MakeTexture(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, viewW_, viewH_);
    // The window's depth has 24 bits: the same quantisation makes the same depth test.
    layerDepth_ = MakeTexture(GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, viewW_,
                              viewH_);
    glGenFramebuffers(1, &layerFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, layerFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, layerColor_, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, layerDepth_, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
      ReleaseLayer();
      layerUnsupported_ = true;
      return false;
    }
    layerW_ = viewW_;
    layerH_ = viewH_;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, layerFbo_);
  glViewport(0, 0, viewW_, viewH_);
  if (whole) {
    glDisable(GL_SCISSOR_TEST);
  } else {
    // Only where draws joined or left; the layer's rows run the other way from the window's.
    const PixelRect area =
        layer_.RedrawArea().Intersection({viewX_, viewY_, viewX_ + viewW_, viewY_ + viewH_});
    if (area.Empty()) {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      return true;
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(area.x0 - viewX_, viewH_ - (area.y1 - viewY_), area.x1 - area.x0, area.y1 - area.y0);
  }
  const platform::TAlphaColor c = scene_.clearColor;
  glClearColor(static_cast<float>((c >> 16) & 0xFF) / 255.0f,
               static_cast<float>((c >> 8) & 0xFF) / 255.0f, static_cast<float>(c & 0xFF) / 255.0f,
               static_cast<float>((c >> 24) & 0xFF) / 255.0f);
  glDepthMask(GL_TRUE);
  glClearDepth(1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  const glm::mat4 upright = viewProj_;
  viewProj_ = kUpsideDown * upright;
  SetSceneUniforms();
  for (std::size_t i = op.begin; i < op.end; ++i)
    if (sceneDraws_[i].fromLayer) Draw(sceneDraws_[i]);
  viewProj_ = upright;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  glViewport(viewX_, viewY_, viewW_, viewH_);
  RENDER_CHECK_GL("steady layer");
  return true;
}

// Copies the layer's colour and depth within clip (window pixels, inside the view) into the
// window; the caller's scissor is clip.
void GlRenderer::CopyLayer(const PixelRect& clip) {
  glViewport(0, 0, drawableW_, drawableH_);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_ALWAYS);
  glDepthMask(GL_TRUE);
  glUseProgram(layerProgram_);
  const float w = static_cast<float>(drawableW_), h = static_cast<float>(drawableH_);
  glUniform4f(layerRect_, static_cast<float>(clip.x0) / w * 2 - 1,
              static_cast<float>(clip.y0) / h * 2 - 1, static_cast<float>(clip.x1) / w * 2 - 1,
              static_cast<float>(clip.y1) / h * 2 - 1);
  glUniform3i(layerView_, viewX_, viewY_, viewH_);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, layerDepth_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, layerColor_);
  glBindVertexArray(overlayVao_);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glBindVertexArray(0);
  glDepthFunc(GL_LESS);
  glEnable(GL_BLEND);
  glViewport(viewX_, viewY_, viewW_, viewH_);
  RENDER_CHECK_GL("steady layer copy");
}

}  // namespace render
