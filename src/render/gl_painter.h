// render::GlPainter: paints a recorded frame with OpenGL 3.3 core, whole or one rectangle at a
// time. 3D meshes are lit per vertex (Blinn-Phong), textured per pixel and blended
// premultiplied, translucent ones after the opaque ones, farthest first; 2D runs are quads whose
// coverage the canvas shader works out per pixel, drawn over the 3D picture in window units.
// What the frame holds and which rectangles to paint are decided elsewhere (gl_renderer.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/context.h"
#include "render/damage.h"
#include "render/frame_record.h"
#include "render/gpu_cache.h"
#include "render/overlay_image.h"
#include "render/shader_programs.h"
#include "text/glyph_atlas.h"

namespace render {

class GlPainter {
 public:
  GlPainter();
  // Frees the GL objects: destroy the painter while its context is still current.
  ~GlPainter();
  GlPainter(const GlPainter&) = delete;
  GlPainter& operator=(const GlPainter&) = delete;

  // Needs a current 3.3 core context and the atlas's font open. False and *error (one sentence,
  // with the driver's log for a shader) on failure, with nothing left behind.
  bool Init(const text::GlyphAtlas& atlas, bool software, std::string* error);
  void Release();
  bool Ready() const { return ready_; }

  // Before painting a frame: its 2D vertices and any new glyphs go to the GPU, and on a software
  // rasteriser the 2D drawn last is drawn into its cached image if it stayed the same. Frames
  // are drawn into `window` (the window's framebuffer, 0, unless a test stands in for it).
  void Prepare(const FrameRecord& frame, text::GlyphAtlas& atlas, unsigned int window);
  // Everything the frame holds, clipped to `rect` (GL rows from the bottom), over black. Scene
  // draws whose footprints miss `rect` are skipped.
  void Paint(const FrameRecord& frame, const PixelRect& rect);
  // After the last rectangle: no scissor, the whole drawable's viewport.
  void EndPaint(const FrameRecord& frame);

  GpuCache& Cache() { return cache_; }
  const GpuCache& Cache() const { return cache_; }

 private:
  void Clear(const FrameSize& size, const PixelRect& rect);
  void PaintScene(const FrameRecord& frame, const FrameOp& op, const PixelRect& rect);
  void SetSceneUniforms(const platform::SceneSetup& scene);
  void Draw(const SceneDraw& draw);
  void DrawMesh(const SceneDraw& draw);
  void DrawLines(const SceneDraw& draw);
  void Upload2D(const FrameRecord& frame, text::GlyphAtlas& atlas);
  // Draws uploaded quads over the frame; the caller sets the scissor.
  void Draw2D(const FrameSize& size, std::size_t beginVertex, std::size_t endVertex);

  bool ready_ = false;
  bool software_ = false;
  ShaderPrograms programs_;
  GpuCache cache_;

  // Whether the last 2D run of the frame being painted is copied from the cached image.
  bool overlayCached_ = false;
  // The scene being painted.
  glm::mat4 viewProj_{1};
  glm::mat4 viewMatrix_{1};
  float projectionHand_ = 1;
  unsigned int sceneTexture_ = 0;  // bound for the scene's untextured meshes too
  std::vector<const SceneDraw*> translucent_;

  // The 2D batch: one interleaved vertex buffer, quads indexed 0-1-2, 0-2-3, and the glyph
  // atlas's texture.
  unsigned int canvasVao_ = 0, canvasVbo_ = 0, canvasIbo_ = 0;
  std::size_t canvasVboCapacity_ = 0;  // vertices
  std::size_t canvasIboQuads_ = 0;
  std::vector<std::uint32_t> quadIndices_;
  unsigned int atlasTexture_ = 0;
  int canvasOriginX_ = 0, canvasOriginY_ = 0;  // pixel the 2D batch's viewport starts left/below
  OverlayImage overlay_;
};

}  // namespace render
