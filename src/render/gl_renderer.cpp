// The OpenGL back end: set-up, the scene's draws (lit meshes, unlit lines) and the uploads of
// meshes and images. The 2D canvas is in gl_renderer_2d.cpp, the frame in gl_renderer_frame.cpp.
#include "render/gl_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "render/colour.h"
#include "render/shader.h"

namespace render {

using platform::TAlphaColor;
using platform::TRectF;
using platform::TTextAlign;

namespace {

// ---------------------------------------------------------------------------------------------
// Shaders

// Lighting happens per vertex in the scene frame; only the texture is looked up per pixel.
constexpr const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform vec3 uEye;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform int uLit;
uniform vec3 uEmissive;
uniform vec3 uAmbient;
uniform vec3 uDiffuse;
uniform vec3 uSpecular;
uniform float uShininess;
out vec3 vColor;
out vec2 vUv;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  gl_Position = uViewProj * world;
  vec3 color = uEmissive + uAmbient;
  if (uLit != 0) {
    vec3 n = normalize(uNormalMatrix * aNormal);
    float nl = dot(n, uToLight);
    if (nl > 0.0) {
      color += uDiffuse * uLightColor * nl;
      vec3 h = normalize(uToLight + normalize(uEye - world.xyz));
      float nh = max(dot(n, h), 0.0);
      color += uSpecular * (uShininess > 0.0 ? pow(nh, uShininess) : 1.0);
    }
  } else {
    color += uDiffuse;
  }
  vColor = clamp(color, 0.0, 1.0);
  vUv = aUv;
}
)";

constexpr const char* kMeshFragment = R"(#version 330 core
in vec3 vColor;
in vec2 vUv;
uniform int uTextured;
uniform sampler2D uTexture;
uniform float uOpacity;
out vec4 fragColor;
void main() {
  vec4 color = vec4(vColor, 1.0);
  if (uTextured != 0) color *= texture(uTexture, vUv);
  fragColor = color * uOpacity;
}
)";

constexpr const char* kLineVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uMvp;
void main() { gl_Position = uMvp * vec4(aPosition, 1.0); }
)";

constexpr const char* kLineFragment = R"(#version 330 core
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";

// Coverage of each 2D shape from its signed distance, in pixels, so edges are anti-aliased at
// any display scale. Glyphs take their coverage from the atlas.
constexpr const char* kCanvasVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec4 aShape;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec2 aUv;
layout(location = 5) in float aKind;
uniform vec2 uWindowSize;
out vec2 vLocal;
out vec4 vShape;
out vec4 vColor;
out vec2 vUv;
flat out int vKind;
void main() {
  gl_Position = vec4(aPosition.x / uWindowSize.x * 2.0 - 1.0,
                     1.0 - aPosition.y / uWindowSize.y * 2.0, 0.0, 1.0);
  vLocal = aLocal;
  vShape = aShape;
  vColor = aColor;
  vUv = aUv;
  vKind = int(aKind + 0.5);
}
)";

constexpr const char* kCanvasFragment = R"(#version 330 core
in vec2 vLocal;
in vec4 vShape;
in vec4 vColor;
in vec2 vUv;
flat in int vKind;
uniform sampler2D uAtlas;
uniform float uScale;
out vec4 fragColor;
float roundRect(vec2 p, vec2 halfSize, float radius) {
  radius = clamp(radius, 0.0, min(halfSize.x, halfSize.y));
  vec2 q = abs(p) - halfSize + radius;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
}
void main() {
  float coverage;
  if (vKind == 3) {
    coverage = texture(uAtlas, vUv).r;
  } else {
    float d;
    if (vKind == 2) {
      // Distance to the ellipse estimated from its implicit function and gradient.
      vec2 radii = max(vShape.xy, vec2(1e-4));
      float k = length(vLocal / radii);
      float g = length(vLocal / (radii * radii));
      d = k < 0.5 ? -1e4 : (k - 1.0) * k / g;
    } else {
      d = roundRect(vLocal, vShape.xy, vShape.z);
      if (vKind == 1) d = abs(d + vShape.w * 0.5) - vShape.w * 0.5;
    }
    coverage = clamp(0.5 - d * uScale, 0.0, 1.0);
  }
  fragColor = vColor * coverage;
}
)";

