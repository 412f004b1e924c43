// render::GlRenderer: the OpenGL 3.3 core back end of both drawing interfaces. 3D meshes are
// lit per vertex (Blinn-Phong), textured per pixel and blended premultiplied, translucent ones
// after the opaque ones; 2D shapes and text are batched and drawn over the 3D picture in window
// units.
// A frame is recorded between BeginFrame and EndFrame and painted at its end. On a GPU it is
// painted whole. On a software rasteriser only the rectangles around what changed since the
// last frame are painted, once the window has been seen to keep the last frame
// (gl_renderer_frame.cpp).
// Meshes and images follow one rule: the first draw uploads one and registers the renderer as
// its release sink; the upload is reused while the object's stamp (never reused in the process)
// is the uploaded one, made again when the stamp differs, and dropped when the object dies. A
// death only moves the GL names to a list that the next BeginFrame (or the renderer's own end)
// deletes, so objects may die with no context current and deaths make no GL call.
// Deaths must happen on the drawing thread. An object is held by one renderer at a time (a
// second one drawing it takes it over), and a renderer that goes first detaches the living.
// Steady frames allocate nothing: entries are made on first upload, the lists are reserved.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "core/gpu_resource.h"
#include "platform/context.h"
#include "platform/material.h"
#include "render/damage.h"
#include "render/driver_surface.h"
#include "render/frame_diff.h"
#include "render/frame_record.h"
#include "render/kept_frame.h"
#include "render/read_guard.h"
#include "text/glyph_atlas.h"

