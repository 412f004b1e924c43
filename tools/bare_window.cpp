// The smallest program with the game's kind of window: SDL2, an OpenGL 3.3 core context with the
// same buffers, clearing and presenting 60 times a second. It is the yardstick for the game's
// start-up time, memory and CPU. Prints "first_present=<steady seconds> peak_rss_kb=<VmHWM>
// cpu_percent=<process CPU over the run>" after the given number of seconds (default 10).
// Usage: bare_window [seconds=10] [width=345] [height=540] [clear|cube]
//   cube: also draws one turning, lit, textured cube with a shader like the game's, so that the
//   software rasteriser compiles and pages in what any shaded 3D window needs (a fair yardstick
//   for memory).
#include <sys/resource.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "peak_rss.h"

namespace {

// Opens a window with an OpenGL context, draws at a steady pace for a set time and prints one line
// of measurements. main tries to create the window and context, builds the cube if asked, then
// loops over events, clear, optional draw, swap and sleep. The cube's GL objects are made once,
// after the context exists, and reused in every frame. Wall and CPU clocks are read just before
// the loop and again after it, so the CPU share leaves out the set-up.
double WallSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Adds user and system time over all the process's threads, so a rasteriser's worker threads count
// and the share can pass 100 percent.
double ProcessCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_utime.tv_usec * 1e-6 + u.ru_stime.tv_sec +
         u.ru_stime.tv_usec * 1e-6;
}

// The same attributes the game asks for, so both windows get the same buffers.
void SetAttributes(int samples) {
  // Clears earlier settings first. SDL reads these attributes when it creates the window and
  // context, so they must be set before both.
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

// Lit per vertex, textured per pixel, as the game's meshes are.
constexpr const char* kCubeVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform float uTurn;
uniform float uAspect;
out vec3 vColor;
out vec2 vUv;
void main() {
  float c = cos(uTurn), s = sin(uTurn);
  mat3 turn = mat3(c, 0.0, -s, 0.0, 1.0, 0.0, s, 0.0, c) * mat3(1.0, 0.0, 0.0, 0.0, 0.8, 0.6, 0.0, -0.6, 0.8);
  vec3 p = turn * aPosition;
  vec3 n = normalize(turn * aNormal);
  vec3 toLight = normalize(vec3(0.3, 0.5, 0.8));
  float nl = max(dot(n, toLight), 0.0);
  vec3 h = normalize(toLight + vec3(0.0, 0.0, 1.0));
  vColor = clamp(vec3(0.2) + vec3(0.8) * nl + vec3(0.3) * pow(max(dot(n, h), 0.0), 30.0), 0.0, 1.0);
  vUv = aUv;
  gl_Position = vec4(p.x / uAspect * 0.5, p.y * 0.5, p.z * 0.1 + 0.5, 1.0);
}
)";
constexpr const char* kCubeFragment = R"(#version 330 core
in vec3 vColor;
in vec2 vUv;
uniform sampler2D uTexture;
uniform float uOpacity;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0) * texture(uTexture, vUv) * uOpacity; }
)";

// The null length array tells GL that the source ends at its terminating zero.
GLuint Compile(GLenum kind, const char* source) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  return shader;
}

// A program of 0 means no cube was built, which is what the frame loop tests. GL ignores a uniform
// set at location -1.
struct Cube {
  GLuint program = 0, vao = 0, vbo = 0, texture = 0;
  GLint turn = -1, aspect = -1;
};

