// Measures the running game from outside its process, the way a player sees it: polls the
// window's pixels through shared memory, counts a presented frame whenever the picture changes,
// follows the puck on those frames and times how soon the player's paddle follows the pointer.
// Nothing inside the game is asked or timed, so whatever it does to pace its paints is judged
// only by what reaches the screen.
// Usage: motion_probe WINDOW [seconds=20] [trials=40] [poll_us=0]
//   WINDOW: the game's window id (decimal or 0x hex, e.g. from `xdotool search`). The window must
//   lie wholly on the screen (move it to 0,0 first); the probe presses "Jouer" itself.
//   seconds of rally are watched, then `trials` paddle drags are timed. poll_us spaces the polls
//   (0: back to back, which keeps about a core busy between the probe and the X server).
// Prints a report, then one line "summary key=value ..." for bench/motion_probe.sh.
// MOTION_PROBE_FRAMES=file.csv also writes every presented frame: time, puck found, centroid, area.
#include <sys/ipc.h>
#include <sys/resource.h>
#include <sys/shm.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// Time and statistics

double NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec * 1e-6;
}

void SleepUntil(double ms) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(ms / 1e3);
  ts.tv_nsec = static_cast<long>((ms - ts.tv_sec * 1e3) * 1e6);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

// Nearest-rank percentile; infinities sort last, so a stretch with a held frame shows as "inf".
double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return std::numeric_limits<double>::quiet_NaN();
  std::sort(v.begin(), v.end());
  const auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * v.size()));
  return v[std::min(v.size() - 1, rank == 0 ? 0 : rank - 1)];
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one;
  in >> one;
  return one.empty() ? "?" : one;
}

