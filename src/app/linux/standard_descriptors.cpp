// The standard descriptors on a POSIX system: kept open, stderr muted around noisy library
// start-up, stdout's write errors caught.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/system.h"

namespace app {

namespace {

// stdout was closed when the program started: /dev/null then stands in for it, and an answer
// written there would be reported as delivered.
bool stdoutWasClosed = false;

}  // namespace

bool EnsureStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == 1) stdoutWasClosed = true;
    // The lower descriptors are open by now, so open() hands out exactly this one.
    const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened < 0) return false;
    if (opened != fd) {
      const bool moved = dup2(opened, fd) == fd;
      close(opened);
      if (!moved) return false;
    }
  }
  return true;
}

bool StandardOutputWasClosed() { return stdoutWasClosed; }

QuietStderr::QuietStderr() {
  if (std::getenv("LIBGL_DEBUG")) return;
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) return;
  std::fflush(stderr);
  saved_ = fcntl(2, F_DUPFD_CLOEXEC, 3);
  if (saved_ >= 0 && dup2(null, 2) != 2) {
    close(saved_);
    saved_ = -1;
  }
  close(null);
}

QuietStderr::~QuietStderr() {
  if (saved_ < 0) return;
  std::fflush(stderr);
  dup2(saved_, 2);
  close(saved_);
}

}  // namespace app
