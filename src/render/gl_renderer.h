// render::GlRenderer: the OpenGL 3.3 core back end of both drawing interfaces, and the conductor
// of a frame. Between BeginFrame and EndFrame the drawing calls are recorded as plain data
// (frame_recorder.h, frame_record.h); EndFrame decides what to paint and has the painter paint it
// (gl_painter.h).
//
// Whether a frame may be painted in part is decided once, at Init: on a software rasteriser
// (every pixel costs CPU) it may, unless the renderer was made to paint every frame whole. Then
// the frame is compared with the one the window's back buffer holds (back_buffer.h: the driver's
// word on the buffer's age, or the mark each frame leaves), kept on record (frame_history.h,
// frame_diff.h), and only the rectangles around what changed are painted. On a GPU every frame
// is painted whole, through a multisampled target (msaa_target.h), and nothing is read back.
// Both ways paint the same record the same way: the pictures are the same.
//
// Meshes and images are uploaded on their first draw and dropped when they die (gpu_cache.h).
// Steady frames allocate nothing: the records and lists keep their room.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/context.h"
#include "platform/material.h"
#include "render/back_buffer.h"
#include "render/damage.h"
#include "render/driver_surface.h"
#include "render/frame_diff.h"
#include "render/frame_history.h"
#include "render/frame_recorder.h"
#include "render/gl_painter.h"
#include "render/gpu_cache.h"
#include "render/msaa_target.h"
#include "text/glyph_atlas.h"

namespace render {

class GlRenderer : public platform::TContext3D, public platform::TCanvas {
 public:
  // Which frames may be painted in part. Auto: where a software rasteriser draws them. Never:
  // every frame is painted whole and nothing is read back from the window, as on a GPU (the
  // tests take the GPU's way on a software rasteriser with it).
  enum class PartialFrames { Auto, Never };

  explicit GlRenderer(PartialFrames partialFrames = PartialFrames::Auto);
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
  float Scale() const { return recorder_.Size().scale; }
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
    surface_.StandIn(framebuffer, bufferAge);
  }

  // Something other than this renderer drew into the window: the next frame is painted whole.
  void ForgetLastFrame() {
    history_.Forget();
    backBuffer_.Forget();
  }
  // The window was resized, exposed, mapped or taken to or from fullscreen: its buffers may be
  // reallocated under us. Frames are painted whole, and nothing is read back from the window
  // until one has been presented at a size the driver confirms.
  void WindowChanged() {
    history_.Forget();
    backBuffer_.WindowChanged();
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
  int LastBufferAge() const { return backBuffer_.BufferAge(); }
  // The pixels of the window the last frame was allowed to read back (none while its size
  // settles after a change, and none for frames painted whole by choice).
  PixelRect ReadablePixels() const { return backBuffer_.Readable(); }

  // TContext3D
  void BeginScene(const platform::SceneSetup& setup) override { recorder_.BeginScene(setup); }
  void DrawMesh(const core::Mesh& mesh, const glm::mat4& model,
                const platform::TLightMaterialSource* material, float opacity) override {
    recorder_.DrawMesh(mesh, model, material, opacity);
  }
  void DrawLines(const core::Mesh& mesh, const glm::mat4& model, platform::TAlphaColor color,
                 float opacity) override {
    recorder_.DrawLines(mesh, model, color, opacity);
  }
  void EndScene() override { recorder_.EndScene(); }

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
  // The rectangles of `frame` to paint: the whole drawable, or where it differs from the frame
  // the back buffer holds (gl_renderer_frame.cpp).
  void PlanPaint(const FrameRecord& frame);
  int PixelSize(float fontSize) const;  // of text (gl_renderer_2d.cpp)
  void Release();

  // Set up by Init: whether it succeeded, whether a software rasteriser draws, and the one
  // decision whether frames may be painted in part.
  const PartialFrames partialFrames_;
  bool ready_ = false;
  bool software_ = false;
  bool paintInPart_ = false;

  // The front end: the frame being recorded (the last one once it ended), which holds its size
  // and scale; the UI font, its glyphs, and the layout every DrawText reuses.
  FrameRecorder recorder_;
  text::GlyphAtlas atlas_;
  text::TextLayout layout_;

  // Painting: the painter and the GPU's multisampled target.
  GlPainter painter_;
  MsaaTarget msaa_;

  // Painting in part: the window's surface and what its back buffer holds, the last frames on
  // record to compare with, what changed, and what the last frame painted.
  DriverSurface surface_;
  BackBuffer backBuffer_{surface_};
  FrameHistory history_;
  FrameComparer comparer_;
  Damage damage_;
  long long paintedPixels_ = 0;
};

}  // namespace render