int xErrors = 0;
int CountXError(Display*, XErrorEvent* e) {
  ++xErrors;
  std::fprintf(stderr, "motion_probe: X error %d on request %d.%d\n", e->error_code,
               e->request_code, e->minor_code);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// The window's pixels

// One shared-memory image of a region of the window.
struct ShmImage {
  XImage* image = nullptr;
  XShmSegmentInfo info{};
};

class WindowGrabber {
 public:
  WindowGrabber(Display* display, Window window) : display_(display), window_(window) {}
  ~WindowGrabber() { Release(); }

  // Region of the window polled from now on; the two images are remade to its size.
  bool SetRegion(int x, int y, int w, int h, std::string* error) {
    Release();
    XWindowAttributes a{};
    XGetWindowAttributes(display_, window_, &a);
    for (ShmImage& s : images_) {
      s.image = XShmCreateImage(display_, a.visual, a.depth, ZPixmap, nullptr, &s.info, w, h);
      if (!s.image) return Fail(error, "XShmCreateImage failed");
      if (s.image->bits_per_pixel != 32) return Fail(error, "the window is not 32 bits per pixel");
      s.info.shmid = shmget(IPC_PRIVATE, s.image->bytes_per_line * h, IPC_CREAT | 0600);
      if (s.info.shmid < 0) return Fail(error, "shmget failed");
      s.info.shmaddr = s.image->data = static_cast<char*>(shmat(s.info.shmid, nullptr, 0));
      // Marked for removal at once, so a crash leaves no segment behind.
      shmctl(s.info.shmid, IPC_RMID, nullptr);
      s.info.readOnly = False;
      if (!XShmAttach(display_, &s.info)) return Fail(error, "XShmAttach failed");
    }
    XSync(display_, False);
    x_ = x;
    y_ = y;
    w_ = w;
    h_ = h;
    redShift_ = std::countr_zero(a.visual->red_mask);
    greenShift_ = std::countr_zero(a.visual->green_mask);
    blueShift_ = std::countr_zero(a.visual->blue_mask);
    current_ = 0;
    return true;
  }

  // Polls into the spare image; returns false on an X error. `changed` says whether the picture
  // differs from the last poll; when it does, the new picture becomes current.
  bool Poll(bool* changed, double* midMs, double* durationMs) {
    ShmImage& spare = images_[1 - current_];
    const int before = xErrors;
    const double t0 = NowMs();
    const Bool ok = XShmGetImage(display_, window_, spare.image, x_, y_, AllPlanes);
    const double t1 = NowMs();
    *midMs = (t0 + t1) / 2;
    *durationMs = t1 - t0;
    if (!ok || xErrors != before) return false;
    const std::size_t bytes = static_cast<std::size_t>(spare.image->bytes_per_line) * h_;
    *changed =
        !polled_ || std::memcmp(spare.image->data, images_[current_].image->data, bytes) != 0;
    if (*changed) current_ = 1 - current_;
    polled_ = true;
    return true;
  }

  int Width() const { return w_; }
  int Height() const { return h_; }
  int Left() const { return x_; }
  int Top() const { return y_; }

  // Red, green and blue of a pixel of the current picture, in region coordinates.
  void Rgb(int x, int y, int* r, int* g, int* b) const {
    const XImage* im = images_[current_].image;
    const auto p =
        *reinterpret_cast<const std::uint32_t*>(im->data + y * im->bytes_per_line + x * 4);
    *r = (p >> redShift_) & 0xFF;
    *g = (p >> greenShift_) & 0xFF;
    *b = (p >> blueShift_) & 0xFF;
  }

 private:
  static bool Fail(std::string* error, const char* what) {
    if (error) *error = what;
    return false;
  }
  void Release() {
    for (ShmImage& s : images_) {
      if (!s.image) continue;
      XShmDetach(display_, &s.info);
      XSync(display_, False);
      shmdt(s.info.shmaddr);
      s.image->data = nullptr;
      XDestroyImage(s.image);
      s.image = nullptr;
    }
    polled_ = false;
  }

  Display* display_;
  Window window_;
  ShmImage images_[2];
  int current_ = 0;
  bool polled_ = false;
  int x_ = 0, y_ = 0, w_ = 0, h_ = 0;
  int redShift_ = 16, greenShift_ = 8, blueShift_ = 0;
};

// ---------------------------------------------------------------------------------------------
// What the picture shows

// The puck is lit white: its top is a light grey and its rim a darker one, with no colour cast,
// while the stone table and its cushions are strongly warm and the background is black.
// The paddles' brightest edge is nearly white too, but keeps a cast of a few levels.
bool IsPuck(int r, int g, int b) {
  return r > 40 && std::max({r, g, b}) - std::min({r, g, b}) <= 3;
}

// Both paddles are aquamarine; the same class as the end-to-end scripts use.
bool IsPaddle(int r, int g, int b) { return g > 120 && b > r + 20 && g > r + 30; }

struct Blob {
  long count = 0;
  double x = 0, y = 0;  // centroid, region coordinates
  int left = 0, top = 0, right = -1, bottom = -1;
};

template <class Test>
Blob FindBlob(const WindowGrabber& grab, int x0, int y0, int x1, int y1, Test test) {
  Blob blob;
  double sx = 0, sy = 0;
  blob.left = x1;
  blob.top = y1;
  for (int y = std::max(0, y0); y < std::min(grab.Height(), y1); ++y) {
    for (int x = std::max(0, x0); x < std::min(grab.Width(), x1); ++x) {
      int r, g, b;
      grab.Rgb(x, y, &r, &g, &b);
      if (!test(r, g, b)) continue;
      ++blob.count;
      sx += x;
      sy += y;
      blob.left = std::min(blob.left, x);
      blob.right = std::max(blob.right, x);
      blob.top = std::min(blob.top, y);
      blob.bottom = std::max(blob.bottom, y);
    }
  }
  if (blob.count > 0) {
    blob.x = sx / blob.count;
    blob.y = sy / blob.count;
  }
  return blob;
}

// ---------------------------------------------------------------------------------------------
// The pointer

class Pointer {
 public:
  Pointer(Display* display, Window window) : display_(display), window_(window) {}
  ~Pointer() { Release(); }

  // Moves to a point of the window; returns when the server has queued it for the game.
  void MoveTo(int x, int y) {
    int sx = 0, sy = 0;
    Window child;
    XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), x, y, &sx, &sy, &child);
    XTestFakeMotionEvent(display_, DefaultScreen(display_), sx, sy, CurrentTime);
    XFlush(display_);
  }
  void Press() {
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XFlush(display_);
    held_ = true;
  }
  void Release() {
    if (!held_) return;
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
    held_ = false;
  }
  void Click(int x, int y) {
    MoveTo(x, y);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
  }

 private:
  Display* display_;
  Window window_;
  bool held_ = false;
};

