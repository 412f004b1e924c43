// The process's standard streams: making sure descriptors 0, 1 and 2 are open before anything
// else takes those numbers, keeping library chatter off stderr while the display is opened,
// telling whether stdout took what was written, and showing untrusted text on a terminal safely.
#pragma once

#include <string>
#include <string_view>

namespace app {

// Opens /dev/null on any of descriptors 0, 1 and 2 that is closed. Call first thing in main:
// otherwise the next file or connection opened (the X connection, say) becomes "stderr" and
// an error message written there corrupts it. False when /dev/null cannot be opened.
bool EnsureStandardStreams();

// Flushes stdout and tells whether everything written to it arrived (a full disk, a redirection
// to /dev/full, a stdout closed at start that EnsureStandardStreams filled with /dev/null). False
// and *error ("write error: <reason>") when not: a tool that answers on stdout must not report
// success for text nobody received.
bool FlushStandardOutput(std::string* error);

// `text` as it may be shown on a terminal: each byte of a control character (C0, DEL and the
// C1 range, which terminals act on), of a bidirectional control or line separator (which reorder
// or split the line) or of a malformed UTF-8 sequence becomes \xHH, a backslash becomes \\,
// and the rest (printable ASCII and well-formed UTF-8) is kept as it is.
std::string VisibleText(std::string_view text);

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