// Copies the cached 2D image texel for pixel (over kRectVertexShader): no filtering, so the
// copy is exact.
constexpr const char* kOverlayFragment = R"(#version 330 core
uniform sampler2D uImage;
uniform ivec2 uOffset;
out vec4 fragColor;
void main() { fragColor = texelFetch(uImage, ivec2(gl_FragCoord.xy) - uOffset, 0); }
)";

// ---------------------------------------------------------------------------------------------
// Helpers

void SetRgb(int location, TAlphaColor c) {
  const Rgba v = Unpack(c);
  glUniform3f(location, v.r, v.g, v.b);
}

// The white lit material used when an object has none.
const platform::TLightMaterialSource& PlainMaterial() {
  static const platform::TLightMaterialSource material;
  return material;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Set-up

GlRenderer::GlRenderer() {
  // Room for a busy frame and the one before, so steady frames do not allocate.
  frame_.Reserve();
  previous_.Reserve();
  translucent_.reserve(64);
  // Room for a frame's worth of deaths: a whole scene torn down between two frames.
  deadVertexArrays_.reserve(256);
  deadBuffers_.reserve(512);
  deadTextures_.reserve(64);
}

GlRenderer::~GlRenderer() { Release(); }

void GlRenderer::ReleaseMsaaTarget() {
  if (msaaFbo_) glDeleteFramebuffers(1, &msaaFbo_);
  if (msaaColor_) glDeleteRenderbuffers(1, &msaaColor_);
  if (msaaDepth_) glDeleteRenderbuffers(1, &msaaDepth_);
  msaaFbo_ = msaaColor_ = msaaDepth_ = 0;
  msaaW_ = msaaH_ = 0;
}

bool GlRenderer::BindMsaaTarget(int w, int h) {
  if (msaaFbo_ && w == msaaW_ && h == msaaH_) {
    glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo_);
    return true;
  }
  ReleaseMsaaTarget();
  glGenFramebuffers(1, &msaaFbo_);
  glGenRenderbuffers(1, &msaaColor_);
  glGenRenderbuffers(1, &msaaDepth_);
  glBindRenderbuffer(GL_RENDERBUFFER, msaaColor_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, msaaSamples_, GL_RGBA8, w, h);
  glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, msaaSamples_, GL_DEPTH_COMPONENT24, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    // Drawn straight to the window from now on, without smoothing.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ReleaseMsaaTarget();
    msaaSamples_ = 0;
    return false;
  }
  msaaW_ = w;
  msaaH_ = h;
  return true;
}

void GlRenderer::ReleaseOverlayCache() {
  if (overlayFbo_) glDeleteFramebuffers(1, &overlayFbo_);
  if (overlayTexture_) glDeleteTextures(1, &overlayTexture_);
  overlayFbo_ = overlayTexture_ = 0;
  overlayTextureW_ = overlayTextureH_ = 0;
  overlayImageValid_ = false;
  overlayBatch_.clear();
}

void GlRenderer::Release() {
  ReleaseMsaaTarget();
  ReleaseOverlayCache();
  if (overlayVao_) glDeleteVertexArrays(1, &overlayVao_);
  if (overlayProgram_) glDeleteProgram(overlayProgram_);
  overlayVao_ = overlayProgram_ = 0;
  ReleaseCaches();
  if (!ready_ && !meshProgram_ && !lineProgram_ && !canvasProgram_) return;
  if (canvasVao_) glDeleteVertexArrays(1, &canvasVao_);
  if (canvasVbo_) glDeleteBuffers(1, &canvasVbo_);
  if (canvasIbo_) glDeleteBuffers(1, &canvasIbo_);
  if (atlasTexture_) glDeleteTextures(1, &atlasTexture_);
  if (meshProgram_) glDeleteProgram(meshProgram_);
  if (lineProgram_) glDeleteProgram(lineProgram_);
  if (canvasProgram_) glDeleteProgram(canvasProgram_);
  canvasVao_ = canvasVbo_ = canvasIbo_ = atlasTexture_ = 0;
  meshProgram_ = lineProgram_ = canvasProgram_ = 0;
  ready_ = false;
}