// ---------------------------------------------------------------------------------------------
// Frame phase: presented frames and the puck on each

struct Frame {
  double t = 0;  // ms, middle of the poll that first saw it
  bool puck = false;
  double x = 0, y = 0;
  long area = 0;
};

struct Motion {
  std::vector<double> intervals;     // ms between presented frames
  std::vector<double> speeds;        // px/ms on the frames of straight runs
  std::vector<double> stepSpreads;   // largest / smallest step over 6 steps of a straight run
  std::vector<double> speedSpreads;  // the same for px/ms
  long heldFrames = 0;               // frames of a straight run where the puck did not move
  long straightWindows = 0;
};

constexpr int kStretch = 6;

// Sliding stretches of 6 steps where the puck runs straight: every frame shows a whole puck,
// each step that moves points the way of the whole stretch (a cushion, a paddle or a serve
// turns it), and the stretch starts and ends with a move (a goal stops it for good).
Motion Analyse(const std::vector<Frame>& frames, double pxPerStepFloor) {
  Motion m;
  for (std::size_t i = 1; i < frames.size(); ++i)
    m.intervals.push_back(frames[i].t - frames[i - 1].t);

  std::vector<bool> inRun(frames.size(), false);
  std::vector<bool> held(frames.size(), false);
  for (std::size_t s = 1; s + kStretch <= frames.size(); ++s) {
    // Steps s .. s+5: frame k against frame k-1.
    std::vector<long> areas;
    bool ok = true;
    for (std::size_t k = s - 1; k < s + kStretch; ++k) {
      if (!frames[k].puck) ok = false;
      areas.push_back(frames[k].area);
    }
    if (!ok) continue;
    std::sort(areas.begin(), areas.end());
    const double typical = areas[areas.size() / 2];
    // A puck fading in or out, cut by a paddle or leaving the view is not a whole puck.
    for (long a : areas) ok = ok && a > 0.7 * typical && a < 1.4 * typical;
    if (!ok) continue;

    const double dx = frames[s + kStretch - 1].x - frames[s - 1].x;
    const double dy = frames[s + kStretch - 1].y - frames[s - 1].y;
    const double total = std::hypot(dx, dy);
    if (total < kStretch * pxPerStepFloor) continue;
    double biggest = 0, smallest = std::numeric_limits<double>::infinity();
    double fastest = 0, slowest = std::numeric_limits<double>::infinity();
    for (std::size_t k = s; k < s + kStretch; ++k) {
      const double sx = frames[k].x - frames[k - 1].x, sy = frames[k].y - frames[k - 1].y;
      const double step = std::hypot(sx, sy);
      const bool moved = step >= pxPerStepFloor;
      if (!moved && (k == s || k == s + kStretch - 1)) ok = false;
      // Within 25 degrees of the stretch's way.
      if (moved && (sx * dx + sy * dy) / (step * total) < 0.906) ok = false;
      const double speed = step / (frames[k].t - frames[k - 1].t);
      biggest = std::max(biggest, step);
      smallest = std::min(smallest, moved ? step : 0.0);
      fastest = std::max(fastest, speed);
      slowest = std::min(slowest, moved ? speed : 0.0);
    }
    if (!ok) continue;
    ++m.straightWindows;
    m.stepSpreads.push_back(smallest > 0 ? biggest / smallest
                                         : std::numeric_limits<double>::infinity());
    m.speedSpreads.push_back(slowest > 0 ? fastest / slowest
                                         : std::numeric_limits<double>::infinity());
    for (std::size_t k = s; k < s + kStretch; ++k) {
      inRun[k] = true;
      const double step = std::hypot(frames[k].x - frames[k - 1].x, frames[k].y - frames[k - 1].y);
      if (step < pxPerStepFloor) held[k] = true;
    }
  }
  for (std::size_t k = 1; k < frames.size(); ++k) {
    if (!inRun[k]) continue;
    const double step = std::hypot(frames[k].x - frames[k - 1].x, frames[k].y - frames[k - 1].y);
    m.speeds.push_back(step / (frames[k].t - frames[k - 1].t));
    if (held[k]) ++m.heldFrames;
  }
  return m;
}

