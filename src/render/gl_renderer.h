// render::GlRenderer: the OpenGL 3.3 core back end of both drawing interfaces. A frame is
// recorded between BeginFrame and EndFrame as plain data (frame_record.h) and painted at its end
// by the painter (gl_painter.h). On a GPU it is painted whole, through a multisampled target
// (msaa_target.h). On a software rasteriser it is compared with the frame the window's back
// buffer holds (frame_diff.h, frame_history.h) and only the rectangles around what changed are
// painted, once the driver tells that buffer's age or the window has been seen to keep the last
// frame (kept_frame.h; gl_renderer_frame.cpp).
// Meshes and images are uploaded on their first draw and dropped when they die (gpu_cache.h).
// Steady frames allocate nothing: the records and lists keep their room.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/context.h"
#include "platform/material.h"
#include "render/damage.h"
#include "render/driver_surface.h"
#include "render/frame_diff.h"
#include "render/frame_history.h"
#include "render/frame_record.h"
#include "render/gl_painter.h"
#include "render/gpu_cache.h"
#include "render/kept_frame.h"
#include "render/msaa_target.h"
#include "render/read_guard.h"
#include "text/glyph_atlas.h"

namespace render {

class GlRenderer : public platform::TContext3D, public platform::TCanvas {
 public:
  GlRenderer();
  // Frees the GL objects: destroy the renderer while its context is still current.
  ~GlRenderer() override;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Needs a current 3.3 core context. Builds the shaders and buffers and opens the UI font;
  // false and *error (one sentence, with the driver's log for a shader) on failure.
  bool Init(std::string* error);

  // A frame covers the whole drawable, cleared to black. scale = drawable pixels per window unit.
  // Nothing is drawn until EndFrame.
  void BeginFrame(int drawableW, int drawableH, float windowW, float windowH);
  void EndFrame();  // paints the frame
  float Scale() const { return scale_; }
  // Samples of the multisampled target the frames are drawn into (0: drawn straight to the
  // window). Software rasterisers get none: on them it doubles the cost of every frame.
  int Samples() const { return msaa_.Samples(); }
  // A software rasteriser draws this context: every pixel costs CPU, and there is no display
  // refresh to wait for.
  bool Software() const { return software_; }

  // Frames go to this framebuffer instead of the window's (tests: a window of several buffers),
  // whose age (frames since it was last presented, 0 unknown contents) is reported as a driver
  // with the buffer-age extension would, or not at all (-1).
  void SetWindowFramebuffer(unsigned int framebuffer, int bufferAge = -1) {
    windowFramebuffer_ = framebuffer;
    windowBufferAge_ = bufferAge;
  }

  // Something other than this renderer drew into the window: the next frame is painted whole.
  void ForgetLastFrame() {
    history_.Forget();
    kept_.Forget();
  }
  // The window was resized, exposed, mapped or taken to or from fullscreen: its buffers may be
  // reallocated under us. Frames are painted whole, and nothing is read back from the window
  // until one has been presented at a size the driver confirms.
  // The window's way of keeping frames is the driver's: the trust it earned stays.
  void WindowChanged() {
    history_.Forget();
    kept_.Unmarked();
    readGuard_.WindowChanged();
  }

  // The last frame's pixels as painted (without the mark the kept-frame check leaves), RGBA,
  // rows top to bottom (for tests and tools; slow).
  std::vector<std::uint8_t> ReadPixels(int& w, int& h);

  // GL objects created for meshes and images and not yet deleted (those of dead objects count
  // until the next frame frees them), so tests can see that nothing leaks.
  using CachedObjects = GpuCache::Counts;
  CachedObjects CachedObjectCounts() const { return painter_.Cache().Made(); }
  // Whether this renderer holds an upload of the image as it is now (same stamp): its pixels
  // may then be let go, the upload is drawn while the stamp stays.
  bool HoldsUpload(const core::TBitmap& bitmap) const { return painter_.Cache().Holds(bitmap); }
  // Pixels the last frame painted: all of them, or once the window's back buffer is known to
  // hold an earlier frame still on record, only those that may have changed since that one.
  long long PaintedPixels() const { return paintedPixels_; }
  // The back buffer's age as the driver reported it for the last frame (1: it held the frame
  // before); -1 when it did not tell, or when the frame was not going to be painted in part.
  int LastBufferAge() const { return bufferAge_; }
  // The pixels of the window the last frame was allowed to read back (none while its size
  // settles after a change).
  PixelRect ReadablePixels() const { return readable_; }

