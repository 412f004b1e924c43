// Strict parsing of the option table and the usage text made from it.
#include "app/command_line.h"

#include <algorithm>
#include <cstring>

#include "app/standard_streams.h"

namespace app {

bool ParseCommandLine(int argc, const char* const* argv, CommandLine* out, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const char* word = argv[i];
    const auto match =
        std::find_if(std::begin(kOptions), std::end(kOptions),
                     [word](const OptionSpec& o) { return std::strcmp(o.name, word) == 0; });
    if (match != std::end(kOptions)) {
      out->*(match->flag) = true;
      continue;
    }
    if (error) {
      // "-" alone is a word (often meaning standard input), not an option.
      const bool option = word[0] == '-' && word[1] != '\0';
      // Shown as text: an escape sequence in the word must not act on the user's terminal.
      *error = std::string(option ? "unknown option '" : "unexpected argument '") +
               VisibleText(word) + "'.";
    }
    return false;
  }
  return true;
}

std::string Usage(const std::string& program, std::span<const OptionSpec> options) {
  std::size_t width = 0;
  for (const OptionSpec& o : options) width = std::max(width, std::strlen(o.name));
  std::string text = "Usage: " + program + " [OPTION]...\n" +
                     "Play Rinkado, a 3D table game against the computer.\n\n";
  for (const OptionSpec& o : options) {
    text += "  ";
    text += o.name;
    text.append(width - std::strlen(o.name) + 2, ' ');
    text += o.help;
    text += '\n';
  }
  text += "\nThe keys, the gamepad, touch, the environment and the exit statuses: man rinkado\n";
  return text;
}

}  // namespace app
