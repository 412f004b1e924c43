// Stamps come from one process-wide counter, so a stamp is never seen twice; 64 bits do not
// wrap in any run (a new stamp every nanosecond would take five centuries).
#include "platform/gpu_resource.h"

#include <atomic>

namespace platform {

namespace {

// Starts at 1: back ends may keep 0 for "nothing uploaded". Atomic because images may be
// loaded away from the main thread.
std::atomic<std::uint64_t> nextStamp{1};

std::uint64_t NewStamp() { return nextStamp.fetch_add(1, std::memory_order_relaxed); }

}  // namespace

GpuResource::GpuResource() : stamp_(NewStamp()) {}

GpuResource::GpuResource(const GpuResource&) : stamp_(NewStamp()) {}

GpuResource::GpuResource(GpuResource&& other) noexcept : stamp_(NewStamp()) {
  other.MarkChanged();
}

GpuResource& GpuResource::operator=(const GpuResource&) {
  MarkChanged();
  return *this;
}

GpuResource& GpuResource::operator=(GpuResource&& other) noexcept {
  MarkChanged();
  other.MarkChanged();
  return *this;
}

GpuResource::~GpuResource() {
  if (sink_) sink_->GpuResourceReleased(this);
}

void GpuResource::MarkChanged() { stamp_ = NewStamp(); }

void GpuResource::AttachReleaseSink(GpuReleaseSink* sink) const {
  if (sink_ && sink_ != sink) sink_->GpuResourceReleased(this);
  sink_ = sink;
}

void GpuResource::DetachReleaseSink(GpuReleaseSink* sink) const {
  if (sink_ == sink) sink_ = nullptr;
}

}  // namespace platform
