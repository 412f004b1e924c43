// X11 protocol errors routed to the game. Xlib's default handler prints a raw dump and ends the
// program on any error; from before SDL starts until after it quits, the errors come here
// instead. While the window is being opened they mark the attempt as failed (the caller says
// why in one sentence); once it is open they are ignored (requests against a window destroyed
// by another client), and the window's DestroyNotify lets the loop end the game like a closed
// window. A connection lost for good (the X server gone) ends the game with status 1 and one
// sentence of its own. Without X11 every function here does nothing.
#pragma once

struct SDL_Window;
union SDL_Event;

namespace app {

// Installs the handler. Call before SDL_Init: SDL keeps the handler it finds then and puts it
// back before closing its connections, whose last answers may still carry errors.
void BeginX11Watch();
// True when an X error was caught since the last call.
bool TakeX11Error();
// Lets this window's DestroyNotify reach the event queue (see IsX11WindowDestroyed).
void WatchX11Window(SDL_Window* window);
// Whether an event reports that the watched window was destroyed by another client.
bool IsX11WindowDestroyed(const SDL_Event& event);
// Puts Xlib's previous handler back. Call after SDL_Quit.
void EndX11Watch();

}  // namespace app
