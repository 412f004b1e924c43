// Runs the real game loop for N seconds of play with a scripted drag of the player's paddle and
// prints how well it kept its clock: steps per second and their spacing, paints per second with
// their CPU and wall times, and main-loop ticks per second while the puck is in play.
// It also tells the back buffers' ages the driver reported and how much of each frame was painted.
// The last line sums the run up for bench/measure.sh: state, size, process CPU, paints, peak RSS.
// Usage: loop_probe [seconds=10] [width=345] [height=540] [play|help|menu] [unfocused]
//   play: a scripted player in matches; help: the help page with the mouse at rest; menu: the
//   turning board with the mouse at rest. Runs under X, Xvfb or the offscreen driver.
//   unfocused: a second, empty window of the probe's own takes the keyboard focus before the
//   loop starts (under an X server without a window manager SDL focuses each new window), so
//   the game's window runs in the background.
#include <dlfcn.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include <SDL.h>
#include <epoxy/gl.h>

#include "app/application.h"
#include "game/principale.h"
#include "peak_rss.h"
#include "platform/random.h"
#include "render/gl_renderer.h"

using namespace core;
using namespace platform;

namespace {

double WallSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// When each present returned: the loop records when a paint starts but not when its frame is
// out, and with a software rasteriser the swap is where the frame's real cost is paid.
std::vector<double>* swapEnds = nullptr;

// Per present: the back buffer's age the renderer was told and the pixels it painted of the
// drawable's, which show whether frames are painted in part on this window system.
struct PaintTally {
  static constexpr int kAgeSlots = 6;  // not told, 0, 1, 2, 3, 4 and over
  const render::GlRenderer* renderer = nullptr;
  long ages[kAgeSlots] = {};
  long frames = 0, partialFrames = 0;
  long long paintedPixels = 0, drawablePixels = 0;

  void Count(SDL_Window* window) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    const long long whole = static_cast<long long>(w) * h;
    ++ages[std::clamp(renderer->LastBufferAge(), -1, kAgeSlots - 2) + 1];
    ++frames;
    if (renderer->PaintedPixels() < whole) ++partialFrames;
    paintedPixels += renderer->PaintedPixels();
    drawablePixels += whole;
  }
};
PaintTally* paintTally = nullptr;

}  // namespace

// Stands in for SDL's own (found next in the search order) to time every present.
extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
  using Swap = void (*)(SDL_Window*);
  static const Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
  if (real) real(window);
  if (swapEnds) swapEnds->push_back(WallSeconds());
  if (paintTally) paintTally->Count(window);
}

namespace {

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t i = static_cast<std::size_t>(std::ceil(p / 100.0 * v.size()));
  return v[std::min(v.size() - 1, i == 0 ? 0 : i - 1)];
}

double ProcessCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_utime.tv_usec * 1e-6 + u.ru_stime.tv_sec +
         u.ru_stime.tv_usec * 1e-6;
}

// The loop thread's time on a CPU and time spent ready but waiting for one (nanoseconds): a
// late step with a long wait was held by other programs, not by the game.
struct SchedTimes {
  double runSeconds = 0, waitSeconds = 0;
};
SchedTimes ThreadSchedTimes() {
  std::ifstream in("/proc/thread-self/schedstat");
  long long run = 0, wait = 0;
  in >> run >> wait;
  return {run * 1e-9, wait * 1e-9};
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one;
  in >> one;
  return one.empty() ? "?" : one;
}

// Clicks a control at its centre, as a player would.
void ClickControl(TForm& form, const TControl& control) {
  const TRectF r = control.AbsoluteRect();
  const float x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
  form.MouseDown(TMouseButton::mbLeft, 0, x, y);
  form.MouseUp(TMouseButton::mbLeft, 0, x, y);
}

// Where a point of the board is seen in the view.
TPointF OnScreen(const TfPrincipale& f, TPoint3D boardPoint) {
  const TPoint3D p = f.dmyPrincipal->LocalToAbsolute3D(boardPoint);
  return f.affichage3D->ProjectToView(glm::vec3(p.X, p.Y, p.Z));
}

