// The program's main routine: seeds the shared generator, loads the table's texture, brings up
// the application and its one window, creates the form and runs the event loop until the
// window is closed.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/application.h"
#include "app/minimum_size.h"
#include "app/standard_streams.h"
#include "game/principale.h"
#include "platform/random.h"

// The program-wide reference to the one form.
TfPrincipale* fPrincipale = nullptr;

int main(int argc, char** argv) {
  // Before anything opens a file or a connection that could land on a closed 0, 1 or 2.
  if (!app::EnsureStandardStreams()) return 1;
  platform::Randomize();

  app::Application application;
  // --mute: start with sound off (M in the window turns it on).
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--mute") == 0) application.SetMuted(true);
  std::string error;
  // The data files first: a missing one is reported before a window flashes up.
  auto stone = application.LoadImage("stone.png", &error);
  if (!stone) {
    std::fprintf(stderr, "Rinkado: %s\n", error.c_str());
    return 1;
  }
  if (!application.Open("Rinkado", 345, 540, &error)) {
    std::fprintf(stderr, "Rinkado: %s\n", error.c_str());
    return 1;
  }

  int code = 0;
  {
    TfPrincipale form(stone);
    fPrincipale = &form;
    form.Caption = "Rinkado";
    // Narrower or lower than this, part of the control panel would fall outside the window.
    const app::ClientSize minimum = app::MinimumClientSize(form);
    application.GetWindow().SetMinimumSize(minimum.width, minimum.height);
    code = application.Run(form);
    fPrincipale = nullptr;
  }
  return code;
}