// Six faces of two triangles each: position, normal, uv.
Cube MakeCube() {
  Cube cube;
  cube.program = glCreateProgram();
  glAttachShader(cube.program, Compile(GL_VERTEX_SHADER, kCubeVertex));
  glAttachShader(cube.program, Compile(GL_FRAGMENT_SHADER, kCubeFragment));
  glLinkProgram(cube.program);
  cube.turn = glGetUniformLocation(cube.program, "uTurn");
  cube.aspect = glGetUniformLocation(cube.program, "uAspect");
  std::vector<float> v;
  for (int axis = 0; axis < 3; ++axis) {
    for (float sign : {-1.0f, 1.0f}) {
      // The two other axes in cyclic order: for axis 1, u is 2 and w is 0. This keeps u, w and the
      // face axis right-handed on every face.
      const int u = (axis + 1) % 3, w = (axis + 2) % 3;
      const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
      for (const auto& k : corners) {
        float p[3], n[3] = {0, 0, 0};
        p[axis] = sign;
        p[u] = k[0];
        // Mirrors one coordinate on the negative faces, which keeps the triangles
        // counter-clockwise seen from outside the cube.
        p[w] = k[1] * sign;
        n[axis] = sign;
        // Corners of -1 and 1 become texture coordinates 0 and 4, so the texture repeats four
        // times along each edge and relies on GL_REPEAT.
        v.insert(v.end(), {p[0], p[1], p[2], n[0], n[1], n[2], (k[0] + 1) * 2, (k[1] + 1) * 2});
      }
    }
  }
  glGenVertexArrays(1, &cube.vao);
  glBindVertexArray(cube.vao);
  glGenBuffers(1, &cube.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, cube.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
               GL_STATIC_DRAW);
  for (int a = 0; a < 3; ++a) {
    glEnableVertexAttribArray(a);
    // Eight floats per vertex: position starts at float 0, normal at 3 and uv at 6, or bytes 0, 12
    // and 24. Only the uv has two components.
    glVertexAttribPointer(
        a, a == 2 ? 2 : 3, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
        reinterpret_cast<const void*>(static_cast<std::size_t>(a * 3) * sizeof(float)));
  }
  // A mipmapped, repeating texture of the game's size, each level filled on the CPU.
  glGenTextures(1, &cube.texture);
  glBindTexture(GL_TEXTURE_2D, cube.texture);
  std::vector<unsigned char> texels;
  // Ten levels, 512 down to 1; halving 1 gives 0 and ends the loop. The mipmap filter needs the
  // whole chain, or the texture is incomplete.
  for (int level = 0, size = 512; size >= 1; ++level, size /= 2) {
    texels.assign(static_cast<std::size_t>(size) * size * 4, 0xFF);
    // The unsigned product wraps at 32 bits and the shift keeps its top five, so greys run from
    // 160 to 191. For i = 1 the shift gives 19, hence grey 179. Alpha stays 255.
    for (int i = 0; i < size * size; ++i)
      texels[i * 4] = texels[i * 4 + 1] = texels[i * 4 + 2] =
          static_cast<unsigned char>(160 + (i * 2654435761u >> 27));
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texels.data());
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  // glUniform calls act on the program in use, so this comes before them.
  glUseProgram(cube.program);
  glUniform1i(glGetUniformLocation(cube.program, "uTexture"), 0);
  glUniform1f(glGetUniformLocation(cube.program, "uOpacity"), 1.0f);
  return cube;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  const int width = argc > 2 ? std::atoi(argv[2]) : 345;
  const int height = argc > 3 ? std::atoi(argv[3]) : 540;
  const std::string mode = argc > 4 ? argv[4] : "clear";
  // atoi gives 0 for text that is not a number, so such a size is refused here too.
  if (width < 1 || height < 1 || (mode != "clear" && mode != "cube")) {
    std::fprintf(stderr, "usage: bare_window [seconds] [width] [height] [clear|cube]\n");
    return 2;
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  // The list holds a single sample count. A failed context also discards its window, because the
  // pixel format is fixed when the window is created.
  for (int samples : {0}) {  // the same window as the game's
    SetAttributes(samples);
    window =
        SDL_CreateWindow("Rinkado", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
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
  // Swaps do not wait for the display's refresh; the sleep at the end of each frame sets the pace
  // instead.
  SDL_GL_SetSwapInterval(0);

  Cube cube;
  if (mode == "cube") cube = MakeCube();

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
    // Asked for in every frame because the window is resizable, and in pixels, which can outnumber
    // window units on a high-DPI screen.
    SDL_GL_GetDrawableSize(window, &w, &h);
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (cube.program) {
      glEnable(GL_DEPTH_TEST);
      glUseProgram(cube.program);
      glUniform1f(cube.turn, static_cast<float>(WallSeconds() - start));
      glUniform1f(cube.aspect, h > 0 ? static_cast<float>(w) / h : 1.0f);
      glBindVertexArray(cube.vao);
      glBindTexture(GL_TEXTURE_2D, cube.texture);
      // 36 vertices: six faces of two triangles, three corners each.
      glDrawArrays(GL_TRIANGLES, 0, 36);
    }
    SDL_GL_SwapWindow(window);
    // Zero stands for "nothing presented yet", so only the first swap is recorded, as an absolute
    // steady-clock reading rather than time since start.
    if (firstPresent == 0) firstPresent = WallSeconds();
    // The deadline moves on from the previous deadline, not from now, so small delays do not add
    // up. After a 30 ms frame the rest is about -13 ms, and the next frame starts without a sleep.
    nextFrame += 1.0 / 60;
    const double rest = nextFrame - WallSeconds();
    if (rest > 0) std::this_thread::sleep_for(std::chrono::duration<double>(rest));
  }
  // Taken before teardown so that closing the window is not counted. Half a CPU second over a 10 s
  // run gives 5.
  const double cpuPercent = (ProcessCpuSeconds() - cpu0) / (WallSeconds() - start) * 100;
  std::printf("first_present=%.6f peak_rss_kb=%ld cpu_percent=%.2f\n", firstPresent, PeakRssKb(),
              cpuPercent);
  std::fflush(stdout);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
