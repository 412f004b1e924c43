// The POSIX environment calls the tests use, on Windows' C runtime (which has _putenv_s alone).
// Included ahead of every file of the Windows test programs, so the tests stay as they are.
#pragma once

#include <cerrno>
#include <cstdlib>

inline int setenv(const char* name, const char* value, int overwrite) {
  if (!overwrite && std::getenv(name) != nullptr) return 0;
  // _putenv_s("X", "") removes X: an empty value cannot be told from none on Windows.
  return _putenv_s(name, value) == 0 ? 0 : (errno = EINVAL, -1);
}

inline int unsetenv(const char* name) {
  return _putenv_s(name, "") == 0 ? 0 : (errno = EINVAL, -1);
}

// The descriptor calls of the tests that run a child process. Those tests never run on Windows
// (see support/child_process.h here), but their files must build.
#include <fcntl.h>
#include <io.h>

inline int pipe(int fds[2]) { return _pipe(fds, 4096, _O_BINARY); }

#define F_GETFD 1
// F_GETFD alone: -1 when the descriptor is not open.
inline int fcntl(int fd, int) { return _get_osfhandle(fd) == -1 ? -1 : 0; }
