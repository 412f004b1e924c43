// A bounded look at the Wayland compositor WAYLAND_DISPLAY names, taken before SDL is let near it:
// SDL's own start-up waits for ever on a compositor that never answers and crashes on one that
// closes or answers with something else. One registry round trip of our own, with a deadline,
// tells a compositor from those, and says what it offers.
#pragma once

namespace app {

struct WaylandProbe {
  enum class Reply {
    kNobody,    // nothing to connect to (no socket, no runtime folder)
    kNoAnswer,  // connected, but no whole answer in time: silent, closed, or not Wayland at all
    kAnswered,  // the registry's globals arrived in time
    kNotAsked,  // WAYLAND_SOCKET hands over a connection that can be used once: SDL's to take
  };
  Reply reply = Reply::kNobody;
  bool compositor = false;   // wl_compositor among the globals: windows can be made there
  bool decorations = false;  // zxdg_decoration_manager_v1: the compositor can draw title bars
};

// Connects to the compositor and asks for its globals, never waiting longer than `timeoutMs` in
// all (the connection included). Without Wayland support built in, says kNobody.
WaylandProbe ProbeWayland(int timeoutMs);

}  // namespace app
