// Runs a piece of a test in a child process (so that what it does to descriptors, SDL or the
// environment leaves this process alone) and returns what the child wrote to the pipe it is given.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

namespace testing_support {

inline std::string RunInChild(const std::function<void(int out)>& body) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  // Text this process buffered (gtest's own lines, when its output is a pipe) would otherwise be
  // copied into the child and flushed again from there, into whatever the child made of stdout.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    body(fds[1]);
    _exit(0);
  }
  close(fds[1]);
  std::string result;
  char buffer[256];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
    result.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return result;
}

// Writes a text into the pipe a child was given.
inline void Say(int out, const std::string& text) {
  [[maybe_unused]] ssize_t n = write(out, text.data(), text.size());
}

}  // namespace testing_support
