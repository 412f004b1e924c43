// Identity and lifetime of data a drawing back end copies to the GPU (meshes, images): a stamp
// that no other object and no other state of this one ever carries, and a sink told on death.
#pragma once

#include <cstdint>

namespace platform {

class GpuResource;

// A back end holding copies of resources. Told from the resource's destructor, so it must use
// nothing of the resource but its address (the key it stored the copy under).
class GpuReleaseSink {
 public:
  virtual void GpuResourceReleased(const GpuResource* resource) = 0;

 protected:
  ~GpuReleaseSink() = default;
};

class GpuResource {
 public:
  GpuResource();
  // A copy or a move's target is a new object that nothing has uploaded yet. An object assigned
  // to, or moved from, keeps its sink but its contents changed.
  GpuResource(const GpuResource&);
  GpuResource(GpuResource&& other) noexcept;
  GpuResource& operator=(const GpuResource&);
  GpuResource& operator=(GpuResource&& other) noexcept;
  ~GpuResource();

  // Differs from every stamp any resource carried before, so an upload is current exactly
  // while its stamp equals this, even for a new object at a freed object's address.
  std::uint64_t Stamp() const { return stamp_; }
  // Call after changing the contents of an object that may have been drawn.
  void MarkChanged();

  // For back ends. One sink holds a resource at a time: attaching another tells the previous
  // one to drop its copy. Const because uploading a resource does not change it.
  void AttachReleaseSink(GpuReleaseSink* sink) const;
  void DetachReleaseSink(GpuReleaseSink* sink) const;  // only if it is the one attached
  GpuReleaseSink* ReleaseSink() const { return sink_; }

 private:
  std::uint64_t stamp_;
  mutable GpuReleaseSink* sink_ = nullptr;
};

}  // namespace platform