// The player: grabs the paddle, sweeps it across the table on a sine, lets go every few seconds
// (the paddle glides back to the centre) and grabs it again; a new match when one ends.
class ScriptedPlayer {
 public:
  explicit ScriptedPlayer(TfPrincipale& form) : f_(form) {}

  void BeforeStep(double t) {
    if (f_.jeu == GameState::Perdu || f_.jeu == GameState::Gagne) {
      ClickControl(f_, *f_.btnJouer);
      ++matches;
    }
    const TPoint3D paddle = f_.raquetteJoueur->Position.Point();
    const double cycle = std::fmod(t, 3.0);
    if (!held_ && t > 0.05 && cycle < 2.7) {
      const TPointF at = OnScreen(f_, paddle);
      f_.MouseDown(TMouseButton::mbLeft, 0, at.X, at.Y);
      held_ = true;
      ++presses;
    } else if (held_ && cycle >= 2.7) {
      const TPointF at = OnScreen(f_, paddle);
      f_.MouseUp(TMouseButton::mbLeft, 0, at.X, at.Y);
      held_ = false;
    } else if (held_) {
      const float x = static_cast<float>(5.5 * std::sin(2 * std::numbers::pi * t / 1.7));
      const TPointF at = OnScreen(f_, {x, paddle.Y, paddle.Z});
      f_.MouseMove(0, at.X, at.Y);
      ++moves;
    }
  }

  long matches = 0, presses = 0, moves = 0;

 private:
  TfPrincipale& f_;
  bool held_ = false;
};

// Steps while the main loop runs in play (past its start delay): each should carry one tick.
// The state of a step is judged from what was true when it began, so a goal's step counts.
class PlayMeter {
 public:
  explicit PlayMeter(TfPrincipale& form) : f_(form) {
    auto original = f_.aniBouclePrincipale->OnProcess;
    f_.aniBouclePrincipale->OnProcess = [this, original](TObject* sender) {
      const bool inPlay = f_.jeu == GameState::Partie;
      original(sender);
      if (inPlay) ++ticks_;
    };
  }

  // Called before each step with the wall times of the steps so far.
  void BeforeStep(const std::vector<double>& stepTimes) {
    CloseStep(stepTimes);
    stepOpen_ = true;
    stepTicking_ = ticking_;
    ticksAtStepStart_ = ticks_;
  }
  void Finish(const std::vector<double>& stepTimes) { CloseStep(stepTimes); }

  long playSteps = 0, playTicks = 0, missedTicks = 0, extraTicks = 0;
  double playSeconds = 0;
  std::vector<char> isPlayStep;  // per step, in the order of the loop's step times
  long Ticks() const { return ticks_; }

 private:
  void CloseStep(const std::vector<double>& stepTimes) {
    if (!stepOpen_) return;
    stepOpen_ = false;
    const long ticked = ticks_ - ticksAtStepStart_;
    isPlayStep.push_back(stepTicking_);
    if (stepTicking_) {
      ++playSteps;
      playTicks += ticked;
      if (ticked == 0) ++missedTicks;
      if (ticked > 1) extraTicks += ticked - 1;
      const std::size_t n = stepTimes.size();
      if (n >= 2) playSeconds += stepTimes[n - 1] - stepTimes[n - 2];
    }
    if (ticked > 0) ticking_ = true;
    if (!f_.aniBouclePrincipale->Running() || f_.jeu != GameState::Partie) ticking_ = false;
  }

  TfPrincipale& f_;
  long ticks_ = 0;
  long ticksAtStepStart_ = 0;
  bool ticking_ = false;
  bool stepOpen_ = false;
  bool stepTicking_ = false;
};