// ---------------------------------------------------------------------------------------------
// The probe

class Probe {
 public:
  Probe(Display* display, Window window, int w, int h, double pollPeriodMs)
      : grab_(display, window),
        pointer_(display, window),
        w_(w),
        h_(h),
        pollPeriodMs_(pollPeriodMs) {}

  bool Start(std::string* error) {
    // The panel along the bottom (40 px) holds the buttons and the score: only the view above
    // it is watched, so a hovered button or a new score is not taken for a frame of the rally.
    if (!grab_.SetRegion(0, 0, w_, h_ - 40, error)) return false;
    // A window just made or resized may not show its picture yet.
    bool painted = false;
    const auto anything = [](int r, int g, int b) { return r + g + b > 0; };
    if (!PollUntil(NowMs() + 10e3, [&](double) {
          painted = FindBlob(grab_, 0, 0, grab_.Width(), grab_.Height(), anything).count > 0;
          return painted;
        })) {
      *error = "reading the window failed";
      return false;
    }
    if (!painted) *error = "the window stayed black for 10 s";
    return painted;
  }

  void PressPlay() {
    pointer_.Click(50, h_ - 20);
    lastPlayMs_ = NowMs();
  }

  // Polls until `until` (ms) or until `onFrame`, called on each presented frame, returns true.
  // False on an X error.
  template <class OnFrame>
  bool PollUntil(double until, OnFrame onFrame) {
    while (NowMs() < until) {
      bool changed = false;
      double mid = 0, duration = 0;
      const double start = NowMs();
      if (!grab_.Poll(&changed, &mid, &duration)) {
        // A window being moved or remapped by its owner refuses a read for a moment.
        if (++failedPolls_ > 5) return false;
        SleepUntil(NowMs() + 100);
        continue;
      }
      failedPolls_ = 0;
      if (recordPolls_) pollMs_.push_back(duration);
      if (changed && onFrame(mid)) break;
      if (pollPeriodMs_ > 0) SleepUntil(std::min(until, start + pollPeriodMs_));
    }
    return true;
  }

  // Looks around the last place first: scanning the whole view at 1280x960 takes milliseconds,
  // long enough to see the next present late. The whole view is scanned when the puck is not
  // wholly inside that patch (a serve puts it elsewhere).
  Frame ReadFrame(double t, const Frame* last) const {
    Frame f;
    f.t = t;
    Blob b;
    bool whole = false;
    if (last && last->puck) {
      const int reach = 40 + static_cast<int>(3 * std::sqrt(static_cast<double>(last->area)));
      const int x0 = static_cast<int>(last->x) - reach, x1 = static_cast<int>(last->x) + reach;
      const int y0 = static_cast<int>(last->y) - reach, y1 = static_cast<int>(last->y) + reach;
      b = FindBlob(grab_, x0, y0, x1, y1, IsPuck);
      whole = b.count > 0 && b.left > x0 && b.right < x1 - 1 && b.top > y0 && b.bottom < y1 - 1;
    }
    if (!whole) b = FindBlob(grab_, 0, 0, grab_.Width(), grab_.Height(), IsPuck);
    f.area = b.count;
    // The puck is seen as a filled ellipse about twice as wide as tall. The end-of-match words
    // are lit white too, but they are sparse letters or, turned edge on, a thin line.
    const long w = b.right - b.left + 1, h = b.bottom - b.top + 1;
    f.puck = b.count > 0 && b.count >= 0.6 * w * h && w <= 4 * h;
    f.x = b.x;
    f.y = b.y;
    return f;
  }

