// The OpenGL back end: set-up, reading the frame back, and the scene's draws as they are
// recorded. The 2D canvas's recording is in gl_renderer_2d.cpp, the frame in
// gl_renderer_frame.cpp, the painting in gl_painter.cpp.
#include "render/gl_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/shader.h"

namespace render {

using platform::TAlphaColor;

namespace {

// The white lit material used when an object has none.
const platform::TLightMaterialSource& PlainMaterial() {
  static const platform::TLightMaterialSource material;
  return material;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Set-up

GlRenderer::GlRenderer() {
  // Room for a busy frame (the history reserves its own), so steady frames do not allocate.
  frame_.Reserve();
}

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
  driverSurface_.Detect();
  RENDER_CHECK_GL("renderer set-up");
  ready_ = true;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Frames

std::vector<std::uint8_t> GlRenderer::ReadPixels(int& w, int& h) {
  w = drawableW_;
  h = drawableH_;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
  if (pixels.empty()) return pixels;
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  if (firstPixelMarked_) std::memcpy(pixels.data(), &firstPixelPainted_, 4);
  // GL's rows run bottom to top.
  const std::size_t row = static_cast<std::size_t>(w) * 4;
  std::vector<std::uint8_t> swap(row);
  for (int y = 0; y < h / 2; ++y) {
    std::uint8_t* a = pixels.data() + row * y;
    std::uint8_t* b = pixels.data() + row * (h - 1 - y);
    std::copy(a, a + row, swap.data());
    std::copy(b, b + row, a);
    std::copy(swap.data(), swap.data() + row, b);
  }
  RENDER_CHECK_GL("read pixels");
  return pixels;
}

// ---------------------------------------------------------------------------------------------
// 3D

void GlRenderer::BeginScene(const platform::SceneSetup& setup) {
  if (inScene_) EndScene();
  Close2D();  // 2D drawn before this scene stays under it
  inScene_ = true;
  openScene_ = setup;
  sceneBegin_ = frame_.draws.size();
}

void GlRenderer::DrawMesh(const core::Mesh& mesh, const glm::mat4& model,
                          const platform::TLightMaterialSource* material, float opacity) {
  if (!inScene_ || opacity <= 0 || mesh.indices.empty()) return;  // nothing to see, nothing to hide
  const platform::TLightMaterialSource& m = material ? *material : PlainMaterial();
  SceneDraw& d = frame_.draws.emplace_back();
  d.look.mesh = &mesh;
  d.look.meshStamp = mesh.Stamp();
  d.look.model = model;
  d.look.material = material;
  d.look.emissive = m.Emissive;
  d.look.ambient = m.Ambient;
  d.look.diffuse = m.Diffuse;
  d.look.specular = m.Specular;
  d.look.shininess = m.Shininess;
  d.look.texture = m.Texture.get();
  d.look.textureStamp = d.look.texture ? d.look.texture->Stamp() : 0;
  d.look.opacity = opacity;
  d.look.lines = false;
  d.translucent = opacity < 1;
}

void GlRenderer::DrawLines(const core::Mesh& mesh, const glm::mat4& model, TAlphaColor color,
                           float opacity) {
  if (!inScene_ || opacity <= 0 || mesh.indices.empty()) return;
  SceneDraw& d = frame_.draws.emplace_back();
  d.look.mesh = &mesh;
  d.look.meshStamp = mesh.Stamp();
  d.look.model = model;
  d.look.lineColor = color;
  d.look.opacity = opacity;
  d.look.lines = true;
  d.translucent = opacity < 1 || (color >> 24) < 0xFF;
}

void GlRenderer::EndScene() {
  if (!inScene_) return;
  inScene_ = false;
  FrameOp op;
  op.scene = true;
  op.begin = sceneBegin_;
  op.end = frame_.draws.size();
  op.view.setup = openScene_;
  // The view's rectangle in pixels; GL counts rows from the bottom.
  const int x0 = static_cast<int>(std::lround(openScene_.viewRect.Left * scale_));
  const int y0 = static_cast<int>(std::lround(openScene_.viewRect.Top * scale_));
  const int x1 = static_cast<int>(std::lround(openScene_.viewRect.Right * scale_));
  const int y1 = static_cast<int>(std::lround(openScene_.viewRect.Bottom * scale_));
  op.view.x = x0;
  op.view.y = drawableH_ - y1;
  op.view.width = std::max(0, x1 - x0);
  op.view.height = std::max(0, y1 - y0);
  frame_.ops.push_back(op);
}

}  // namespace render
