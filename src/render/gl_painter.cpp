#include "render/gl_painter.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>

#include "render/colour.h"
#include "render/shader.h"

namespace render {

namespace {

void SetRgb(int location, platform::TAlphaColor c) {
  const Rgba v = Unpack(c);
  glUniform3f(location, v.r, v.g, v.b);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Set-up

GlPainter::GlPainter() { translucent_.reserve(64); }

GlPainter::~GlPainter() { Release(); }

void GlPainter::Release() {
  overlay_.Release();
  cache_.ReleaseAll();
  if (canvasVao_) glDeleteVertexArrays(1, &canvasVao_);
  if (canvasVbo_) glDeleteBuffers(1, &canvasVbo_);
  if (canvasIbo_) glDeleteBuffers(1, &canvasIbo_);
  if (atlasTexture_) glDeleteTextures(1, &atlasTexture_);
  canvasVao_ = canvasVbo_ = canvasIbo_ = atlasTexture_ = 0;
  programs_.Release();
  ready_ = false;
}

bool GlPainter::Init(const text::GlyphAtlas& atlas, bool software, std::string* error) {
  Release();
  if (!programs_.Build(error)) return false;
  software_ = software;
  cache_.SetSoftware(software);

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
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.Size(), atlas.Size(), 0, GL_RED, GL_UNSIGNED_BYTE,
               atlas.Pixels().data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  RENDER_CHECK_GL("painter set-up");
  ready_ = true;
  return true;
}

// ---------------------------------------------------------------------------------------------
// A frame

void GlPainter::Prepare(const FrameRecord& frame, text::GlyphAtlas& atlas, unsigned int window) {
  Upload2D(frame, atlas);

  overlayCached_ = false;
  if (frame.ops.empty() || frame.ops.back().scene) return;
  const FrameOp& op = frame.ops.back();
  // A GPU draws the shapes for next to nothing; keep its path as it is.
  if (!software_ || overlay_.Unsupported() || programs_.imageCopy.id == 0 || op.end <= op.begin) {
    overlay_.Forget();
    return;
  }
  // Changed since the last frame: drawn directly, and remembered in case it stays.
  if (!overlay_.SameAsLast(frame, op)) return;
  if (!overlay_.Valid()) {
    if (!overlay_.BeginCapture(frame, op, canvasOriginX_, canvasOriginY_)) {
      glBindFramebuffer(GL_FRAMEBUFFER, window);
      return;
    }
    Draw2D(frame.size, op.begin, op.end);
    canvasOriginX_ = canvasOriginY_ = 0;
    overlay_.EndCapture(window);
  }
  overlayCached_ = true;
}

void GlPainter::Paint(const FrameRecord& frame, const PixelRect& rect) {
  const FrameSize& size = frame.size;
  glViewport(0, 0, size.drawableW, size.drawableH);
  glEnable(GL_SCISSOR_TEST);
  glScissor(rect.x0, rect.y0, rect.x1 - rect.x0, rect.y1 - rect.y0);
  glDepthMask(GL_TRUE);
  glClearDepth(1);
  // A first scene over the whole rectangle clears it itself: a second clear would be one more
  // pass over every pixel for a software rasteriser.
  const FrameOp* first = frame.ops.empty() ? nullptr : &frame.ops.front();
  const bool sceneClears =
      software_ && first && first->scene && rect.Intersection(first->view.pixels) == rect;
  if (!sceneClears) {
    glClearColor(0, 0, 0, 1);
    Clear(size, rect);
  }
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  for (std::size_t i = 0; i < frame.ops.size(); ++i) {
    const FrameOp& op = frame.ops[i];
    if (op.scene) {
      PaintScene(frame, op, rect);
      glScissor(rect.x0, rect.y0, rect.x1 - rect.x0, rect.y1 - rect.y0);
    } else if (overlayCached_ && i + 1 == frame.ops.size()) {
      overlay_.Draw(programs_.imageCopy, size.drawableW, size.drawableH);
    } else {
      Draw2D(size, op.begin, op.end);
    }
  }
}

void GlPainter::EndPaint(const FrameRecord& frame) {
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, frame.size.drawableW, frame.size.drawableH);
}

// Colour and depth inside `rect`, with the scissor set to it. Over the whole window a software
// rasteriser is told so by a clear without the scissor: a scissored one, even one as large as
// the window, costs it about as much as drawing every pixel.
void GlPainter::Clear(const FrameSize& size, const PixelRect& rect) {
  const bool whole = rect == size.Whole();
  if (software_ && whole) glDisable(GL_SCISSOR_TEST);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
}

// ---------------------------------------------------------------------------------------------
// Scenes

// The camera and light of the scene, for the mesh program.
void GlPainter::SetSceneUniforms(const platform::SceneSetup& scene) {
  const MeshProgram& u = programs_.mesh;
  glUseProgram(u.id);
  glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, &viewProj_[0][0]);
  glUniform3fv(u.eye, 1, &scene.eye[0]);
  glUniform1i(u.lit, scene.hasLight ? 1 : 0);
  const glm::vec3 toLight = -glm::normalize(scene.lightDirection);
  glUniform3fv(u.toLight, 1, &toLight[0]);
  const Rgba light = Unpack(scene.lightColor);
  glUniform3f(u.lightColor, light.r, light.g, light.b);
}

void GlPainter::PaintScene(const FrameRecord& frame, const FrameOp& op, const PixelRect& rect) {
  const platform::SceneSetup& scene = op.view.setup;
  const PixelRect& view = op.view.pixels;
  viewProj_ = scene.projection * scene.view;
  viewMatrix_ = scene.view;
  // Whether the projection keeps the turn of x into y on screen (a perspective or orthographic
  // one does) or mirrors it.
  projectionHand_ = scene.projection[0][0] * scene.projection[1][1];
  const PixelRect clip = rect.Intersection(view);
  if (clip.Empty()) return;
  glViewport(view.x0, view.y0, view.Width(), view.Height());
  glEnable(GL_SCISSOR_TEST);
  glScissor(clip.x0, clip.y0, clip.x1 - clip.x0, clip.y1 - clip.y0);
  SetSceneUniforms(scene);
  const Rgba clear = Unpack(scene.clearColor);
  glClearColor(clear.r, clear.g, clear.b, clear.a);
  glDepthMask(GL_TRUE);
  Clear(frame.size, clip);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  sceneTexture_ = 0;
  for (std::size_t i = op.begin; i < op.end && !sceneTexture_; ++i)
    if (const core::TBitmap* t = frame.draws[i].look.texture)
      sceneTexture_ = cache_.Texture(*t, nullptr);
  translucent_.clear();
  for (std::size_t i = op.begin; i < op.end; ++i) {
    const SceneDraw& d = frame.draws[i];
    if (d.footprint.Intersection(clip).Empty()) continue;  // nothing of it here
    if (d.translucent)
      translucent_.push_back(&d);
    else
      Draw(d);
  }
  // Translucent draws last, farthest first, so each blends over everything behind it; equal
  // distances keep the order they came in.
  // (std::sort with the draws' places as the tie-break: stable_sort would allocate.)
  std::sort(translucent_.begin(), translucent_.end(), [](const SceneDraw* a, const SceneDraw* b) {
    if (a->distance2 != b->distance2) return a->distance2 > b->distance2;
    return a < b;
  });
  for (const SceneDraw* d : translucent_) Draw(*d);
  translucent_.clear();
  glDisable(GL_DEPTH_TEST);
  glViewport(0, 0, frame.size.drawableW, frame.size.drawableH);
  RENDER_CHECK_GL("scene");
}

void GlPainter::Draw(const SceneDraw& d) {
  if (d.look.lines || d.look.mesh->primitive == core::Mesh::Primitive::Lines)
    DrawLines(d);
  else
    DrawMesh(d);
}

void GlPainter::DrawMesh(const SceneDraw& d) {
  const GpuCache::MeshUpload* gpu = cache_.Mesh(*d.look.mesh);
  if (!gpu) return;
  const MeshProgram& u = programs_.mesh;
  const float opacity = d.look.opacity;
  glUseProgram(u.id);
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
  const unsigned int texture = d.look.texture ? cache_.Texture(*d.look.texture, &opaqueTexture) : 0;
  // An opaque surface replaces what is behind it: blending it would only cost a software
  // rasteriser a read of the frame for every pixel, for the same result.
  if (opacity >= 1 && (!texture || opaqueTexture))
    glDisable(GL_BLEND);
  else
    glEnable(GL_BLEND);
  glUniform1f(u.textured, texture ? 1.0f : 0.0f);
  // A closed solid's faces turned away from the eye lie behind its own nearer faces: a software
  // rasteriser would shade them for nothing (and shade them in full where they come first).
  // A mirroring transform turns the winding seen on screen the other way.
  if (software_ && gpu->closed) {
    glEnable(GL_CULL_FACE);
    const glm::mat3 eyeFromModel(viewMatrix_ * d.look.model);
    const bool mirrored = glm::determinant(eyeFromModel) * projectionHand_ < 0;
    glFrontFace(mirrored ? GL_CW : GL_CCW);
  } else {
    glDisable(GL_CULL_FACE);
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture ? texture : sceneTexture_);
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
  glDisable(GL_CULL_FACE);
  RENDER_CHECK_GL("draw mesh");
}

void GlPainter::DrawLines(const SceneDraw& d) {
  const GpuCache::MeshUpload* gpu = cache_.Mesh(*d.look.mesh);
  if (!gpu) return;
  const LineProgram& p = programs_.line;
  glUseProgram(p.id);
  const glm::mat4 mvp = viewProj_ * d.look.model;
  glUniformMatrix4fv(p.mvp, 1, GL_FALSE, &mvp[0][0]);
  // A triangle mesh made of lines and drawn as a mesh is white.
  const Rgba c = Premultiplied(d.look.lines ? d.look.lineColor : platform::TAlphaColor(0xFFFFFFFF),
                               d.look.opacity);
  glUniform4f(p.color, c.r, c.g, c.b, c.a);
  glBindVertexArray(gpu->vao);
  const GLenum mode =
      d.look.mesh->primitive == core::Mesh::Primitive::Lines ? GL_LINES : GL_TRIANGLES;
  glDrawElements(mode, static_cast<GLsizei>(gpu->indexCount), GL_UNSIGNED_INT, nullptr);
  glBindVertexArray(0);
  RENDER_CHECK_GL("draw lines");
}

// ---------------------------------------------------------------------------------------------
// 2D

void GlPainter::Upload2D(const FrameRecord& frame, text::GlyphAtlas& atlas) {
  if (frame.batch.empty()) return;
  const std::size_t quads = frame.batch.size() / 4;
  glBindVertexArray(canvasVao_);
  glBindBuffer(GL_ARRAY_BUFFER, canvasVbo_);
  if (frame.batch.size() > canvasVboCapacity_) {
    canvasVboCapacity_ = std::max(frame.batch.size(), canvasVboCapacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(canvasVboCapacity_ * sizeof(Vertex2D)),
                 nullptr, GL_DYNAMIC_DRAW);
  }
  const auto bytes = static_cast<GLsizeiptr>(frame.batch.size() * sizeof(Vertex2D));
  glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, frame.batch.data());
  if (quads > canvasIboQuads_) {
    canvasIboQuads_ = std::max(quads, canvasIboQuads_ * 2);
    quadIndices_.clear();
    for (std::uint32_t q = 0; q < canvasIboQuads_; ++q) {
      const std::uint32_t b = q * 4;
      quadIndices_.insert(quadIndices_.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(quadIndices_.size() * sizeof(std::uint32_t)),
                 quadIndices_.data(), GL_STATIC_DRAW);
  }
  glBindVertexArray(0);
  if (atlas.TakeDirty()) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlasTexture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, atlas.Size(), atlas.Size(), GL_RED, GL_UNSIGNED_BYTE,
                    atlas.Pixels().data());
  }
  RENDER_CHECK_GL("2D upload");
}

void GlPainter::Draw2D(const FrameSize& size, std::size_t beginVertex, std::size_t endVertex) {
  if (endVertex <= beginVertex) return;
  const std::size_t firstQuad = beginVertex / 4, quads = (endVertex - beginVertex) / 4;
  glBindVertexArray(canvasVao_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, atlasTexture_);
  glUseProgram(programs_.canvas.id);
  glUniform2f(programs_.canvas.windowSize, size.windowW, size.windowH);
  glUniform1f(programs_.canvas.scale, size.scale);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glViewport(-canvasOriginX_, -canvasOriginY_, size.drawableW, size.drawableH);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT,
                 reinterpret_cast<const void*>(firstQuad * 6 * sizeof(std::uint32_t)));
  glBindVertexArray(0);
  glViewport(0, 0, size.drawableW, size.drawableH);
  RENDER_CHECK_GL("2D batch");
}

}  // namespace render
