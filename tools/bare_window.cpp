// The smallest program with the game's kind of window: SDL2, an OpenGL 3.3 core context with the
// same buffers, clearing and presenting 60 times a second. It is the yardstick for the game's
// start-up time, memory and CPU. Prints "first_present=<steady seconds> peak_rss_kb=<VmHWM>
// cpu_percent=<process CPU over the run>" after the given number of seconds (default 10).
// Usage: bare_window [seconds=10] [width=345] [height=540]
#include <sys/resource.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

double WallSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double ProcessCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_utime.tv_usec * 1e-6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec * 1e-6;
}

long PeakRssKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// The same attributes the game asks for, so both windows get the same buffers.
void SetAttributes(int samples) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  const int width = argc > 2 ? std::atoi(argv[2]) : 345;
  const int height = argc > 3 ? std::atoi(argv[3]) : 540;
  if (width < 1 || height < 1) {
    std::fprintf(stderr, "usage: bare_window [seconds] [width] [height]\n");
    return 2;
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  for (int samples : {0}) {  // the same window as the game's
    SetAttributes(samples);
    window = SDL_CreateWindow("Rinkado", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                              height,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) continue;
    context = SDL_GL_CreateContext(window);
    if (context) break;
    SDL_DestroyWindow(window);
    window = nullptr;
  }
  if (!context) {
    std::fprintf(stderr, "bare_window: no OpenGL 3.3 context: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  SDL_GL_SetSwapInterval(0);

  const double start = WallSeconds();
  const double cpu0 = ProcessCpuSeconds();
  double firstPresent = 0;
  double nextFrame = start;
  bool quit = false;
  while (!quit && WallSeconds() - start < seconds) {
    SDL_Event event;
    while (SDL_PollEvent(&event))
      if (event.type == SDL_QUIT) quit = true;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    if (firstPresent == 0) firstPresent = WallSeconds();
    nextFrame += 1.0 / 60;
    const double rest = nextFrame - WallSeconds();
    if (rest > 0) std::this_thread::sleep_for(std::chrono::duration<double>(rest));
  }
  const double cpuPercent = (ProcessCpuSeconds() - cpu0) / (WallSeconds() - start) * 100;
  std::printf("first_present=%.6f peak_rss_kb=%ld cpu_percent=%.2f\n", firstPresent, PeakRssKb(),
              cpuPercent);
  std::fflush(stdout);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
