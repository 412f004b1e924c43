// Probes of the process's limits, each undone at once: a reservation released, descriptors
// closed, threads joined.
#include "app/linux/system_limits.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace app {

namespace {

// A process that cannot reserve this much address space cannot hold the driver, the shader
// compiler and the game's buffers (about 300 MB with Mesa's software rasteriser).
constexpr std::size_t kReserveBytes = std::size_t{256} << 20;
// Descriptors the window takes beyond the standard three (the display's connection, the GL
// driver, its device files and caches); fewer than this to be had is a limit, not a display.
constexpr int kWindowDescriptors = 8;
// SDL's audio device and the thread that opens it, kept from the rasteriser.
constexpr int kSoundThreads = 2;
// llvmpipe's own cap on its rasteriser threads.
constexpr int kMostRasteriserThreads = 32;

struct Hold {
  std::mutex mutex;
  std::condition_variable released;
  bool go = false;
};

void* WaitForRelease(void* data) {
  Hold& hold = *static_cast<Hold*>(data);
  std::unique_lock lock(hold.mutex);
  hold.released.wait(lock, [&hold] { return hold.go; });
  return nullptr;
}

}  // namespace

int StartableThreads(int most) {
  // Small stacks: what is counted is threads, not the address space their stacks would take.
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, std::max<std::size_t>(PTHREAD_STACK_MIN, 64 * 1024));
  Hold hold;
  std::vector<pthread_t> threads;
  threads.reserve(static_cast<std::size_t>(std::max(most, 0)));
  for (int i = 0; i < most; ++i) {
    pthread_t thread;
    if (pthread_create(&thread, &attributes, &WaitForRelease, &hold) != 0) break;
    threads.push_back(thread);
  }
  {
    const std::lock_guard lock(hold.mutex);
    hold.go = true;
  }
  hold.released.notify_all();
  for (pthread_t thread : threads) pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  return static_cast<int>(threads.size());
}

int RasteriserThreads(int startable, int wanted, int reserved) {
  if (startable >= wanted + reserved) return -1;
  return std::max(0, std::min(wanted, startable - reserved));
}

void FitSoftwareRasteriser() {
  if (std::getenv("LP_NUM_THREADS")) return;
  // Without a limit on the user's threads every one starts: no probe, no cost at start-up.
  rlimit limit{};
  if (getrlimit(RLIMIT_NPROC, &limit) == 0 && limit.rlim_cur == RLIM_INFINITY) return;
  // llvmpipe's choice: a thread per CPU, none on a single CPU.
  const int cpus = static_cast<int>(std::thread::hardware_concurrency());
  const int wanted = cpus > 1 ? std::min(cpus, kMostRasteriserThreads) : 0;
  const int threads =
      RasteriserThreads(StartableThreads(wanted + kSoundThreads), wanted, kSoundThreads);
  if (threads >= 0) setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
}

Shortage ProbeShortage() {
  Shortage shortage;
  void* reserved =
      mmap(nullptr, kReserveBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (reserved == MAP_FAILED) {
    shortage.kind = Shortage::Kind::Memory;
    return shortage;
  }
  munmap(reserved, kReserveBytes);

  std::vector<int> opened;
  bool filesShort = false;
  for (int i = 0; i < kWindowDescriptors; ++i) {
    const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      filesShort = errno == EMFILE;
      break;
    }
    opened.push_back(fd);
  }
  for (int fd : opened) close(fd);
  if (filesShort) {
    shortage.kind = Shortage::Kind::Files;
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
      shortage.fileLimit = static_cast<long>(limit.rlim_cur);
    return shortage;
  }

  if (StartableThreads(1) == 0) shortage.kind = Shortage::Kind::Threads;
  return shortage;
}

}  // namespace app