const char* Mark(bool ok) { return ok ? "ok" : "MISSED"; }

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  const int width = argc > 2 ? std::atoi(argv[2]) : 345;
  const int height = argc > 3 ? std::atoi(argv[3]) : 540;
  const std::string state = argc > 4 ? argv[4] : "play";
  const bool play = state == "play";
  const bool unfocused = argc > 5 && std::strcmp(argv[5], "unfocused") == 0;
  if (seconds <= 1 || width < 1 || height < 1 || (!play && state != "help" && state != "menu") ||
      (argc > 5 && !unfocused)) {
    std::fprintf(stderr,
                 "usage: loop_probe [seconds > 1] [width] [height] [play|help|menu] [unfocused]\n");
    return 2;
  }
  // Without a display, draw offscreen rather than refuse.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    setenv("SDL_VIDEODRIVER", "offscreen", 0);

  platform::Randomize();
  app::Application application;
  std::string error;
  if (!application.Open("Rinkado", width, height, &error)) {
    std::fprintf(stderr, "loop_probe: %s\n", error.c_str());
    return 1;
  }
  auto stone = application.LoadImage("stone.png", &error);
  if (!stone) {
    std::fprintf(stderr, "loop_probe: %s\n", error.c_str());
    return 1;
  }

  TfPrincipale form(stone);
  form.Caption = "Rinkado";
  form.SetClientSize(static_cast<float>(application.GetWindow().Width()),
                     static_cast<float>(application.GetWindow().Height()));
  ScriptedPlayer player(form);
  PlayMeter meter(form);
  if (play) ClickControl(form, *form.btnJouer);
  if (state == "help") ClickControl(form, *form.btnAide);

  // Never drawn into: it costs nothing but holds the focus.
  SDL_Window* focusHolder = nullptr;
  if (unfocused) {
    focusHolder = SDL_CreateWindow("loop_probe focus", 0, 0, 64, 64, SDL_WINDOW_SHOWN);
    if (!focusHolder) {
      std::fprintf(stderr, "loop_probe: no second window: %s\n", SDL_GetError());
      return 1;
    }
  }

  app::LoopStats stats;
  const std::size_t expectedSteps = static_cast<std::size_t>(seconds * 100 + 200);
  stats.stepTimes.reserve(expectedSteps);
  stats.paintTimes.reserve(expectedSteps);
  stats.paintCpu.reserve(expectedSteps);
  meter.isPlayStep.reserve(expectedSteps);
  app::LoopOptions options;
  options.runSeconds = seconds;
  options.stats = &stats;
  // As the game does: slow in the background, but never in a match.
  options.backgroundAllowed = [&form] { return form.jeu != GameState::Partie; };
  options.beforeStep = [&](double elapsed) {
    meter.BeforeStep(stats.stepTimes);
    if (play) player.BeforeStep(elapsed);
  };

  std::vector<double> presents;
  presents.reserve(expectedSteps);
  swapEnds = &presents;
  PaintTally tally;
  tally.renderer = &application.Renderer();
  paintTally = &tally;
  const double cpu0 = ProcessCpuSeconds();
  const SchedTimes sched0 = ThreadSchedTimes();
  const std::string loadBefore = LoadAverage();
  application.Run(form, options);
  swapEnds = nullptr;
  paintTally = nullptr;
  meter.Finish(stats.stepTimes);
  const double cpuUsed = ProcessCpuSeconds() - cpu0;
  const SchedTimes sched1 = ThreadSchedTimes();
  const bool focused = application.GetWindow().Focused();
  if (focusHolder) SDL_DestroyWindow(focusHolder);

  if (stats.stepTimes.size() < 2) {
    std::fprintf(stderr, "loop_probe: the loop made no steps\n");
    return 1;
  }
  // The loop began one step before its first step.
  const double start = stats.stepTimes.front() - 0.010;

  // Paint wall time: from the paint's start to the return of its present (the first present
  // after that start; a frame shown before the loop's own paints is skipped).
  // Paints while the puck moves (in the intervals before play steps): every step then changes
  // the picture, so every refresh has something new to show.
  long playPaints = 0;
  for (std::size_t k = 0, i = 1; k < stats.paintTimes.size(); ++k) {
    while (i < stats.stepTimes.size() && stats.stepTimes[i] < stats.paintTimes[k]) ++i;
    if (i < stats.stepTimes.size() && i < meter.isPlayStep.size() && meter.isPlayStep[i] &&
        stats.stepTimes[i - 1] <= stats.paintTimes[k])
      ++playPaints;
  }
  std::vector<double> paintEnds;
  for (std::size_t k = 0, j = 0; k < stats.paintTimes.size(); ++k) {
    while (j < presents.size() && presents[j] < stats.paintTimes[k]) ++j;
    if (j == presents.size()) break;
    paintEnds.push_back(presents[j++]);
  }
  const std::size_t paints = paintEnds.size();
  std::vector<double> paintWallMs, paintCpuMs;
  for (std::size_t k = 0; k < paints; ++k)
    paintWallMs.push_back((paintEnds[k] - stats.paintTimes[k]) * 1000);
  for (double c : stats.paintCpu) paintCpuMs.push_back(c * 1000);

  // Step intervals, and which long ones had a paint finishing inside them (a paint held the
  // loop: steps wait for it to end).
  std::vector<double> intervals, intervalsAfterFirst;
  std::vector<long> heldBy;  // index of the paint ending inside each interval, or -1
  long over11 = 0, over11Painted = 0;
  std::size_t k = 0;
  for (std::size_t i = 1; i < stats.stepTimes.size(); ++i) {
    const double a = stats.stepTimes[i - 1], b = stats.stepTimes[i];
    const double gap = (b - a) * 1000;
    intervals.push_back(gap);
    if (a - start >= 1.0) intervalsAfterFirst.push_back(gap);
    while (k < paints && paintEnds[k] <= a) ++k;
    heldBy.push_back(k < paints && paintEnds[k] <= b ? static_cast<long>(k) : -1);
    if (gap > 11) {
      ++over11;
      if (heldBy.back() >= 0) ++over11Painted;
    }
  }
  std::vector<std::size_t> worst(intervals.size());
  for (std::size_t i = 0; i < worst.size(); ++i) worst[i] = i;
  const std::size_t shown = std::min<std::size_t>(5, worst.size());
  std::partial_sort(worst.begin(), worst.begin() + shown, worst.end(),
                    [&](std::size_t x, std::size_t y) { return intervals[x] > intervals[y]; });

  const double stepsPerSecond = stats.stepTimes.size() / seconds;
  const double paintsPerSecond = stats.paintTimes.size() / seconds;
  const double p99 = Percentile(intervals, 99);
  const double maxAfter = Percentile(intervalsAfterFirst, 100);
  const double playStepsPerSecond = meter.playSeconds > 0 ? meter.playSteps / meter.playSeconds : 0;
  const double playTicksPerSecond = meter.playSeconds > 0 ? meter.playTicks / meter.playSeconds : 0;
  const double playPaintsPerSecond = meter.playSeconds > 0 ? playPaints / meter.playSeconds : 0;
  const bool paintTargetApplies = width == 345 && height == 540;

  const bool stepsOk = std::fabs(stepsPerSecond - 100) <= 0.5;
  const bool p99Ok = p99 <= 11;
  const bool maxOk = maxAfter <= 20;
  const bool paintsOk = std::fabs(playPaintsPerSecond - 60) <= 1;
  const bool ticksOk = meter.playSteps > 0 && meter.missedTicks == 0 && meter.extraTicks == 0;

  std::printf("loop_probe: %.1f s at %d x %d, driver %s, %s, %dx MSAA, load average %s -> %s\n",
              seconds, width, height, SDL_GetCurrentVideoDriver(),
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
              application.Renderer().Samples(), loadBefore.c_str(), LoadAverage().c_str());
  if (std::strcmp(SDL_GetCurrentVideoDriver(), "offscreen") == 0)
    std::printf(
        "  note: the offscreen driver's present does not flush; a software GL then batches\n"
        "  many frames and draws them in one long stall. Measure under X or Xvfb.\n");
  std::printf("  clock steps/s            %8.2f                         target 100 +- 0.5  %s\n",
              stepsPerSecond, Mark(stepsOk));
  std::printf(
      "  step interval ms         median %.2f  p99 %.2f  max %.2f   target p99 <= 11   %s\n",
      Percentile(intervals, 50), p99, Percentile(intervals, 100), Mark(p99Ok));
  std::printf("  max interval after 1 s   %8.2f ms                      target <= 20       %s\n",
              maxAfter, Mark(maxOk));
  std::printf("  paints/s while it moves  %8.2f  (%.2f over the whole run)  target 60 +- 1  %s\n",
              playPaintsPerSecond, paintsPerSecond,
              paintTargetApplies ? Mark(paintsOk) : "(may drop at this size)");
  std::printf("  paint CPU ms             median %.2f  p99 %.2f  max %.2f   (loop thread)\n",
              Percentile(paintCpuMs, 50), Percentile(paintCpuMs, 99), Percentile(paintCpuMs, 100));
  std::printf("  paint wall ms            median %.2f  p99 %.2f  max %.2f   (start to present)\n",
              Percentile(paintWallMs, 50), Percentile(paintWallMs, 99),
              Percentile(paintWallMs, 100));
  if (!paintWallMs.empty())
    std::printf("  first paint wall ms      %8.2f  (%zu steps in %.0f s)\n", paintWallMs.front(),
                stats.stepTimes.size(), seconds);
  std::printf("  ticks/s in play          %8.2f  (steps/s in play %.2f)   target equal       %s\n",
              playTicksPerSecond, playStepsPerSecond, Mark(ticksOk));
  std::printf(
      "    %.2f s in play: %ld steps, %ld ticks, %ld steps without a tick, %ld extra ticks\n",
      meter.playSeconds, meter.playSteps, meter.playTicks, meter.missedTicks, meter.extraTicks);
  std::printf("  intervals over 11 ms: %ld, of which %ld held by a paint\n", over11, over11Painted);
  std::printf("  longest intervals:");
  for (std::size_t w = 0; w < shown; ++w) {
    const std::size_t i = worst[w];
    std::printf(" %.1f at %.2f s", intervals[i], stats.stepTimes[i] - start);
    if (heldBy[i] >= 0)
      std::printf(" (paint %.1f wall, %.1f CPU)", paintWallMs[heldBy[i]], paintCpuMs[heldBy[i]]);
    std::printf(w + 1 < shown ? ";" : "\n");
  }
  std::printf(
      "  loop thread %.2f s on a CPU, %.2f s ready but waiting for one; process CPU %.2f s\n",
      sched1.runSeconds - sched0.runSeconds, sched1.waitSeconds - sched0.waitSeconds, cpuUsed);
  std::printf("  scripted input: %ld presses, %ld moves, %ld new matches\n", player.presses,
              player.moves, player.matches);
  const double partialPercent =
      tally.frames > 0 ? 100.0 * static_cast<double>(tally.partialFrames) / tally.frames : 0;
  const double pixelsPercent =
      tally.drawablePixels > 0
          ? 100.0 * static_cast<double>(tally.paintedPixels) / tally.drawablePixels
          : 0;
  std::printf(
      "  back buffer ages: not told %ld, 0: %ld, 1: %ld, 2: %ld, 3: %ld, 4+: %ld (frames)\n",
      tally.ages[0], tally.ages[1], tally.ages[2], tally.ages[3], tally.ages[4], tally.ages[5]);
  std::printf("  painted in part: %.1f%% of %ld frames; %.1f%% of the pixels painted\n",
              partialPercent, tally.frames, pixelsPercent);

  std::printf(
      "summary state=%s size=%dx%d focused=%d cpu_percent=%.2f paints_per_s=%.2f "
      "peak_rss_kb=%ld partial_percent=%.1f pixels_percent=%.1f\n",
      state.c_str(), width, height, focused ? 1 : 0, cpuUsed / seconds * 100, paintsPerSecond,
      PeakRssKb(), partialPercent, pixelsPercent);
  if (unfocused && focused) {
    std::fprintf(stderr, "loop_probe: the game's window had the focus back at the end\n");
    return 3;
  }

  if (!play) return stepsOk && p99Ok && maxOk ? 0 : 3;
  const bool ok = stepsOk && p99Ok && maxOk && ticksOk && (!paintTargetApplies || paintsOk);
  return ok ? 0 : 3;
}
