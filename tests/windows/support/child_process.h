// Windows has no fork: a test that needs a child process of its own cannot run there. This takes
// the place of tests/support/child_process.h in the Windows test programs so that their files
// still build; such a test fails with the reason below unless tests/windows/wine-skips.txt lists
// it.
#pragma once

#include <functional>
#include <string>

namespace testing_support {

inline std::string RunInChild(const std::function<void(int out)>&) {
  return "no child process: Windows has no fork";
}

inline void Say(int, const std::string&) {}

}  // namespace testing_support