bool GlRenderer::Init(std::string* error) {
  Release();
  meshProgram_ = BuildProgram("mesh", kMeshVertex, kMeshFragment, error);
  if (meshProgram_) lineProgram_ = BuildProgram("line", kLineVertex, kLineFragment, error);
  if (lineProgram_) canvasProgram_ = BuildProgram("2D", kCanvasVertex, kCanvasFragment, error);
  if (canvasProgram_)
    overlayProgram_ = BuildProgram("2D image", kRectVertexShader, kOverlayFragment, error);
  if (!canvasProgram_) {
    Release();
    return false;
  }
  if (!atlas_.Init(error)) {
    Release();
    return false;
  }

  // Smooth edges where the GPU does it cheaply; a software rasteriser pays for every sample.
  const auto* rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string name = rendererName ? rendererName : "";
  software_ = name.find("llvmpipe") != std::string::npos ||
              name.find("softpipe") != std::string::npos ||
              name.find("swrast") != std::string::npos;
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  msaaSamples_ = software_ || maxSamples < 2 ? 0 : (maxSamples < 4 ? maxSamples : 4);
  driverSurface_.Detect();

  auto& u = meshUniforms_;
  const GLuint p = meshProgram_;
  u.model = glGetUniformLocation(p, "uModel");
  u.viewProj = glGetUniformLocation(p, "uViewProj");
  u.normalMatrix = glGetUniformLocation(p, "uNormalMatrix");
  u.eye = glGetUniformLocation(p, "uEye");
  u.toLight = glGetUniformLocation(p, "uToLight");
  u.lightColor = glGetUniformLocation(p, "uLightColor");
  u.lit = glGetUniformLocation(p, "uLit");
  u.emissive = glGetUniformLocation(p, "uEmissive");
  u.ambient = glGetUniformLocation(p, "uAmbient");
  u.diffuse = glGetUniformLocation(p, "uDiffuse");
  u.specular = glGetUniformLocation(p, "uSpecular");
  u.shininess = glGetUniformLocation(p, "uShininess");
  u.textured = glGetUniformLocation(p, "uTextured");
  u.texture = glGetUniformLocation(p, "uTexture");
  u.opacity = glGetUniformLocation(p, "uOpacity");
  lineMvp_ = glGetUniformLocation(lineProgram_, "uMvp");
  lineColor_ = glGetUniformLocation(lineProgram_, "uColor");
  canvasWindowSize_ = glGetUniformLocation(canvasProgram_, "uWindowSize");
  canvasScale_ = glGetUniformLocation(canvasProgram_, "uScale");
  canvasAtlas_ = glGetUniformLocation(canvasProgram_, "uAtlas");
  overlayRect_ = glGetUniformLocation(overlayProgram_, "uRect");
  overlayOffset_ = glGetUniformLocation(overlayProgram_, "uOffset");
  glUseProgram(overlayProgram_);
  glUniform1i(glGetUniformLocation(overlayProgram_, "uImage"), 0);
  glGenVertexArrays(1, &overlayVao_);
  overlayBatch_.reserve(4096);
  glUseProgram(meshProgram_);
  glUniform1i(u.texture, 0);
  glUseProgram(canvasProgram_);
  glUniform1i(canvasAtlas_, 0);
  glUseProgram(0);

  // The 2D batch: one interleaved vertex buffer, quads indexed 0-1-2, 0-2-3.
  glGenVertexArrays(1, &canvasVao_);
  glGenBuffers(1, &canvasVbo_);
  glGenBuffers(1, &canvasIbo_);
  glBindVertexArray(canvasVao_);
  glBindBuffer(GL_ARRAY_BUFFER, canvasVbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, canvasIbo_);
  auto attribute = [](GLuint index, GLint size, std::size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(sizeof(Vertex2D)),
                          reinterpret_cast<const void*>(offset));
  };
  attribute(0, 2, offsetof(Vertex2D, x));
  attribute(1, 2, offsetof(Vertex2D, localX));
  attribute(2, 4, offsetof(Vertex2D, halfW));
  attribute(3, 4, offsetof(Vertex2D, r));
  attribute(4, 2, offsetof(Vertex2D, u));
  attribute(5, 1, offsetof(Vertex2D, kind));
  glBindVertexArray(0);
  canvasVboCapacity_ = 0;
  canvasIboQuads_ = 0;

  // The glyph atlas: one channel of coverage, uploaded again whenever glyphs are added.
  glGenTextures(1, &atlasTexture_);
  glBindTexture(GL_TEXTURE_2D, atlasTexture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas_.Size(), atlas_.Size(), 0, GL_RED, GL_UNSIGNED_BYTE,
               atlas_.Pixels().data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  atlas_.TakeDirty();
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

void GlRenderer::Draw(const SceneDraw& d) {
  if (d.look.lines || d.look.mesh->primitive == core::Mesh::Primitive::Lines)
    DrawLinesNow(d);
  else
    DrawMeshNow(d);
}

void GlRenderer::DrawMeshNow(const SceneDraw& d) {
  const GpuMesh* gpu = Upload(*d.look.mesh);
  if (!gpu) return;
  const auto& u = meshUniforms_;
  const float opacity = d.look.opacity;
  glUseProgram(meshProgram_);
  glUniformMatrix4fv(u.model, 1, GL_FALSE, &d.look.model[0][0]);
  // Inverse transpose keeps normals perpendicular under non-uniform scales.
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(d.look.model)));
  glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, &normalMatrix[0][0]);
  SetRgb(u.emissive, d.look.emissive);
  SetRgb(u.ambient, d.look.ambient);
  SetRgb(u.diffuse, d.look.diffuse);
  SetRgb(u.specular, d.look.specular);
  glUniform1f(u.shininess, static_cast<float>(d.look.shininess));
  glUniform1f(u.opacity, opacity);
  bool opaqueTexture = false;
  const unsigned int texture = d.look.texture ? TextureFor(*d.look.texture, &opaqueTexture) : 0;
  // An opaque surface replaces what is behind it: blending it would only cost a software
  // rasteriser a read of the frame for every pixel, for the same result.
  if (opacity >= 1 && (!texture || opaqueTexture))
    glDisable(GL_BLEND);
  else
    glEnable(GL_BLEND);
  glUniform1i(u.textured, texture ? 1 : 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glBindVertexArray(gpu->vao);
  const auto count = static_cast<GLsizei>(gpu->indexCount);
  if (opacity < 1) {
    // Only the nearest surface of a translucent object blends over what lies behind it: lay
    // down its depth first, then draw the colour where it is the front. Without this its back
    // faces would show through and double its opacity.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
    glDepthFunc(GL_LESS);
  } else {
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
  }
  glBindVertexArray(0);
  glEnable(GL_BLEND);  // lines and the 2D canvas blend
  RENDER_CHECK_GL("draw mesh");
}