  // TContext3D
  void BeginScene(const platform::SceneSetup& setup) override;
  void DrawMesh(const core::Mesh& mesh, const glm::mat4& model,
                const platform::TLightMaterialSource* material, float opacity) override;
  void DrawLines(const core::Mesh& mesh, const glm::mat4& model, platform::TAlphaColor color,
                 float opacity) override;
  void EndScene() override;

  // TCanvas
  void FillRect(const platform::TRectF& r, platform::TAlphaColor color,
                float cornerRadius = 0) override;
  void StrokeRect(const platform::TRectF& r, platform::TAlphaColor color, float thickness,
                  float cornerRadius = 0) override;
  void FillEllipse(const platform::TRectF& r, platform::TAlphaColor color) override;
  void DrawText(std::string_view utf8, const platform::TRectF& r, float fontSize,
                platform::TAlphaColor color, platform::TTextAlign horz, platform::TTextAlign vert,
                bool wordWrap) override;
  float MeasureTextHeight(std::string_view utf8, float width, float fontSize,
                          bool wordWrap) override;

 private:
  // The frame (gl_renderer_frame.cpp).
  void Close2D();
  int HeldFrame();
  void MarkFrame();
  PixelRect ReadableNow();
  std::uint32_t ReadPixel(int x, int y);

  // The 2D canvas (gl_renderer_2d.cpp).
  void AddShape(const platform::TRectF& r, platform::TAlphaColor color, Shape2D kind, float radius,
                float thickness);
  void AddQuad(float x0, float y0, float x1, float y1, float cx, float cy, float halfW, float halfH,
               float radius, float thickness, const float rgba[4], float u0, float v0, float u1,
               float v1, Shape2D kind);
  int PixelSize(float fontSize) const;
  void Release();

  bool ready_ = false;
  bool software_ = false;  // a software rasteriser: every sample and filter tap costs CPU
  GlPainter painter_;
  MsaaTarget msaa_;
  int drawableW_ = 0, drawableH_ = 0;
  float windowW_ = 1, windowH_ = 1, scale_ = 1;

  // The frame being recorded, and the last few to see what changed since the one the back
  // buffer holds.
  FrameRecord frame_;
  FrameHistory history_;
  FrameComparer comparer_;
  std::size_t open2D_ = 0;      // first vertex of the batch not yet in an op
  std::size_t sceneBegin_ = 0;  // first draw of the open scene
  bool inScene_ = false;
  platform::SceneSetup openScene_;
  Damage damage_;
  // Whether the window's back buffer still holds the last frame when the next one starts, where
  // the driver does not tell its age.
  KeptFrameProbe kept_;
  std::uint32_t firstPixelPainted_ = 0;  // before the mark
  bool firstPixelMarked_ = false;
  // The framebuffer that stands for the window: 0, or one a test makes to act as a window that
  // rotates its back buffers.
  unsigned int windowFramebuffer_ = 0;
  int windowBufferAge_ = -1;
  // The back buffer's age as the driver told it for this frame; -1 when it does not tell, and
  // the frame's mark is the evidence instead.
  int bufferAge_ = -1;
  // Reads of the window stay inside this frame's readable pixels (none while its size settles).
  ReadGuard readGuard_;
  DriverSurface driverSurface_;
  PixelRect readable_;
  long long paintedPixels_ = 0;

  text::GlyphAtlas atlas_;
  text::TextLayout layout_;  // reused by every DrawText so steady frames do not allocate
};

}  // namespace render