  bool RunFrames(double seconds, std::vector<Frame>* frames) {
    pollMs_.clear();
    PressPlay();
    const double end = NowMs() + seconds * 1e3;
    double lastPuckMs = NowMs();
    return PollUntil(end, [&](double t) {
      Frame f = ReadFrame(t, frames->empty() ? nullptr : &frames->back());
      if (f.puck) lastPuckMs = t;
      frames->push_back(f);
      // A match lasts well over 10 s (7 points of a crossing, a fade out and a fade in each):
      // a new one every 10 s keeps the rally going; so does a long spell without a puck.
      if (t - lastPlayMs_ > 10e3 || t - lastPuckMs > 3e3) {
        PressPlay();
        lastPuckMs = NowMs();
      }
      return false;
    });
  }

  // The player's paddle: the aquamarine below the middle of the view.
  Blob FindPaddle() const {
    return FindBlob(grab_, 0, grab_.Height() / 2, grab_.Width(), grab_.Height(), IsPaddle);
  }

  // Latency trials in batches, each from a fresh match: the serve then starts at the far end, so
  // the puck is not in the way when the paddle is grabbed, and no match ends during a batch.
  bool RunLatency(int trials, std::vector<double>* latencies, int* discarded, int* timeouts,
                  std::string* error) {
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> delayMs(60, 200);
    const auto none = [](double) { return false; };
    recordPolls_ = false;
    int done = 0, batches = 0;
    while (done < trials) {
      if (++batches > 6) {
        *error = "too many failed batches (the paddle could not be grabbed)";
        return false;
      }
      PressPlay();
      // The release of a previous batch glides the paddle home in 0.2 s.
      if (!PollUntil(NowMs() + 400, none)) return false;
      const Blob paddle = FindPaddle();
      if (paddle.count < 50) {
        *error = "no player's paddle in the lower half of the view";
        return false;
      }
      const int grabX = static_cast<int>(std::lround(paddle.x));
      const int grabY = static_cast<int>(std::lround(paddle.y));
      // Rows of the paddle with a margin; the paddle only moves sideways.
      const int bandTop = paddle.top - 4, bandBottom = paddle.bottom + 5;
      const int stepPx = std::max(12, w_ / 18);
      pointer_.MoveTo(grabX, grabY);
      if (!PollUntil(NowMs() + 40, none)) return false;
      pointer_.Press();
      if (!PollUntil(NowMs() + 80, none)) return false;

      const double batchEnd = NowMs() + 9e3;
      int side = 1, failedInBatch = 0;
      while (done < trials && NowMs() < batchEnd) {
        if (!PollUntil(NowMs() + delayMs(random), none)) return false;
        const Blob before = FindBlob(grab_, 0, bandTop, grab_.Width(), bandBottom, IsPaddle);
        const Blob puckBefore =
            FindBlob(grab_, 0, bandTop - 20, grab_.Width(), bandBottom + 20, IsPuck);
        const int target = grabX + side * stepPx;
        side = -side;
        const double sent = NowMs();
        pointer_.MoveTo(target, grabY);
        bool seen = false, disturbed = puckBefore.count > 0;
        const double limit = sent + 500;
        if (!PollUntil(limit, [&](double t) {
              const Blob now = FindBlob(grab_, 0, bandTop, grab_.Width(), bandBottom, IsPaddle);
              if (std::abs(now.x - before.x) < stepPx * 0.25) return false;
              seen = true;
              // The puck over the paddle's rows shifts its colour's centroid: not a clean trial.
              disturbed =
                  disturbed ||
                  FindBlob(grab_, 0, bandTop - 20, grab_.Width(), bandBottom + 20, IsPuck).count >
                      0;
              if (!disturbed) latencies->push_back(t - sent);
              return true;
            })) {
          return false;
        }
        if (!seen) {
          ++*timeouts;
          if (++failedInBatch >= 3) break;  // the press missed the paddle: grab again
        } else if (disturbed) {
          ++*discarded;
        } else {
          ++done;
        }
      }
      pointer_.Release();
    }
    return true;
  }

