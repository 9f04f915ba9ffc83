// One message box as a window of its own, through SDL's video (which the caller brings up and
// down) and SDL_ttf: laid out by LayOutBox, its buttons worked by BoxButtonsInput; everything
// here only draws and passes SDL's events on.
//
// The window is centred on the screen, raises itself and takes the input focus, so the keys
// reach it on a display with no window manager. It waits for events without polling and is
// repainted when it is exposed.
#pragma once

#include <optional>
#include <string>

#include "platform/message_box_layout.h"

namespace platform {

// Shows the box until a button is chosen (see BoxLayout::buttons for the numbering and
// BoxButtonsInput for the keys) and returns that button. Nullopt, with nothing shown, when the
// font cannot be opened or the window cannot be made.
// REQUIRES: SDL's video is up, on this thread.
std::optional<int> RunSdlBoxWindow(const std::string& caption, BoxKind kind,
                                   const std::string& text, const std::string& font_file);

}  // namespace platform
