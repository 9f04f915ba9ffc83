// The main window's own size: the start-up makes it at this size, and it goes back to it from
// filling the screen. Its skin ("main_frame.xml") is drawn for it.
#pragma once

namespace hall {

inline constexpr int kMainWindowWidth = 600;
inline constexpr int kMainWindowHeight = 800;

}  // namespace hall
