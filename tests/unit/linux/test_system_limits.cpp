// The process's limits, probed: a low limit on address space or on open files is found as the
// shortage it is (in a child, which the limit leaves this process alone), and Mesa's software
// rasteriser is given no more threads than the system lets the game start.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>

#include "app/linux/system_limits.h"
#include "support/child_process.h"

namespace {

using app::Shortage;
using testing_support::RunInChild;
using testing_support::Say;

// What ProbeShortage finds in a child under a soft limit (`resource` at `value`; -1 none).
std::string ShortageUnder(int resource, long value) {
  return RunInChild([resource, value](int out) {
    if (value >= 0) {
      rlimit limit{};
      getrlimit(resource, &limit);
      limit.rlim_cur = static_cast<rlim_t>(value);
      if (setrlimit(resource, &limit) != 0) return Say(out, "setrlimit failed");
    }
    const Shortage found = app::ProbeShortage();
    const char* names[] = {"none", "memory", "files", "threads"};
    Say(out,
        std::string(names[static_cast<int>(found.kind)]) + " " + std::to_string(found.fileLimit));
  });
}

TEST(SystemLimits, ProbeFindsTheShortageTheLimitMakes) {
  struct Case {
    const char* name;
    int resource;
    long value;
    const char* found;
  };
  // clang-format off
  const Case cases[] = {
      {"no limit",                         RLIMIT_NOFILE, -1,        "none -1"},
      {"150 MB of address space",          RLIMIT_AS,     150 << 20, "memory -1"},
      {"five descriptors",                 RLIMIT_NOFILE, 5,         "files 5"},
      {"room for the window's descriptors", RLIMIT_NOFILE, 64,       "none -1"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ShortageUnder(c.resource, c.value), c.found);
  }
}

TEST(SystemLimits, ThreadsAreCountedAllAtOnce) {
  // Each probe thread is held until the count is done, so a count of 6 is 6 threads at a time.
  EXPECT_EQ(app::StartableThreads(6), 6);
  EXPECT_EQ(app::StartableThreads(0), 0);
}

// The rasteriser keeps to the threads there are, leaving the sound its two; with none to spare
// it draws on the game's own thread rather than wait for threads that never start.
TEST(SystemLimits, RasteriserThreadsFitWhatCanStart) {
  struct Case {
    int startable, wanted, expected;
  };
  const Case cases[] = {
      {18, 16, -1},  // all of them: the rasteriser chooses
      {30, 16, -1},  //
      {17, 16, 15},  // one short: the rasteriser gives it up, not the sound
      {5, 16, 3},    //
      {2, 16, 0},    // only the sound's
      {1, 16, 0},    //
      {0, 16, 0},    //
      {2, 0, -1},    // a single CPU: the rasteriser starts none of its own
      {1, 0, 0},     //
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.startable) + " of " + std::to_string(c.wanted));
    EXPECT_EQ(app::RasteriserThreads(c.startable, c.wanted, 2), c.expected);
  }
}

}  // namespace
