// Untrusted text made safe to show on a terminal, and stdout's delivery checked.
#include "app/standard_streams.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/system.h"

namespace app {

namespace {

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0 (an overlong form,
// a surrogate, a code point past U+10FFFF, a stray or missing continuation byte).
std::size_t Utf8SequenceLength(std::string_view text, char32_t* codePoint) {
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length;
  char32_t value;
  char32_t smallest;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2, value = lead & 0x1f, smallest = 0x80;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3, value = lead & 0x0f, smallest = 0x800;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4, value = lead & 0x07, smallest = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xc0) != 0x80) return 0;
    value = (value << 6) | (next & 0x3f);
  }
  if (value < smallest || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff)) return 0;
  *codePoint = value;
  return length;
}

// Code points that reorder or break the text around them on a terminal: the bidirectional
// embeddings, overrides, isolates and marks (a name could make the sentence read backwards), and
// the line and paragraph separators (it could split the sentence).
bool Disruptive(char32_t c) {
  return c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x2028 && c <= 0x202e) ||
         (c >= 0x2066 && c <= 0x2069);
}

void AppendEscaped(std::string* out, unsigned char byte) {
  static constexpr char kDigits[] = "0123456789abcdef";
  *out += "\\x";
  *out += kDigits[byte >> 4];
  *out += kDigits[byte & 0xf];
}

}  // namespace

std::string VisibleText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\\') {
      out += "\\\\";
      ++i;
    } else if (byte < 0x20 || byte == 0x7f) {
      AppendEscaped(&out, byte);
      ++i;
    } else if (byte < 0x80) {
      out += static_cast<char>(byte);
      ++i;
    } else {
      char32_t codePoint = 0;
      const std::size_t length = Utf8SequenceLength(text.substr(i), &codePoint);
      if (length == 0 || (codePoint >= 0x80 && codePoint <= 0x9f) || Disruptive(codePoint)) {
        // A C1 control or a reordering mark is shown byte by byte too; a malformed sequence one
        // byte at a time, so that what follows a stray byte is read afresh.
        const std::size_t shown = length == 0 ? 1 : length;
        for (std::size_t k = 0; k < shown; ++k)
          AppendEscaped(&out, static_cast<unsigned char>(text[i + k]));
        i += shown;
      } else {
        out.append(text.substr(i, length));
        i += length;
      }
    }
  }
  return out;
}

bool FlushStandardOutput(std::string* error) {
  if (StandardOutputWasClosed()) {
    if (error) *error = std::string("write error: ") + std::strerror(EBADF);
    return false;
  }
  errno = 0;
  // An earlier failed write leaves the error flag set even when this flush has nothing to send.
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
  if (error)
    *error = errno != 0 ? std::string("write error: ") + std::strerror(errno) : "write error";
  return false;
}

}  // namespace app
