// Start-up and memory of the game as the player runs it. Two modes:
//   startup_probe [seconds=10]
//     starts the game by the same path as the main routine (texture, application, form, loop),
//     presses "Jouer" once the menu's first frame is out and plays for the given time, then
//     prints "first_present=<steady seconds> peak_rss_kb=<VmHWM>" and where the time before the
//     first frame went: "main=<steady seconds> image_ms= open_ms= form_ms= first_frame_ms="
//     (the texture's loading, the window with its renderer, the form, the first frame drawn and
//     presented).
//   startup_probe --launch <program> [args...]
//     runs a program that prints those two figures (this one, or bare_window) and reports the
//     time from just before its exec to its first presented frame, with the phases if given:
//     "exec_to_first_frame_ms=<ms> peak_rss_kb=<VmHWM> wait4_maxrss_kb=<kernel's figure>
//     [exec_to_main_ms= image_ms= open_ms= form_ms= first_frame_ms=]".
// The steady clock is CLOCK_MONOTONIC, so times taken in two processes compare directly.
// MESA_SHADER_CACHE_DISABLE=true gives a cold start, as the first run after an install.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

#include "app/application.h"
#include "game/principale.h"
#include "peak_rss.h"
#include "platform/random.h"

namespace {

double SteadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

int PlayGame(double seconds) {
  const double mainStart = SteadySeconds();
  platform::Randomize();
  app::Application application;
  std::string error;
  auto stone = application.LoadImage("stone.png", &error);
  if (!stone) {
    std::fprintf(stderr, "startup_probe: %s\n", error.c_str());
    return 1;
  }
  const double imageLoaded = SteadySeconds();
  if (!application.Open("Rinkado", 345, 540, &error)) {
    std::fprintf(stderr, "startup_probe: %s\n", error.c_str());
    return 1;
  }
  const double opened = SteadySeconds();
  app::LoopStats stats;
  double formMade = 0;
  {
    TfPrincipale form(stone);
    form.Caption = "Rinkado";
    formMade = SteadySeconds();
    app::LoopOptions options;
    options.runSeconds = seconds;
    options.stats = &stats;
    // The menu's frame first, as the player sees it; then straight into a match, so that the
    // memory figure is that of play.
    options.beforeStep = [&form](double) {
      if (form.jeu != GameState::Menu) return;
      const platform::TRectF r = form.btnJouer->AbsoluteRect();
      const float x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
      form.MouseDown(core::TMouseButton::mbLeft, 0, x, y);
      form.MouseUp(core::TMouseButton::mbLeft, 0, x, y);
    };
    options.backgroundAllowed = [&form] { return form.jeu != GameState::Partie; };
    application.Run(form, options);
    if (form.jeu != GameState::Partie && form.jeu != GameState::Perdu &&
        form.jeu != GameState::Gagne) {
      std::fprintf(stderr, "startup_probe: the match did not start (state %d)\n",
                   static_cast<int>(form.jeu));
      return 1;
    }
  }
  std::printf(
      "first_present=%.6f peak_rss_kb=%ld main=%.6f image_ms=%.2f open_ms=%.2f form_ms=%.2f "
      "first_frame_ms=%.2f\n",
      stats.firstPresent, PeakRssKb(), mainStart, (imageLoaded - mainStart) * 1000,
      (opened - imageLoaded) * 1000, (formMade - opened) * 1000,
      (stats.firstPresent - formMade) * 1000);
  return stats.firstPresent > 0 ? 0 : 1;
}

// Reads a "name=value" figure from the child's output; false when it is missing.
bool Figure(const std::string& text, const char* name, double& value) {
  const std::string key = std::string(name) + "=";
  const std::size_t at = text.find(key);
  if (at == std::string::npos) return false;
  value = std::strtod(text.c_str() + at + key.size(), nullptr);
  return true;
}

int Launch(char** argv) {
  int timing[2], output[2];
  if (pipe2(timing, O_CLOEXEC) != 0 || pipe(output) != 0) {
    std::perror("startup_probe: pipe");
    return 1;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    std::perror("startup_probe: fork");
    return 1;
  }
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    dup2(output[1], STDOUT_FILENO);
    close(output[0]);
    close(output[1]);
    close(timing[0]);
    timespec before{};
    clock_gettime(CLOCK_MONOTONIC, &before);
    if (write(timing[1], &before, sizeof before) != sizeof before) _exit(126);
    execv(argv[0], argv);
    _exit(127);
  }
  close(timing[1]);
  close(output[1]);
  timespec before{};
  const bool gotTime = read(timing[0], &before, sizeof before) == sizeof before;
  close(timing[0]);

  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(output[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
  close(output[0]);

  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  double firstPresent = 0, peakKb = 0;
  if (!gotTime || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      !Figure(text, "first_present", firstPresent) || !Figure(text, "peak_rss_kb", peakKb)) {
    std::fprintf(stderr, "startup_probe: %s did not report its figures (status %d)\n", argv[0],
                 status);
    return 1;
  }
  const double exec = static_cast<double>(before.tv_sec) + before.tv_nsec * 1e-9;
  std::printf("exec_to_first_frame_ms=%.2f peak_rss_kb=%.0f wait4_maxrss_kb=%ld",
              (firstPresent - exec) * 1000, peakKb, usage.ru_maxrss);
  double mainStart = 0;
  if (Figure(text, "main", mainStart)) {
    std::printf(" exec_to_main_ms=%.2f", (mainStart - exec) * 1000);
    for (const char* phase : {"image_ms", "open_ms", "form_ms", "first_frame_ms"}) {
      double value = 0;
      if (Figure(text, phase, value)) std::printf(" %s=%.2f", phase, value);
    }
  }
  std::printf("\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--launch") == 0) {
    if (argc < 3) {
      std::fprintf(stderr, "usage: startup_probe --launch <program> [args...]\n");
      return 2;
    }
    return Launch(argv + 2);
  }
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  if (seconds <= 0) {
    std::fprintf(stderr, "usage: startup_probe [seconds > 0]\n");
    return 2;
  }
  return PlayGame(seconds);
}
