// Text shown on the standard streams: untrusted text made safe for a terminal, and stdout's
// delivery checked. The streams themselves (kept open, muted) are the system's: app/system.h.
#pragma once

#include <string>
#include <string_view>

namespace app {

// `text` as it may be shown on a terminal: each byte of a control character (C0, DEL and the
// C1 range, which terminals act on), of a bidirectional control or line separator (which reorder
// or split the line) or of a malformed UTF-8 sequence becomes \xHH, a backslash becomes \\,
// and the rest (printable ASCII and well-formed UTF-8) is kept as it is.
std::string VisibleText(std::string_view text);

// Flushes stdout and tells whether everything written to it arrived (a full disk, a redirection
// to /dev/full, a stdout closed at start that EnsureStandardStreams filled with the null device).
// False and *error ("write error: <reason>") when not: a tool that answers on stdout must not
// report success for text nobody received.
bool FlushStandardOutput(std::string* error);

}  // namespace app
