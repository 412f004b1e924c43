// The compositor's registry, read with a deadline: our own connection, never a blocking call.
#include "app/linux/wayland_probe.h"

#if defined(RINKADO_WAYLAND_CLIENT)
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#endif

namespace app {

#if defined(RINKADO_WAYLAND_CLIENT)

namespace {

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// The socket libwayland would connect to: WAYLAND_DISPLAY (wayland-0 unset), an absolute path as
// it is, a name inside XDG_RUNTIME_DIR. Empty when there is none.
std::string SocketPath() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  if (!name || !*name) name = "wayland-0";
  if (name[0] == '/') return name;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return "";
  return std::string(runtime) + "/" + name;
}

// A connection made without blocking: a compositor that has stopped accepting fills its queue,
// and then a plain connect would wait as long as it does. Returns the socket, or -1.
int ConnectBefore(const std::string& path, Clock::time_point deadline) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path) return -1;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  // A Unix socket connects at once or, its queue full, refuses with EAGAIN: try again until the
  // deadline.
  while (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (errno == EINTR) continue;
    if (errno == EAGAIN && MillisecondsLeft(deadline) > 0) {
      poll(nullptr, 0, 10);
      continue;
    }
    close(fd);
    return -1;
  }
  // libwayland expects a blocking socket, as its own connect makes.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

void OnGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
  auto& probe = *static_cast<WaylandProbe*>(data);
  if (std::strcmp(interface, "wl_compositor") == 0) probe.compositor = true;
  if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0) probe.decorations = true;
}

void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

constexpr wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

void OnDone(void* data, wl_callback*, uint32_t) { *static_cast<bool*>(data) = true; }

constexpr wl_callback_listener kDoneListener = {OnDone};

// Reads and dispatches until the sync's answer (which comes after every global) or the deadline;
// whether it came, on a connection without error.
bool AnsweredBefore(wl_display* display, const bool& done, Clock::time_point deadline) {
  const int fd = wl_display_get_fd(display);
  while (!done) {
    if (wl_display_prepare_read(display) != 0) {
      // Events already queued: handle them before reading more.
      if (wl_display_dispatch_pending(display) < 0) return false;
      continue;
    }
    short wanted = POLLIN;
    if (wl_display_flush(display) < 0) {
      if (errno != EAGAIN) {
        wl_display_cancel_read(display);
        return false;
      }
      wanted |= POLLOUT;  // the rest of the request goes once the socket takes it
    }
    pollfd ready{fd, wanted, 0};
    const int count = poll(&ready, 1, MillisecondsLeft(deadline));
    if (count <= 0 || !(ready.revents & (POLLIN | POLLHUP | POLLERR))) {
      wl_display_cancel_read(display);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) return false;  // the deadline
      continue;                      // writable only: flush again
    }
    if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0)
      return false;
  }
  return wl_display_get_error(display) == 0;
}

}  // namespace

WaylandProbe ProbeWayland(int timeoutMs) {
  WaylandProbe probe;
  const char* handedOver = std::getenv("WAYLAND_SOCKET");
  if (handedOver && *handedOver) {
    probe.reply = WaylandProbe::Reply::kNotAsked;
    return probe;
  }
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  const std::string path = SocketPath();
  if (path.empty() || access(path.c_str(), F_OK) != 0) return probe;
  probe.reply = WaylandProbe::Reply::kNoAnswer;
  const int fd = ConnectBefore(path, deadline);
  if (fd < 0) return probe;
  wl_display* display = wl_display_connect_to_fd(fd);
  if (!display) {
    close(fd);
    return probe;
  }
  wl_registry* registry = wl_display_get_registry(display);
  wl_callback* sync = wl_display_sync(display);
  bool done = false;
  if (registry && sync) {
    wl_registry_add_listener(registry, &kRegistryListener, &probe);
    wl_callback_add_listener(sync, &kDoneListener, &done);
    if (AnsweredBefore(display, done, deadline)) probe.reply = WaylandProbe::Reply::kAnswered;
  }
  if (probe.reply != WaylandProbe::Reply::kAnswered) probe.compositor = probe.decorations = false;
  if (sync) wl_callback_destroy(sync);
  if (registry) wl_registry_destroy(registry);
  wl_display_disconnect(display);  // closes fd
  return probe;
}

#else

WaylandProbe ProbeWayland(int) { return {}; }

#endif

}  // namespace app
