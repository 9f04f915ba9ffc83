// Message boxes as windows of the desktop's window system, for a program with no window of its
// own (the update applier, started after the hall has gone): each box is a small window of our
// own (sdl_box_window.h), drawn with SDL and SDL_ttf in the hall's font.
//
// SDL's video subsystem is brought up for each box and shut down after it, so a program that
// never shows a box never talks to the display. Only the window systems the environment names
// are tried, never a console framebuffer. SDL's own SIGINT / SIGTERM handlers are kept off: a
// box must not stop the program from being ended.
//
// A box that cannot be shown goes to a fallback form instead, so no message is lost: when the
// display does not answer (that box and every later one), or when that one box cannot be made
// (the font cannot be opened, the window cannot be made).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/hall_font.h"
#include "platform/message_box.h"
#include "platform/message_box_layout.h"

namespace platform {

class SdlMessageBoxes : public MessageBoxes {
 public:
  // `video_drivers`: SDL's names of the window systems to try, comma separated ("x11",
  // "x11,wayland"); see DisplayVideoDrivers.
  SdlMessageBoxes(std::string video_drivers, std::unique_ptr<MessageBoxes> fallback,
                  std::string font_file = kHallFontFile);

  // An error icon and one button, "确定", which Enter, Escape and the window's close choose as
  // well.
  void ShowError(const std::string& caption, const std::string& text) override;
  // An error icon and the buttons "是" and "否", left to right: Enter answers Yes; Escape and
  // closing the window answer No.
  bool AskYesNo(const std::string& caption, const std::string& text) override;

 private:
  // The button chosen; nullopt when the box could not be shown, with nothing shown.
  std::optional<int> Show(BoxKind kind, const std::string& caption, const std::string& text);

  const std::string video_drivers_;
  const std::unique_ptr<MessageBoxes> fallback_;
  const std::string font_file_;
  bool display_failed_ = false;
};

// The SDL video drivers for the displays named by the values of DISPLAY and WAYLAND_DISPLAY
// (null or empty: not named): "x11", "wayland", both X11 first, or empty for none.
std::string DisplayVideoDrivers(const char* display, const char* wayland_display);

// The message boxes of a program started from the desktop: windows when the environment names a
// display, falling back to the console form (ConsoleMessageBoxes on stdin / stderr) when the
// display does not answer or a box cannot be shown; the console form alone when no display is
// named, so a run without a desktop never waits for anyone.
std::unique_ptr<MessageBoxes> MakeDesktopMessageBoxes();

}  // namespace platform
