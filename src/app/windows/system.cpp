// The seam on Windows: SDL's own video driver, which scales and watches the window itself; the
// C runtime's descriptors; the process's times from the kernel.
#include <SDL.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/system.h"

namespace app {

namespace {

// A process that cannot reserve this much address space cannot hold the driver, the shader
// compiler and the game's buffers.
constexpr SIZE_T kReserveBytes = SIZE_T{256} << 20;

// stdout was closed when the program started: the null device then stands in for it, and an
// answer written there would be reported as delivered.
bool stdoutWasClosed = false;

double Seconds(const FILETIME& time) {
  ULARGE_INTEGER ticks;
  ticks.LowPart = time.dwLowDateTime;
  ticks.HighPart = time.dwHighDateTime;
  return static_cast<double>(ticks.QuadPart) * 1e-7;  // 100 ns ticks
}

// Whether descriptor `fd` leads nowhere: no handle behind it, or one the system cannot tell the
// kind of. A file, a pipe or a console (or NUL) it already writes to is kept.
bool LeadsNowhere(int fd) {
  const intptr_t handle = _get_osfhandle(fd);
  if (handle == -1 || handle == -2) return true;
  return GetFileType(reinterpret_cast<HANDLE>(handle)) == FILE_TYPE_UNKNOWN;
}

// Puts the open descriptor `opened` in the place of standard descriptor `fd` (0, 1 or 2), and
// points fd's C stream there too: in a GUI program the runtime leaves stdin, stdout and stderr
// bound to no descriptor at all (-2), and freopen refuses such a stream.
bool Install(int opened, int fd) {
  if (opened != fd) {
    const bool moved = _dup2(opened, fd) == 0;
    _close(opened);
    if (!moved) return false;
  }
  FILE* stream = fd == 0 ? stdin : fd == 1 ? stdout : stderr;
  stream->_file = fd;  // msvcrt's FILE; the universal runtime's would need its own way
  std::clearerr(stream);
  if (fd > 0)
    SetStdHandle(fd == 1 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE,
                 reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
  return true;
}

// A GUI program started from a console window gets no standard streams of its own unless they
// were redirected: --help and --version would answer nobody. Their text goes to the console of
// the program that started the game (cmd, PowerShell), when there is one.
void AttachParentConsole() {
  const bool out = LeadsNowhere(1), err = LeadsNowhere(2);
  if (!out && !err) return;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;  // started from Explorer: no console
  for (int fd : {1, 2}) {
    if (fd == 1 ? !out : !err) continue;
    // Read access too: the C runtime asks a console handle for its mode before it writes.
    HANDLE handle = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) continue;
    const int console = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY);
    if (console < 0) {
      CloseHandle(handle);
      continue;
    }
    Install(console, fd);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The process

bool EnsureStandardStreams() {
  AttachParentConsole();
  for (int fd = 0; fd <= 2; ++fd) {
    // A program started without a console (from Explorer) has no handle behind its descriptors.
    if (_get_osfhandle(fd) >= 0) continue;
    if (fd == 1) stdoutWasClosed = true;
    const int opened = _open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
    if (opened < 0 || !Install(opened, fd)) return false;
  }
  return true;
}

bool StandardOutputWasClosed() { return stdoutWasClosed; }

QuietStderr::QuietStderr() {
  if (std::getenv("LIBGL_DEBUG")) return;
  const int null = _open("NUL", _O_WRONLY);
  if (null < 0) return;
  std::fflush(stderr);
  saved_ = _dup(2);
  if (saved_ >= 0 && _dup2(null, 2) != 0) {
    _close(saved_);
    saved_ = -1;
  }
  _close(null);
}

QuietStderr::~QuietStderr() {
  if (saved_ < 0) return;
  std::fflush(stderr);
  _dup2(saved_, 2);
  _close(saved_);
}

void ReportStartupFailure(const std::string& sentence) {
  const char* quiet = std::getenv("RINKADO_NO_MESSAGE_BOX");
  if (quiet && *quiet && std::strcmp(quiet, "0") != 0) return;
  const int length = MultiByteToWideChar(CP_UTF8, 0, sentence.data(),
                                         static_cast<int>(sentence.size()), nullptr, 0);
  std::wstring text(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0)
    MultiByteToWideChar(CP_UTF8, 0, sentence.data(), static_cast<int>(sentence.size()), text.data(),
                        length);
  MessageBoxW(nullptr, text.c_str(), L"Rinkado", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

void PrepareEnvironment() {}

double ThreadCpuSeconds() {
  FILETIME created, exited, kernel, user;
  if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return 0;
  return Seconds(kernel) + Seconds(user);
}

double ProcessCpuSeconds() {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
  return Seconds(kernel) + Seconds(user);
}

Shortage ProbeShortage() {
  Shortage shortage;
  void* reserved = VirtualAlloc(nullptr, kReserveBytes, MEM_RESERVE, PAGE_NOACCESS);
  if (!reserved) {
    shortage.kind = Shortage::Kind::Memory;
    return shortage;
  }
  VirtualFree(reserved, 0, MEM_RELEASE);
  return shortage;
}

// ---------------------------------------------------------------------------------------------
// The display: one desktop, which SDL's windows driver speaks to itself.

VideoRequest AskedForVideo() {
  const char* drivers = std::getenv("SDL_VIDEODRIVER");
  VideoRequest request;
  request.drivers = drivers ? drivers : "";
  return request;
}

bool PrepareVideo() {
  // The game's main is its own, not SDL's (which would parse the command line for it): SDL is
  // told that its start-up has been seen to, or it refuses to start.
  SDL_SetMainReady();
  return true;
}

VideoPlan PlanSystemVideo(const VideoRequest&) { return {}; }

// The manifest declares the game aware of each monitor's DPI, so Windows stretches none of its
// pixels and SDL measures windows in pixels: the game sizes and draws its window at the scale
// of the screen it opens on itself, as on X11. The device context of that screen says it while
// no window exists yet (LOGPIXELSX is 96 at 100 %).
float DesktopScaleFor(std::string_view driver) {
  if (driver != "windows") return 1.0f;
  HDC screen = GetDC(nullptr);
  if (!screen) return 1.0f;
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<float>(dpi) / 96.0f : 1.0f;
}

void BeginDisplayWatch() {}
bool TakeDisplayError() { return false; }
void WatchWindow(SDL_Window*) {}
bool IsWindowDestroyed(const SDL_Event&) { return false; }
void EndDisplayWatch() {}

bool WindowManagerTakesFullscreen(SDL_Window*) { return true; }
bool IsWindowStateChange(const SDL_Event&, SDL_Window*, bool*) { return false; }

bool CursorsFromTheme() { return false; }
bool CursorThemeHas(std::string_view) { return true; }

bool DisplayLost(SDL_Window*) { return false; }
std::string DisplayLostText() { return "The desktop went away."; }

}  // namespace app
