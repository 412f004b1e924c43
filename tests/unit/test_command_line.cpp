// The command line is parsed strictly: whole option names only, no stray words; the usage text
// lists every option of the table, one line each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"

namespace {

// Table-driven checks of the parser and of the usage text. Each row's words are put behind a
// program name and parsed into a fresh options object, then the result, the error text and the
// flags are compared with the row. The usage text is checked in two ways: in full against a small
// table made for the test, and by searching the default one for the known option names.
struct ParseCase {
  const char* name;
  std::vector<const char*> args;  // after the program name
  bool ok;
  bool help, version, fullscreen;
  const char* error;
};

TEST(CommandLine, ParsesWholeOptionsAndRefusesTheRest) {
  // clang-format off
  const ParseCase cases[] = {
      {"nothing", {}, true, false, false, false, ""},
      {"fullscreen", {"--fullscreen"}, true, false, false, true, ""},
      {"help", {"--help"}, true, true, false, false, ""},
      {"version", {"--version"}, true, false, true, false, ""},
      {"several, repeated", {"--fullscreen", "--help", "--fullscreen"}, true, true, false, true, ""},
      {"prefix of an option", {"--full"}, false, false, false, false, "unknown option '--full'."},
      {"option with a value", {"--fullscreen=yes"}, false, false, false, true,
       "unknown option '--fullscreen=yes'."},
      {"short form", {"-h"}, false, false, false, false, "unknown option '-h'."},
      {"wrong case", {"--Help"}, false, false, false, false, "unknown option '--Help'."},
      {"stray word", {"table"}, false, false, false, false, "unexpected argument 'table'."},
      {"lone dash", {"-"}, false, false, false, false, "unexpected argument '-'."},
      {"stray word after a good option", {"--help", "x"}, false, true, false, false,
       "unexpected argument 'x'."},
      {"escape sequence in an option, shown as text", {"--x\x1b[2J"}, false, false, false, false,
       "unknown option '--x\\x1b[2J'."},
      {"control bytes in a word, shown as text", {"a\tb\rc\x7f"}, false, false, false, false,
       "unexpected argument 'a\\x09b\\x0dc\\x7f'."},
  };
  // clang-format on
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<const char*> argv{"rinkado"};
    // The vector has no null pointer at its end, so the parser has to stop at the count: 3 for
    // `--help x`.
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    app::CommandLine options;
    std::string error;
    EXPECT_EQ(app::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), &options, &error),
              c.ok);
    // Compared for accepted rows too, where it must stay empty. Control bytes come back as four
    // visible characters: a tab becomes `\x09`.
    EXPECT_EQ(error, c.error);
    // A refused line keeps what was parsed before the bad word: `--help x` fails, yet help must be
    // set. Other flags of refused rows are not compared.
    if (c.ok || c.help) {
      EXPECT_EQ(options.help, c.help);
    }
    if (c.ok) {
      EXPECT_EQ(options.version, c.version);
      EXPECT_EQ(options.fullscreen, c.fullscreen);
    }
  }
}

TEST(CommandLine, UsageHasOneAlignedLinePerOption) {
  const app::OptionSpec options[] = {
      {"--a", "first", &app::CommandLine::help},
      {"--longer", "second", &app::CommandLine::version},
  };
  // The longest name sets the column: 2 + 8 + 2 puts both descriptions after 12 characters, so
  // `--a` gets seven spaces.
  EXPECT_EQ(app::Usage("game", options),
            "Usage: game [OPTION]...\n"
            "Play Rinkado, a 3D table game against the computer.\n"
            "\n"
            "  --a       first\n"
            "  --longer  second\n"
            "\n"
            "The keys, the gamepad, touch, the environment and the exit statuses: man rinkado\n");
}

TEST(CommandLine, UsageNamesEveryOptionOfTheTable) {
  const std::string usage = app::Usage("rinkado");
  for (const char* name : {"--fullscreen", "--help", "--version"}) {
    SCOPED_TRACE(name);
    // The spaces on both sides make the match a whole name, not part of a longer one.
    EXPECT_NE(usage.find(std::string("  ") + name + "  "), std::string::npos) << usage;
  }
}

}  // namespace
