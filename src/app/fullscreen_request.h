// app::FullscreenRequest: the fullscreen mode F11 and Escape ask for, handed to the window at a
// pace the window manager can follow. Each change waits for its answer (30 to 100 ms), and
// changes asked faster than it answers can be answered out of order, so presses only record the
// mode wanted and the loop applies it at most once per kSettleSeconds: the last press wins.
#pragma once

namespace app {

class FullscreenRequest {
 public:
  // Longer than the window manager's answer to one change, short enough to feel immediate.
  static constexpr double kSettleSeconds = 0.25;

  // The mode wanted: the one recorded last, or `current` (the window's) when nothing waits.
  bool Wanted(bool current) const { return pending_ ? wanted_ : current; }
  // F11: the opposite of the mode wanted so far.
  void Toggle(bool current) { Want(!Wanted(current)); }
  void Want(bool on) {
    wanted_ = on;
    pending_ = true;
  }

  // Whether a change is to be asked of the window at `now`, and which (*on). The caller then
  // applies it and reports Applied with the time it returned.
  bool Due(double now, bool current, bool* on);
  void Applied(double now) { lastApplied_ = now; }

 private:
  bool pending_ = false;
  bool wanted_ = false;
  double lastApplied_ = -1e300;
};

}  // namespace app
