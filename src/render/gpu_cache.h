// render::GpuCache: the GL uploads of meshes and images. The first use of an object uploads it
// and registers the cache as its release sink; the upload is reused while the object's stamp
// (never reused in the process) is the uploaded one, made again when the stamp differs, and
// dropped when the object dies. A death only moves the GL names to a list that DeleteDead (or
// the cache's own end) deletes, so objects may die with no context current and deaths make no
// GL call. Deaths must happen on the drawing thread. An object is held by one cache at a time
// (a second one using it takes it over), and a cache that goes first detaches the living.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/bitmap.h"
#include "core/gpu_resource.h"
#include "core/mesh.h"

namespace render {

class GpuCache : private core::GpuReleaseSink {
 public:
  struct MeshUpload {
    unsigned int vao = 0, vbo = 0, ibo = 0;
    std::uint64_t stamp = 0;  // 0: nothing uploaded yet
    std::size_t indexCount = 0;
    // A closed solid wound counter-clockwise from outside (closed_mesh.h); only worked out for
    // a software rasteriser, which alone skips the faces turned away.
    bool closed = false;
  };
  // GL objects made and not yet deleted (those of dead objects count until DeleteDead).
  struct Counts {
    int vertexArrays = 0, buffers = 0, textures = 0;
    bool operator==(const Counts&) const = default;
  };

  GpuCache();
  // Deletes every upload: destroy the cache while its context is still current.
  ~GpuCache();
  GpuCache(const GpuCache&) = delete;
  GpuCache& operator=(const GpuCache&) = delete;

  // A software rasteriser samples one mip level only: blending two doubles its texture work;
  // and it is told which meshes are closed solids.
  void SetSoftware(bool software) { software_ = software; }

  // The mesh's upload as it is now; null for a mesh with nothing to draw. Needs the context.
  const MeshUpload* Mesh(const core::Mesh& mesh);
  // The image's texture as it is now (0 for an empty image); *opaque: every texel's alpha is
  // 255. Needs the context.
  unsigned int Texture(const core::TBitmap& bitmap, bool* opaque = nullptr);
  // Whether an upload of the image as it is now (same stamp) is held: its pixels may then go.
  bool Holds(const core::TBitmap& bitmap) const;

  // Deletes the GL names of objects that died since the last call. Needs the context.
  void DeleteDead();
  // Every upload goes, and the objects still alive forget this cache. Needs the context.
  void ReleaseAll();
  Counts Made() const { return made_; }

 private:
  struct TextureUpload {
    unsigned int id = 0;
    std::uint64_t stamp = 0;
    bool opaque = false;
  };
  // GpuReleaseSink: called from a mesh's or image's destructor.
  void GpuResourceReleased(const core::GpuResource* resource) override;

  bool software_ = false;
  std::unordered_map<const core::GpuResource*, MeshUpload> meshes_;
  std::unordered_map<const core::GpuResource*, TextureUpload> textures_;
  std::vector<unsigned int> deadVertexArrays_, deadBuffers_, deadTextures_;
  Counts made_;
};

}  // namespace render
