// The process's standard streams: making sure descriptors 0, 1 and 2 are open before anything
// else takes those numbers, and keeping library chatter off stderr while the display is opened.
#pragma once

namespace app {

// Opens /dev/null on any of descriptors 0, 1 and 2 that is closed. Call first thing in main:
// otherwise the next file or connection opened (the X connection, say) becomes "stderr" and
// an error message written there corrupts it. False when /dev/null cannot be opened.
bool EnsureStandardStreams();

// While alive, descriptor 2 goes to /dev/null: the drivers probed while a window and its GL
// context are made print their own complaints, and the game says what failed in one sentence
// of its own instead. Left alone when LIBGL_DEBUG asks for those diagnostics.
class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;  // the real stderr, restored on destruction
};

}  // namespace app
