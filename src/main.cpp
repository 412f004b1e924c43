// The program's main routine: reads the command line, seeds the shared generator, loads the
// table's texture, brings up the application and its one window, creates the form and runs the
// event loop until the window is closed.
#include <cstdio>
#include <new>
#include <string>

#include "app/application.h"
#include "app/command_line.h"
#include "app/minimum_size.h"
#include "app/standard_streams.h"
#include "app/system.h"
#include "game/principale.h"
#include "platform/random.h"

namespace {

// A failure in one sentence. The names in it (the program's folder, RINKADO_ASSETS,
// RINKADO_FONT, DISPLAY) come from outside: shown escaped, none can act on the terminal or break
// the line.
void SayFailure(const std::string& sentence) {
  std::fprintf(stderr, "rinkado: %s\n", app::VisibleText(sentence).c_str());
}

// One the game does not start after: also shown where a player who started it without a
// terminal will see it.
void SayStartupFailure(const std::string& sentence) {
  SayFailure(sentence);
  std::fflush(stderr);
  // A message box acts on no control character, and escaped backslashes would garble every
  // Windows path in it.
  app::ReportStartupFailure(sentence);
}

int Play(int argc, char** argv) {
  // Before anything opens a file or a connection that could land on a closed 0, 1 or 2.
  if (!app::EnsureStandardStreams()) return 1;

  // --help and --version need no display: they are answered before anything opens one.
  app::CommandLine options;
  std::string error;
  if (!app::ParseCommandLine(argc, argv, &options, &error)) {
    std::fprintf(stderr, "rinkado: %s\n%s", error.c_str(), app::Usage("rinkado").c_str());
    return 2;  // usage error, as for other command-line tools
  }
  if (options.help || options.version) {
    if (options.help)
      std::fputs(app::Usage("rinkado").c_str(), stdout);
    else
      std::printf("Rinkado %s\n", RINKADO_VERSION);
    // The answer is the whole point: one that never arrived is a failure.
    if (!app::FlushStandardOutput(&error)) {
      std::fprintf(stderr, "rinkado: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }

  platform::Randomize();

  app::Application application;
  application.SetMuted(options.mute);
  // The data files first: a missing one is reported before a window flashes up.
  auto stone = application.LoadImage("stone.png", &error);
  if (!stone) {
    SayStartupFailure(error);
    return 1;
  }
  if (!application.Open("Rinkado", 345, 540, &error)) {
    SayStartupFailure(error);
    return 1;
  }

  int code = 0;
  {
    TfPrincipale form(stone);
    form.Caption = "Rinkado";
    // Narrower or lower than this, part of the control panel would fall outside the window.
    const app::ClientSize minimum = app::MinimumClientSize(form);
    application.GetWindow().SetMinimumSize(minimum.width, minimum.height);
    // After the minimum size, so that leaving fullscreen comes back to a usable window.
    if (options.fullscreen && !application.GetWindow().SetFullscreen(true, &error))
      SayFailure(error);
    // Left in the background the game paints slowly, but a match is never slowed.
    app::LoopOptions loop;
    loop.backgroundAllowed = [&form] { return form.jeu != GameState::Partie; };
    code = application.Run(form, loop);
  }
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Play(argc, argv);
  } catch (const std::bad_alloc&) {
    // Every loader says so itself; this catches what is left (a mip chain, a mesh) on a machine
    // out of memory, which would otherwise end in an abort.
    std::fputs("rinkado: There is not enough memory to run the game.\n", stderr);
    return 1;
  }
}
