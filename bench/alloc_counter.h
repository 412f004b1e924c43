// Counts heap allocations so that a benchmark can report how many it makes per iteration.
// Exactly one source file of the benchmark program defines RINKADO_DEFINE_ALLOC_COUNTER before
// including this header: that file replaces the global operator new and delete for the whole
// program. Other files include it plainly to read the count.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace alloc_counter {

inline std::atomic<long long> allocations{0};

// Allocations made by the whole program so far.
inline long long Count() { return allocations.load(std::memory_order_relaxed); }

}  // namespace alloc_counter

#ifdef RINKADO_DEFINE_ALLOC_COUNTER

// GCC sees malloc behind operator new and free behind operator delete once they are inlined and
// takes the pair for a mismatch; here they are the same allocator by construction.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace alloc_counter::detail {

inline void* Allocate(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}

// An over-aligned block is carved from a larger malloc'd one, whose start is kept just before it
// (Windows' C runtime has no aligned_alloc, and its _aligned_malloc'd blocks cannot go to free).
inline void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  const std::size_t a = static_cast<std::size_t>(alignment);
  void* base = std::malloc((size ? size : 1) + a + sizeof(void*));
  if (base == nullptr) return nullptr;
  const std::size_t start = reinterpret_cast<std::size_t>(base) + sizeof(void*);
  void* p = reinterpret_cast<void*>((start + a - 1) / a * a);
  static_cast<void**>(p)[-1] = base;
  return p;
}

inline void FreeAligned(void* p) {
  if (p != nullptr) std::free(static_cast<void**>(p)[-1]);
}

}  // namespace alloc_counter::detail

void* operator new(std::size_t size) {
  if (void* p = alloc_counter::detail::Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = alloc_counter::detail::Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return alloc_counter::detail::Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return alloc_counter::detail::Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  if (void* p = alloc_counter::detail::AllocateAligned(size, alignment)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  if (void* p = alloc_counter::detail::AllocateAligned(size, alignment)) return p;
  throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { alloc_counter::detail::FreeAligned(p); }
void operator delete[](void* p, std::align_val_t) noexcept {
  alloc_counter::detail::FreeAligned(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  alloc_counter::detail::FreeAligned(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  alloc_counter::detail::FreeAligned(p);
}

#endif  // RINKADO_DEFINE_ALLOC_COUNTER
