#include "render/gpu_cache.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>

#include "render/closed_mesh.h"
#include "render/mip_chain.h"
#include "render/shader.h"

namespace render {

GpuCache::GpuCache() {
  // Room for a frame's worth of deaths: a whole scene torn down between two frames.
  deadVertexArrays_.reserve(256);
  deadBuffers_.reserve(512);
  deadTextures_.reserve(64);
}

GpuCache::~GpuCache() { ReleaseAll(); }

const GpuCache::MeshUpload* GpuCache::Mesh(const core::Mesh& mesh) {
  if (mesh.vertices.empty() || mesh.indices.empty()) return nullptr;
  auto [entry, added] = meshes_.try_emplace(&mesh);
  MeshUpload& gpu = entry->second;
  if (!added && gpu.stamp == mesh.Stamp()) return &gpu;
  if (added) {
    glGenVertexArrays(1, &gpu.vao);
    glGenBuffers(1, &gpu.vbo);
    glGenBuffers(1, &gpu.ibo);
    made_.vertexArrays += 1;
    made_.buffers += 2;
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
  gpu.closed = software_ && IsClosedOutward(mesh);
  RENDER_CHECK_GL("upload mesh");
  return &gpu;
}

bool GpuCache::Holds(const core::TBitmap& bitmap) const {
  const auto found = textures_.find(&bitmap);
  return found != textures_.end() && found->second.stamp == bitmap.Stamp();
}

unsigned int GpuCache::Texture(const core::TBitmap& bitmap, bool* opaque) {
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
  TextureUpload& texture = entry->second;
  // Storage for the whole chain at once, where the driver has it: level by level, a driver may
  // hold each level apart and then copy them all into one texture, twice the memory at start.
  const bool storage = epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_texture_storage");
  if (added) {
    made_.textures += 1;
    bitmap.AttachReleaseSink(this);
  } else if (storage) {
    glDeleteTextures(1, &texture.id);  // storage once made keeps its size: a new texture
  }
  if (added || storage) glGenTextures(1, &texture.id);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (storage) {
    glTexStorage2D(GL_TEXTURE_2D, MipLevelCount(bitmap.width, bitmap.height), GL_RGBA8,
                   bitmap.width, bitmap.height);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, bitmap.width, bitmap.height, GL_RGBA, GL_UNSIGNED_BYTE,
                    bitmap.rgba.data());
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, bitmap.width, bitmap.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, bitmap.rgba.data());
  }
  // With storage made beforehand each level is copied into it; otherwise each defines its own.
  ForEachMipLevel(bitmap.rgba, bitmap.width, bitmap.height,
                  [storage](int index, int w, int h, const std::vector<std::uint8_t>& pixels) {
                    if (storage)
                      glTexSubImage2D(GL_TEXTURE_2D, index, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE,
                                      pixels.data());
                    else
                      glTexImage2D(GL_TEXTURE_2D, index, GL_RGBA8, w, h, 0, GL_RGBA,
                                   GL_UNSIGNED_BYTE, pixels.data());
                  });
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

void GpuCache::GpuResourceReleased(const core::GpuResource* resource) {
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

void GpuCache::DeleteDead() {
  if (!deadVertexArrays_.empty()) {
    glDeleteVertexArrays(static_cast<GLsizei>(deadVertexArrays_.size()), deadVertexArrays_.data());
    made_.vertexArrays -= static_cast<int>(deadVertexArrays_.size());
    deadVertexArrays_.clear();
  }
  if (!deadBuffers_.empty()) {
    glDeleteBuffers(static_cast<GLsizei>(deadBuffers_.size()), deadBuffers_.data());
    made_.buffers -= static_cast<int>(deadBuffers_.size());
    deadBuffers_.clear();
  }
  if (!deadTextures_.empty()) {
    glDeleteTextures(static_cast<GLsizei>(deadTextures_.size()), deadTextures_.data());
    made_.textures -= static_cast<int>(deadTextures_.size());
    deadTextures_.clear();
  }
}

void GpuCache::ReleaseAll() {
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
  DeleteDead();
}

}  // namespace render
