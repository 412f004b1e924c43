// The game's command line: a table of long options, parsed strictly (whole names only, no
// arguments to options, no stray words), and the usage text made from the same table.
#pragma once

#include <span>
#include <string>

namespace app {

// What the command line asked for. A new option is one field here and one row in kOptions.
struct CommandLine {
  bool help = false;
  bool version = false;
  bool fullscreen = false;
  bool mute = false;
};

struct OptionSpec {
  const char* name;  // with its leading "--"
  const char* help;  // one line, for the usage text
  bool CommandLine::*flag;
};

inline constexpr OptionSpec kOptions[] = {
    {"--fullscreen", "start in fullscreen (F11 toggles it, Escape leaves it)",
     &CommandLine::fullscreen},
    {"--help", "show this help and exit", &CommandLine::help},
    {"--mute", "start with sound off (M toggles it)", &CommandLine::mute},
    {"--version", "show the version and exit", &CommandLine::version},
};

// Parses argv[1..argc-1] into *out. False and *error (one sentence, no program name) on the
// first unknown option or stray argument, which it quotes as VisibleText does; *out is then
// only partly filled.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine* out, std::string* error);

// The usage text, ending in a newline: a synopsis line, a line on the game, then one line per
// option of `options`.
std::string Usage(const std::string& program, std::span<const OptionSpec> options = kOptions);

}  // namespace app
