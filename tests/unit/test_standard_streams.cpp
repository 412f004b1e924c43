// Descriptors 0, 1 and 2 reopened on /dev/null when closed at start, stderr muted around noisy
// library start-up, stdout's write errors caught, and untrusted text shown without its control
// bytes. Cases that change descriptors run in a child process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/standard_streams.h"
#include "app/system.h"
#include "support/child_process.h"

using testing_support::RunInChild;
using testing_support::Say;

namespace {

bool IsDevNull(int fd) {
  struct stat fdStat {
  }, nullStat{};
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

TEST(FlushStandardOutput, ReportsTextThatNeverArrived) {
  struct Case {
    const char* name;
    const char* target;  // what stdout is redirected to; null: closed when the program started
    std::size_t bytes;   // written before the flush
    std::string result;
  };
  const Case cases[] = {
      {"accepted", "/dev/null", 100, "ok"},
      {"nothing written", "/dev/full", 0, "ok"},
      {"full device, text still buffered", "/dev/full", 100,
       "write error: No space left on device"},
      // More than the buffer holds: the failed write happens inside fputs, before the flush.
      {"full device, buffer already spilled", "/dev/full", 1 << 20, "write error"},
      // Started with stdout closed: /dev/null took its place and swallows the answer.
      {"closed at start", nullptr, 100, "write error: Bad file descriptor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string result = RunInChild([&c](int out) {
      if (!c.target) {
        close(1);
        if (!app::EnsureStandardStreams()) return Say(out, "cannot reopen");
      } else {
        const int target = open(c.target, O_WRONLY);
        if (target < 0 || dup2(target, 1) != 1) return Say(out, "cannot redirect");
      }
      std::fputs(std::string(c.bytes, 'x').c_str(), stdout);
      std::string error;
      Say(out, app::FlushStandardOutput(&error) ? "ok" : error);
    });
    if (c.result == "write error")
      EXPECT_EQ(result.rfind("write error", 0), 0u) << result;
    else
      EXPECT_EQ(result, c.result);
  }
}

TEST(VisibleText, EscapesControlBytesAndMalformedUtf8Only) {
  struct Case {
    const char* name;
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"plain ASCII", "--full screen!", "--full screen!"},
      {"escape sequence", "a\x1b[31mb", "a\\x1b[31mb"},
      {"C0 controls", std::string("\x01\t\n\r", 4), "\\x01\\x09\\x0a\\x0d"},
      {"delete", "x\x7f", "x\\x7f"},
      {"backslash, so that an escape is never ambiguous", "a\\x1b", "a\\\\x1b"},
      {"well-formed UTF-8 kept", "caf\xc3\xa9 \xe8\xa1\xa8 \xf0\x9f\x8e\xb2",
       "caf\xc3\xa9 \xe8\xa1\xa8 \xf0\x9f\x8e\xb2"},
      {"C1 control (CSI) as UTF-8", "\xc2\x9b[2J", "\\xc2\\x9b[2J"},
      {"C1 control as a raw byte", "\x9b[2J", "\\x9b[2J"},
      {"stray continuation byte", "a\x80z", "a\\x80z"},
      {"truncated sequence, then ASCII", "\xe8\xa1z", "\\xe8\\xa1z"},
      {"sequence cut at the end", "a\xf0\x9f", "a\\xf0\\x9f"},
      {"overlong form of '/'", "\xc0\xaf", "\\xc0\\xaf"},
      {"UTF-16 surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      {"Latin-1 byte", "caf\xe9", "caf\\xe9"},
      // A name must not turn the sentence around it backwards or break it in two.
      {"right-to-left override", "a\xe2\x80\xaegnp.x", "a\\xe2\\x80\\xaegnp.x"},
      {"left-to-right isolate and its end", "\xe2\x81\xa6x\xe2\x81\xa9",
       "\\xe2\\x81\\xa6x\\xe2\\x81\\xa9"},
      {"right-to-left mark", "\xe2\x80\x8f", "\\xe2\\x80\\x8f"},
      {"Arabic letter mark", "\xd8\x9c", "\\xd8\\x9c"},
      {"line separator",
       "a\xe2\x80\xa8"
       "b",
       "a\\xe2\\x80\\xa8b"},
      {"neighbours kept: hyphen, per mille", "\xe2\x80\x90\xe2\x80\xb0",
       "\xe2\x80\x90\xe2\x80\xb0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(app::VisibleText(c.text), c.shown);
  }
}

}  // namespace
