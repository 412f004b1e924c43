// Descriptors 0, 1 and 2 reopened on /dev/null when closed at start, and stderr muted around
// noisy library start-up. Each case runs in a child process, whose descriptors it may change.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/standard_streams.h"
#include "support/child_process.h"

using testing_support::RunInChild;
using testing_support::Say;

namespace {

bool IsDevNull(int fd) {
  struct stat fdStat {}, nullStat {};
  return fstat(fd, &fdStat) == 0 && stat("/dev/null", &nullStat) == 0 &&
         fdStat.st_rdev == nullStat.st_rdev && S_ISCHR(fdStat.st_mode);
}

TEST(EnsureStandardStreams, ReopensClosedDescriptorsOnDevNull) {
  const std::vector<std::vector<int>> closedSets = {{}, {0}, {1}, {2}, {1, 2}, {0, 1, 2}};
  for (const std::vector<int>& closed : closedSets) {
    SCOPED_TRACE(testing::PrintToString(closed));
    const std::string result = RunInChild([&closed](int out) {
      // Descriptors left open must stay what they were: make each a pipe end to tell them apart.
      int keep[2];
      if (pipe(keep) != 0) return Say(out, "pipe failed");
      for (int fd = 0; fd <= 2; ++fd) dup2(keep[1], fd);
      for (int fd : closed) close(fd);
      if (!app::EnsureStandardStreams()) return Say(out, "returned false");
      for (int fd = 0; fd <= 2; ++fd) {
        const bool wasClosed = std::find(closed.begin(), closed.end(), fd) != closed.end();
        if (fcntl(fd, F_GETFD) == -1) return Say(out, std::to_string(fd) + " still closed");
        if (wasClosed != IsDevNull(fd)) return Say(out, std::to_string(fd) + " wrong target");
      }
      const int next = open("/dev/null", O_RDONLY);
      if (next <= 2) return Say(out, "a new file took " + std::to_string(next));
      Say(out, "ok");
    });
    EXPECT_EQ(result, "ok");
  }
}

TEST(QuietStderr, MutesOnlyWhileAliveAndNotWhenDiagnosticsAreAsked) {
  struct Case {
    bool diagnostics;
    std::string written;
  };
  for (const Case& c : {Case{false, "after"}, Case{true, "duringafter"}}) {
    SCOPED_TRACE(c.diagnostics);
    const std::string result = RunInChild([&c](int out) {
      dup2(out, 2);
      if (c.diagnostics)
        setenv("LIBGL_DEBUG", "verbose", 1);
      else
        unsetenv("LIBGL_DEBUG");
      {
        app::QuietStderr quiet;
        Say(2, "during");
      }
      Say(2, "after");
    });
    EXPECT_EQ(result, c.written);
  }
}

}  // namespace
