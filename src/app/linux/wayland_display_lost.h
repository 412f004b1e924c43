// The Wayland compositor gone under the game. SDL reports a connection lost for good as a plain
// SDL_QUIT, as if the player had asked to quit; the connection's own error tells the two apart,
// so that the game ends with status 1 and one sentence, as it does when an X server goes away.
#pragma once

#include <string>

struct SDL_Window;

namespace app {

// Whether the Wayland connection `window` was made on has failed (the compositor stopped or
// killed, the socket closed). False for a window on any other driver, or without Wayland support.
bool WaylandDisplayLost(SDL_Window* window);
// The sentence for it, naming the display.
std::string WaylandDisplayLostText();

}  // namespace app