void GlRenderer::DrawLinesNow(const SceneDraw& d) {
  const GpuMesh* gpu = Upload(*d.look.mesh);
  if (!gpu) return;
  glUseProgram(lineProgram_);
  const glm::mat4 mvp = viewProj_ * d.look.model;
  glUniformMatrix4fv(lineMvp_, 1, GL_FALSE, &mvp[0][0]);
  // A triangle mesh made of lines and drawn as a mesh is white.
  const Rgba c = Unpack(d.look.lines ? d.look.lineColor : TAlphaColor(0xFFFFFFFF));
  const float a = c.a * d.look.opacity;
  glUniform4f(lineColor_, c.r * a, c.g * a, c.b * a, a);
  glBindVertexArray(gpu->vao);
  const GLenum mode =
      d.look.mesh->primitive == core::Mesh::Primitive::Lines ? GL_LINES : GL_TRIANGLES;
  glDrawElements(mode, static_cast<GLsizei>(gpu->indexCount), GL_UNSIGNED_INT, nullptr);
  glBindVertexArray(0);
  RENDER_CHECK_GL("draw lines");
}

// ---------------------------------------------------------------------------------------------
// Uploads of meshes and images

const GlRenderer::GpuMesh* GlRenderer::Upload(const core::Mesh& mesh) {
  if (mesh.vertices.empty() || mesh.indices.empty()) return nullptr;
  auto [entry, added] = meshes_.try_emplace(&mesh);
  GpuMesh& gpu = entry->second;
  if (!added && gpu.stamp == mesh.Stamp()) return &gpu;
  if (added) {
    glGenVertexArrays(1, &gpu.vao);
    glGenBuffers(1, &gpu.vbo);
    glGenBuffers(1, &gpu.ibo);
    cached_.vertexArrays += 1;
    cached_.buffers += 2;
    mesh.AttachReleaseSink(this);
  }
  glBindVertexArray(gpu.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
  glBufferData(GL_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(core::Vertex)),
               mesh.vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
               mesh.indices.data(), GL_STATIC_DRAW);
  if (added) {
    const auto stride = static_cast<GLsizei>(sizeof(core::Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(core::Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(core::Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(core::Vertex, uv)));
  }
  glBindVertexArray(0);
  gpu.stamp = mesh.Stamp();
  gpu.indexCount = mesh.indices.size();
  RENDER_CHECK_GL("upload mesh");
  return &gpu;
}

void GlRenderer::GpuResourceReleased(const core::GpuResource* resource) {
  // No GL here: the context may not be current. A resource is a mesh or an image, never both.
  if (auto mesh = meshes_.find(resource); mesh != meshes_.end()) {
    deadVertexArrays_.push_back(mesh->second.vao);
    deadBuffers_.push_back(mesh->second.vbo);
    deadBuffers_.push_back(mesh->second.ibo);
    meshes_.erase(mesh);
  } else if (auto texture = textures_.find(resource); texture != textures_.end()) {
    deadTextures_.push_back(texture->second.id);
    textures_.erase(texture);
  }
}

void GlRenderer::DeleteDeadObjects() {
  if (!deadVertexArrays_.empty()) {
    glDeleteVertexArrays(static_cast<GLsizei>(deadVertexArrays_.size()), deadVertexArrays_.data());
    cached_.vertexArrays -= static_cast<int>(deadVertexArrays_.size());
    deadVertexArrays_.clear();
  }
  if (!deadBuffers_.empty()) {
    glDeleteBuffers(static_cast<GLsizei>(deadBuffers_.size()), deadBuffers_.data());
    cached_.buffers -= static_cast<int>(deadBuffers_.size());
    deadBuffers_.clear();
  }
  if (!deadTextures_.empty()) {
    glDeleteTextures(static_cast<GLsizei>(deadTextures_.size()), deadTextures_.data());
    cached_.textures -= static_cast<int>(deadTextures_.size());
    deadTextures_.clear();
  }
}

// Every upload goes, and the objects still alive forget this renderer.
void GlRenderer::ReleaseCaches() {
  for (auto& [resource, gpu] : meshes_) {
    resource->DetachReleaseSink(this);
    deadVertexArrays_.push_back(gpu.vao);
    deadBuffers_.push_back(gpu.vbo);
    deadBuffers_.push_back(gpu.ibo);
  }
  meshes_.clear();
  for (auto& [resource, texture] : textures_) {
    resource->DetachReleaseSink(this);
    deadTextures_.push_back(texture.id);
  }
  textures_.clear();
  DeleteDeadObjects();
}

namespace {

// Halves an RGBA8 image with a 2 x 2 box filter (odd edges repeat their last row or column).
void HalveImage(const std::vector<std::uint8_t>& from, int w, int h, std::vector<std::uint8_t>& to,
                int& tw, int& th) {
  tw = w > 1 ? w / 2 : 1;
  th = h > 1 ? h / 2 : 1;
  to.resize(static_cast<std::size_t>(tw) * th * 4);
  for (int y = 0; y < th; ++y) {
    const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
    for (int x = 0; x < tw; ++x) {
      const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
      for (int c = 0; c < 4; ++c) {
        const auto at = [&](int px, int py) {
          return static_cast<unsigned>(from[(static_cast<std::size_t>(py) * w + px) * 4 + c]);
        };
        const unsigned sum = at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1);
        to[(static_cast<std::size_t>(y) * tw + x) * 4 + c] = static_cast<std::uint8_t>((sum + 2) / 4);
      }
    }
  }
}

}  // namespace

// The mip chain is built here rather than by glGenerateMipmap: a software GL compiles a blit
// program for that call, which costs the first frame about a tenth of a second. With storage
// made beforehand each level is copied into it; otherwise each level defines its own.
void GlRenderer::UploadMipLevels(const core::TBitmap& bitmap, bool intoStorage) {
  std::vector<std::uint8_t> level, next;
  int w = bitmap.width, h = bitmap.height;
  for (int index = 1; w > 1 || h > 1; ++index) {
    int nw = 0, nh = 0;
    // The first halving reads the image itself rather than a copy of it.
    HalveImage(index == 1 ? bitmap.rgba : level, w, h, next, nw, nh);
    if (intoStorage)
      glTexSubImage2D(GL_TEXTURE_2D, index, 0, 0, nw, nh, GL_RGBA, GL_UNSIGNED_BYTE, next.data());
    else
      glTexImage2D(GL_TEXTURE_2D, index, GL_RGBA8, nw, nh, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   next.data());
    level.swap(next);
    w = nw;
    h = nh;
  }
}

bool GlRenderer::HoldsUpload(const core::TBitmap& bitmap) const {
  const auto found = textures_.find(&bitmap);
  return found != textures_.end() && found->second.stamp == bitmap.Stamp();
}

unsigned int GlRenderer::TextureFor(const core::TBitmap& bitmap, bool* opaque) {
  if (opaque) *opaque = false;
  // An upload stands for its image while the stamp is the same, even once the pixels are gone.
  if (const auto found = textures_.find(&bitmap);
      found != textures_.end() && found->second.stamp == bitmap.Stamp()) {
    if (opaque) *opaque = found->second.opaque;
    return found->second.id;
  }
  if (bitmap.IsEmpty() ||
      bitmap.rgba.size() < static_cast<std::size_t>(bitmap.width) * bitmap.height * 4)
    return 0;
  auto [entry, added] = textures_.try_emplace(&bitmap);
  GpuTexture& texture = entry->second;
  // Storage for the whole chain at once, where the driver has it: level by level, a driver may
  // hold each level apart and then copy them all into one texture, twice the memory at start.
  const bool storage = epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_texture_storage");
  if (added) {
    cached_.textures += 1;
    bitmap.AttachReleaseSink(this);
  } else if (storage) {
    glDeleteTextures(1, &texture.id);  // storage once made keeps its size: a new texture
  }
  if (added || storage) glGenTextures(1, &texture.id);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (storage) {
    int levels = 1;
    while ((std::max(bitmap.width, bitmap.height) >> levels) > 0) ++levels;
    glTexStorage2D(GL_TEXTURE_2D, levels, GL_RGBA8, bitmap.width, bitmap.height);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, bitmap.width, bitmap.height, GL_RGBA,
                    GL_UNSIGNED_BYTE, bitmap.rgba.data());
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, bitmap.width, bitmap.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, bitmap.rgba.data());
  }
  UploadMipLevels(bitmap, storage);
  // Blending two mip levels doubles a software rasteriser's texture work on every pixel of
  // the table; the nearest level alone looks the same on the table's fine grain.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  software_ ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  texture.stamp = bitmap.Stamp();
  texture.opaque = true;
  const std::size_t texels = static_cast<std::size_t>(bitmap.width) * bitmap.height;
  for (std::size_t i = 0; i < texels && texture.opaque; ++i)
    texture.opaque = bitmap.rgba[i * 4 + 3] == 0xFF;
  if (opaque) *opaque = texture.opaque;
  RENDER_CHECK_GL("upload texture");
  return texture.id;
}

}  // namespace render
