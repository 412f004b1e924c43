// The program's main routine: brings up the application and runs the game's one window.
#include <cstdio>

int main() {
  std::fprintf(stderr, "Rinkado: the game window is not built yet.\n");
  return 1;
}
