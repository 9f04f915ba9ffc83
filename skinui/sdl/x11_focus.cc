#include "skinui/sdl/x11_focus.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace skinui::x11 {
namespace {

bool X11Info(SDL_Window* window, SDL_SysWMinfo* info) {
  if (window == nullptr)
    return false;
  SDL_VERSION(&info->version);
  return SDL_GetWindowWMInfo(window, info) == SDL_TRUE && info->subsystem == SDL_SYSWM_X11;
}

}  // namespace

uint64_t XWindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  return X11Info(window, &info) ? static_cast<uint64_t>(info.info.x11.window) : 0;
}

bool FocusedXWindow(SDL_Window* window, uint64_t* focus) {
  SDL_SysWMinfo info;
  if (!X11Info(window, &info))
    return false;
  Window focused = 0;
  int revert = 0;
  XGetInputFocus(info.info.x11.display, &focused, &revert);
  // PointerRoot (1) gives the keys to whatever is under the pointer: no window of ours holds them.
  *focus = focused == PointerRoot ? 0 : static_cast<uint64_t>(focused);
  return true;
}

}  // namespace skinui::x11