  void ReleasePointer() { pointer_.Release(); }
  const std::vector<double>& PollTimes() const { return pollMs_; }
  const WindowGrabber& Grabber() const { return grab_; }

 private:
  WindowGrabber grab_;
  Pointer pointer_;
  int w_, h_;
  double lastPlayMs_ = 0;
  double pollPeriodMs_;
  int failedPolls_ = 0;
  bool recordPolls_ = true;  // poll times are reported for the frame phase
  std::vector<double> pollMs_;
};

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_utime.tv_usec * 1e-6 + u.ru_stime.tv_sec +
         u.ru_stime.tv_usec * 1e-6;
}

// Both phases against a window already checked; prints the report. The exit code.
int Measure(Display* display, Window window, int width, int height, double seconds, int trials,
            double pollPeriodMs) {
  const std::string loadBefore = LoadAverage();
  Probe probe(display, window, width, height, pollPeriodMs);
  std::string why;
  if (!probe.Start(&why)) {
    std::fprintf(stderr, "motion_probe: %s\n", why.c_str());
    return 1;
  }

  std::vector<Frame> frames;
  frames.reserve(static_cast<std::size_t>(seconds * 200));
  const double cpuStart = CpuSeconds(), wallStart = NowMs();
  if (!probe.RunFrames(seconds, &frames)) {
    std::fprintf(stderr, "motion_probe: reading the window failed\n");
    return 1;
  }
  // What polling costs this process; the X server pays about as much again for the copies.
  const double probeCpuPercent = (CpuSeconds() - cpuStart) * 1e5 / (NowMs() - wallStart);
  const std::vector<double> framePolls = probe.PollTimes();

  std::vector<double> latencies;
  int discarded = 0, timeouts = 0;
  bool latencyOk = true;
  if (trials > 0 && !probe.RunLatency(trials, &latencies, &discarded, &timeouts, &why)) {
    std::fprintf(stderr, "motion_probe: paddle latency: %s\n", why.c_str());
    latencyOk = false;
  }
  probe.ReleasePointer();

  // Every presented frame, for a closer look at what the figures sum up.
  if (const char* path = std::getenv("MOTION_PROBE_FRAMES")) {
    if (FILE* out = std::fopen(path, "w")) {
      std::fprintf(out, "t_ms,puck,x,y,area\n");
      for (const Frame& f : frames)
        std::fprintf(out, "%.3f,%d,%.2f,%.2f,%ld\n", f.t - frames.front().t, f.puck, f.x, f.y,
                     f.area);
      std::fclose(out);
    }
  }

  // A step under half a pixel is the centroid's own noise, not a move.
  const Motion m = Analyse(frames, 0.5);
  long found = 0;
  for (const Frame& f : frames) found += f.puck;
  const auto p = [](const std::vector<double>& v, double at) { return Percentile(v, at); };

  const double spanS = frames.size() > 1 ? (frames.back().t - frames.front().t) / 1e3 : 0;
  std::printf("motion_probe: %dx%d, %.0f s of play, load average %s -> %s\n", width, height,
              seconds, loadBefore.c_str(), LoadAverage().c_str());
  std::printf(
      "  polls                %zu of a %dx%d region, each median %.3f ms p95 %.3f ms;"
      " probe CPU %.0f %%\n",
      framePolls.size(), probe.Grabber().Width(), probe.Grabber().Height(), p(framePolls, 50),
      p(framePolls, 95), probeCpuPercent);
  std::printf("  presented frames     %zu (%.1f/s), puck found on %ld\n", frames.size(),
              spanS > 0 ? (frames.size() - 1) / spanS : 0.0, found);
  std::printf("  frame interval ms    median %.2f  p5 %.2f  p95 %.2f  max %.2f\n",
              p(m.intervals, 50), p(m.intervals, 5), p(m.intervals, 95), p(m.intervals, 100));
  std::printf(
      "  puck px/ms           median %.3f  p5 %.3f  p95 %.3f  (%zu frames of straight runs)\n",
      p(m.speeds, 50), p(m.speeds, 5), p(m.speeds, 95), m.speeds.size());
  std::printf(
      "  step spread          median %.2f  p90 %.2f  (largest / smallest step over 6 steps,"
      " %ld stretches)\n",
      p(m.stepSpreads, 50), p(m.stepSpreads, 90), m.straightWindows);
  std::printf(
      "  speed spread         median %.2f  p90 %.2f  (fastest / slowest px/ms over 6 steps)\n",
      p(m.speedSpreads, 50), p(m.speedSpreads, 90));
  std::printf("  held frames in runs  %ld (a new picture with the puck where it was)\n",
              m.heldFrames);
  std::printf(
      "  paddle latency ms    median %.2f  p95 %.2f  min %.2f  max %.2f  (%zu trials; %d set"
      " aside with the puck near, %d unanswered in 500 ms)\n",
      p(latencies, 50), p(latencies, 95), p(latencies, 0), p(latencies, 100), latencies.size(),
      discarded, timeouts);
  std::printf(
      "summary size=%dx%d frames=%zu frames_per_s=%.1f interval_median=%.2f interval_p5=%.2f"
      " interval_p95=%.2f speed_median=%.3f speed_p5=%.3f speed_p95=%.3f spread_median=%.2f"
      " spread_p90=%.2f speed_spread_median=%.2f held=%ld latency_median=%.2f"
      " latency_p95=%.2f latency_trials=%zu poll_median=%.3f probe_cpu=%.0f\n",
      width, height, frames.size(), spanS > 0 ? (frames.size() - 1) / spanS : 0.0,
      p(m.intervals, 50), p(m.intervals, 5), p(m.intervals, 95), p(m.speeds, 50), p(m.speeds, 5),
      p(m.speeds, 95), p(m.stepSpreads, 50), p(m.stepSpreads, 90), p(m.speedSpreads, 50),
      m.heldFrames, p(latencies, 50), p(latencies, 95), latencies.size(), p(framePolls, 50),
      probeCpuPercent);
  return latencyOk ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const Window window = argc > 1 ? std::strtoul(argv[1], nullptr, 0) : 0;
  const double seconds = argc > 2 ? std::atof(argv[2]) : 20;
  const int trials = argc > 3 ? std::atoi(argv[3]) : 40;
  const double pollUs = argc > 4 ? std::atof(argv[4]) : 0;
  if (window == 0 || !(seconds > 1) || trials < 0 || !(pollUs >= 0) || argc > 5) {
    std::fprintf(stderr, "usage: motion_probe WINDOW [seconds=20 (> 1)] [trials=40] [poll_us=0]\n");
    return 2;
  }

  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "motion_probe: cannot open the X display\n");
    return 1;
  }
  XSetErrorHandler(CountXError);
  int event, error, major, minor;
  if (!XShmQueryExtension(display) ||
      !XTestQueryExtension(display, &event, &error, &major, &minor)) {
    std::fprintf(stderr, "motion_probe: the X server lacks MIT-SHM or XTEST\n");
    return 1;
  }
  XWindowAttributes a{};
  if (!XGetWindowAttributes(display, window, &a) || xErrors > 0) {
    std::fprintf(stderr, "motion_probe: no window %s\n", argv[1]);
    return 1;
  }
  int rootX = 0, rootY = 0;
  Window child;
  XTranslateCoordinates(display, window, a.root, 0, 0, &rootX, &rootY, &child);
  // Reading a window's pixels needs all of it on the screen.
  if (a.map_state != IsViewable || rootX < 0 || rootY < 0 ||
      rootX + a.width > WidthOfScreen(a.screen) || rootY + a.height > HeightOfScreen(a.screen)) {
    std::fprintf(stderr, "motion_probe: the window (%dx%d at %d,%d) is not wholly on the screen\n",
                 a.width, a.height, rootX, rootY);
    return 1;
  }

  const int code = Measure(display, window, a.width, a.height, seconds, trials, pollUs / 1e3);
  // After the probe's shared memory is detached, which needs the connection.
  XCloseDisplay(display);
  return code;
}
