// The keyboard focus as the X server has it, for the SDL backend on an X display. SDL learns of a
// focus change only when the server's event reaches its queue; the server itself answers at once,
// so a focus just given to a window is seen before the next events are read. Kept apart from the
// backend so that Xlib's names stay out of the rest of the window library.
#pragma once

#include <cstdint>

struct SDL_Window;

namespace skinui::x11 {

// The X window of `window`; 0 when SDL does not drive it on an X display.
uint64_t XWindowOf(SDL_Window* window);

// Asks the server which X window has the keyboard focus, through the display of `window`. False
// when `window` is not on an X display; *focus is 0 when no window has it.
bool FocusedXWindow(SDL_Window* window, uint64_t* focus);

}  // namespace skinui::x11