namespace render {

class GlRenderer : public platform::TContext3D,
                   public platform::TCanvas,
                   private core::GpuReleaseSink {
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
  int Samples() const { return msaaSamples_; }
  // A software rasteriser draws this context: every pixel costs CPU, and there is no display
  // refresh to wait for.
  bool Software() const { return software_; }

  // Frames go to this framebuffer instead of the window's (tests: a window of several buffers).
  void SetWindowFramebuffer(unsigned int framebuffer) { windowFramebuffer_ = framebuffer; }

  // Something other than this renderer drew into the window: the next frame is painted whole.
  void ForgetLastFrame() {
    previousValid_ = false;
    kept_.Forget();
  }
  // The window was resized, exposed, mapped or taken to or from fullscreen: its buffers may be
  // reallocated under us. Frames are painted whole, and nothing is read back from the window
  // until one has been presented at a size the driver confirms.
  // The window's way of keeping frames is the driver's: the trust it earned stays.
  void WindowChanged() {
    previousValid_ = false;
    kept_.Unmarked();
    readGuard_.WindowChanged();
  }

  // The last frame's pixels as painted (without the mark the kept-frame check leaves), RGBA,
  // rows top to bottom (for tests and tools; slow).
  std::vector<std::uint8_t> ReadPixels(int& w, int& h);

  // GL objects created for meshes and images and not yet deleted (those of dead objects count
  // until the next frame frees them), so tests can see that nothing leaks.
  struct CachedObjects {
    int vertexArrays = 0, buffers = 0, textures = 0;
    bool operator==(const CachedObjects&) const = default;
  };
  CachedObjects CachedObjectCounts() const { return cached_; }
  // Whether this renderer holds an upload of the image as it is now (same stamp): its pixels
  // may then be let go, the upload is drawn while the stamp stays.
  bool HoldsUpload(const core::TBitmap& bitmap) const;
  // Pixels the last frame painted: all of them, or once the window is known to keep the last
  // frame in its back buffer, only those that may have changed.
  long long PaintedPixels() const { return paintedPixels_; }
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
  // Uploads, keyed by the object's address; stamp 0 means nothing uploaded yet.
  struct GpuMesh {
    unsigned int vao = 0, vbo = 0, ibo = 0;
    std::uint64_t stamp = 0;
    std::size_t indexCount = 0;
  };
  struct GpuTexture {
    unsigned int id = 0;
    std::uint64_t stamp = 0;
    bool opaque = false;  // every texel's alpha is 255
  };
  const GpuMesh* Upload(const core::Mesh& mesh);
  unsigned int TextureFor(const core::TBitmap& bitmap, bool* opaque = nullptr);
  // GpuReleaseSink: called from a mesh's or image's destructor.
  void GpuResourceReleased(const core::GpuResource* resource) override;
  void DeleteDeadObjects();
  void ReleaseCaches();

  // The frame (gl_renderer_frame.cpp).
  void Close2D();
  void SelectScene(const FrameOp& op);
  void SetSceneUniforms();
  void PaintFrame(const PixelRect& rect, bool overlayCached);
  void PaintScene(const FrameOp& op, const PixelRect& rect);
  bool LastFrameKept(bool comparable);
  void MarkFrame();
  PixelRect ReadableNow();
  std::uint32_t ReadPixel(int x, int y);

  void Draw(const SceneDraw& draw);
  void DrawMeshNow(const SceneDraw& draw);
  void DrawLinesNow(const SceneDraw& draw);

  // The 2D canvas (gl_renderer_2d.cpp).
  void AddShape(const platform::TRectF& r, platform::TAlphaColor color, Shape2D kind,
                float radius, float thickness);
  void AddQuad(float x0, float y0, float x1, float y1, float cx, float cy, float halfW,
               float halfH, float radius, float thickness, const float rgba[4], float u0,
               float v0, float u1, float v1, Shape2D kind);
  void Upload2D();  // the frame's 2D vertices and any new glyphs
  void Draw2D(std::size_t beginVertex, std::size_t endVertex);
  // The 2D drawn last in a frame (the panel over the view): on a software rasteriser, when it is
  // the same as in the previous frame it is drawn once into a cached image and copied after.
  // True when the op is to be drawn from that image.
  bool PrepareOverlay(const FrameOp& op);
  void DrawOverlayImage();
  void ReleaseOverlayCache();
  int PixelSize(float fontSize) const;
  void Release();

  bool ready_ = false;
  // Multisampled frame target, resolved into the window at the end of each frame.
  unsigned int msaaFbo_ = 0, msaaColor_ = 0, msaaDepth_ = 0;
  int msaaSamples_ = 0, msaaW_ = 0, msaaH_ = 0;
  bool software_ = false;  // a software rasteriser: every sample and filter tap costs CPU
  bool BindMsaaTarget(int w, int h);
  void UploadMipLevels(const core::TBitmap& bitmap, bool intoStorage);
  void ReleaseMsaaTarget();
  int drawableW_ = 0, drawableH_ = 0;
  float windowW_ = 1, windowH_ = 1, scale_ = 1;

  // Lit meshes.
  unsigned int meshProgram_ = 0;
  struct {
    int model, viewProj, normalMatrix, eye, toLight, lightColor, lit, emissive, ambient, diffuse,
        specular, shininess, textured, texture, opacity;
  } meshUniforms_{};
  // Unlit lines.
  unsigned int lineProgram_ = 0;
  int lineMvp_ = -1, lineColor_ = -1;
  // 2D batch.
  unsigned int canvasProgram_ = 0;
  int canvasWindowSize_ = -1, canvasScale_ = -1, canvasAtlas_ = -1;
  unsigned int canvasVao_ = 0, canvasVbo_ = 0, canvasIbo_ = 0;
  std::size_t canvasVboCapacity_ = 0;  // vertices
  std::size_t canvasIboQuads_ = 0;
  std::vector<std::uint32_t> quadIndices_;
  unsigned int atlasTexture_ = 0;
  // Cached last 2D batch of a frame: its vertices, the pixel box it covers (GL rows from the
  // bottom) and the image of that box, premultiplied over transparent black.
  std::vector<Vertex2D> overlayBatch_;
  bool overlayImageValid_ = false;
  int overlayX_ = 0, overlayY_ = 0, overlayW_ = 0, overlayH_ = 0;
  int overlayTextureW_ = 0, overlayTextureH_ = 0;
  float overlayWindowW_ = 0, overlayWindowH_ = 0;
  int overlayDrawableW_ = 0, overlayDrawableH_ = 0;
  unsigned int overlayFbo_ = 0, overlayTexture_ = 0, overlayProgram_ = 0, overlayVao_ = 0;
  int overlayRect_ = -1, overlayOffset_ = -1;
  bool overlayUnsupported_ = false;
  int canvasOriginX_ = 0, canvasOriginY_ = 0;  // pixel the 2D batch's viewport starts left/below

  // The frame being recorded, and the previous one to see what changed.
  FrameRecord frame_, previous_;
  FrameComparer comparer_;
  std::size_t open2D_ = 0;      // first vertex of batch_ not yet in an op
  std::size_t sceneBegin_ = 0;  // first draw of the open scene
  bool inScene_ = false;
  platform::SceneSetup openScene_;
  bool previousValid_ = false;
  Damage damage_;
  // Whether the window's back buffer still holds the last frame when the next one starts.
  KeptFrameProbe kept_;
  std::uint32_t firstPixelPainted_ = 0;  // before the mark
  bool firstPixelMarked_ = false;
  // The framebuffer that stands for the window: 0, or one a test makes to act as a window that
  // rotates its back buffers.
  unsigned int windowFramebuffer_ = 0;
  // Reads of the window stay inside this frame's readable pixels (none while its size settles).
  ReadGuard readGuard_;
  DriverSurface driverSurface_;
  PixelRect readable_;

  // The scene being painted.
  platform::SceneSetup scene_;
  glm::mat4 viewProj_{1};
  int viewX_ = 0, viewY_ = 0, viewW_ = 0, viewH_ = 0;  // its pixels, GL rows from the bottom
  std::vector<const SceneDraw*> translucent_;
  long long paintedPixels_ = 0;

  std::unordered_map<const core::GpuResource*, GpuMesh> meshes_;
  std::unordered_map<const core::GpuResource*, GpuTexture> textures_;
  // Names of dead objects' uploads, deleted at the next frame.
  std::vector<unsigned int> deadVertexArrays_, deadBuffers_, deadTextures_;
  CachedObjects cached_;

  text::GlyphAtlas atlas_;
  text::TextLayout layout_;  // reused by every DrawText so steady frames do not allocate
};

}  // namespace render
