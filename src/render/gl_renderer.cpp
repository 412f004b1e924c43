// The OpenGL back end: set-up and reading the frame back. The 2D canvas's text is laid out in
// gl_renderer_2d.cpp, a frame is conducted in gl_renderer_frame.cpp, recorded in
// frame_recorder.cpp and painted in gl_painter.cpp.
#include "render/gl_renderer.h"

#include <epoxy/gl.h>

#include "render/shader.h"

namespace render {

GlRenderer::GlRenderer(PartialFrames partialFrames) : partialFrames_(partialFrames) {}

GlRenderer::~GlRenderer() { Release(); }

void GlRenderer::Release() {
  msaa_.Release();
  painter_.Release();
  ready_ = false;
}

bool GlRenderer::Init(std::string* error) {
  Release();
  if (!atlas_.Init(error)) return false;
  // Smooth edges where the GPU does it cheaply; a software rasteriser pays for every sample.
  const auto* rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string name = rendererName ? rendererName : "";
  software_ = name.find("llvmpipe") != std::string::npos ||
              name.find("softpipe") != std::string::npos ||
              name.find("swrast") != std::string::npos;
  if (!painter_.Init(atlas_, software_, error)) return false;
  atlas_.TakeDirty();  // the painter uploaded the atlas as it is
  msaa_.Choose(software_);
  surface_.Detect();
  // Painting in part pays where every pixel costs CPU and frames go straight to the window; a
  // GPU's buffers are never known to hold anything.
  paintInPart_ = partialFrames_ == PartialFrames::Auto && software_ && msaa_.Samples() == 0;
  RENDER_CHECK_GL("renderer set-up");
  ready_ = true;
  return true;
}

std::vector<std::uint8_t> GlRenderer::ReadPixels(int& w, int& h) {
  w = recorder_.Size().drawableW;
  h = recorder_.Size().drawableH;
  std::vector<std::uint8_t> pixels = backBuffer_.ReadPixels(w, h);
  RENDER_CHECK_GL("read pixels");
  return pixels;
}

}  // namespace render
