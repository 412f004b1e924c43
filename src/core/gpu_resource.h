// Identity and lifetime of data a drawing back end copies to the GPU (meshes, images): a stamp
// that no other object and no other state of this one ever carries, and a sink told on death.
// Header only, so that tools building images link nothing more than the image code.
#pragma once

#include <atomic>
#include <cstdint>

namespace core {

namespace detail {
// One process-wide counter, so a stamp is never seen twice (64 bits do not wrap in any run).
// Starts at 1: back ends keep 0 for "nothing uploaded". Atomic because images may be loaded
// away from the main thread.
inline std::atomic<std::uint64_t> nextGpuStamp{1};
inline std::uint64_t NewGpuStamp() { return nextGpuStamp.fetch_add(1, std::memory_order_relaxed); }
}  // namespace detail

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
  GpuResource() : stamp_(detail::NewGpuStamp()) {}
  // A copy or a move's target is a new object that nothing has uploaded yet. An object assigned
  // to, or moved from, keeps its sink but its contents changed.
  GpuResource(const GpuResource&) : stamp_(detail::NewGpuStamp()) {}
  GpuResource(GpuResource&& other) noexcept : stamp_(detail::NewGpuStamp()) { other.MarkChanged(); }
  GpuResource& operator=(const GpuResource&) {
    MarkChanged();
    return *this;
  }
  GpuResource& operator=(GpuResource&& other) noexcept {
    MarkChanged();
    other.MarkChanged();
    return *this;
  }
  ~GpuResource() {
    if (sink_) sink_->GpuResourceReleased(this);
  }

  // Differs from every stamp any resource carried before, so an upload is current exactly
  // while its stamp equals this, even for a new object at a freed object's address.
  std::uint64_t Stamp() const { return stamp_; }
  // Call after changing the contents of an object that may have been drawn.
  void MarkChanged() { stamp_ = detail::NewGpuStamp(); }

  // For back ends. One sink holds a resource at a time: attaching another tells the previous
  // one to drop its copy. Const because uploading a resource does not change it.
  void AttachReleaseSink(GpuReleaseSink* sink) const {
    if (sink_ && sink_ != sink) sink_->GpuResourceReleased(this);
    sink_ = sink;
  }
  // Only if it is the one attached.
  void DetachReleaseSink(GpuReleaseSink* sink) const {
    if (sink_ == sink) sink_ = nullptr;
  }
  GpuReleaseSink* ReleaseSink() const { return sink_; }

 private:
  std::uint64_t stamp_;
  mutable GpuReleaseSink* sink_ = nullptr;
};

}  // namespace core
