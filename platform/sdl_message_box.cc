#include "platform/sdl_message_box.h"

#include <SDL.h>

#include <cstdio>
#include <string>
#include <utility>

#include "platform/sdl_box_window.h"
#include "platform/x11_errors.h"

namespace platform {
namespace {

// Buttons of a question, as LayOutBox numbers them.
constexpr int kYes = 0;

// The applier has no log of its own for the display's errors: they go to the standard error it
// inherited, beside its console messages.
void LogToStandardError(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

SdlMessageBoxes::SdlMessageBoxes(std::string video_drivers, std::unique_ptr<MessageBoxes> fallback,
                                 std::string font_file)
    : video_drivers_(std::move(video_drivers)),
      fallback_(std::move(fallback)),
      font_file_(std::move(font_file)) {}

void SdlMessageBoxes::ShowError(const std::string& caption, const std::string& text) {
  if (!Show(BoxKind::kMessage, caption, text))
    fallback_->ShowError(caption, text);
}

bool SdlMessageBoxes::AskYesNo(const std::string& caption, const std::string& text) {
  const std::optional<int> button = Show(BoxKind::kQuestion, caption, text);
  if (!button)
    return fallback_->AskYesNo(caption, text);
  return *button == kYes;
}

std::optional<int> SdlMessageBoxes::Show(BoxKind kind, const std::string& caption,
                                         const std::string& text) {
  if (display_failed_)
    return std::nullopt;
  // Before SDL's video comes up (x11_errors.h): a box that closes on the key that woke SDL's wait
  // must not end the applier in the middle of an update.
  x11::InstallDisplayErrorHandlers(&LogToStandardError);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The box is drawn in software; its window's surface needs no GL driver behind it.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Over any choice inherited from the environment (a test's offscreen driver, say): the box is
  // for a person at the display that is named.
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, video_drivers_.c_str(), SDL_HINT_OVERRIDE);
  std::optional<int> button;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    display_failed_ = true;
  } else {
    button = RunSdlBoxWindow(caption, kind, text, font_file_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
    SDL_Quit();
  return button;
}

std::string DisplayVideoDrivers(const char* display, const char* wayland_display) {
  std::string drivers;
  // X11 first: there the box places itself in the middle of the screen and takes the input
  // focus itself, where Wayland leaves both to the compositor.
  if (display != nullptr && *display != '\0')
    drivers = "x11";
  if (wayland_display != nullptr && *wayland_display != '\0')
    drivers += drivers.empty() ? "wayland" : ",wayland";
  return drivers;
}

std::unique_ptr<MessageBoxes> MakeDesktopMessageBoxes() {
  auto console = std::make_unique<ConsoleMessageBoxes>();
  std::string drivers = DisplayVideoDrivers(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
  if (drivers.empty())
    return console;
  return std::make_unique<SdlMessageBoxes>(std::move(drivers), std::move(console));
}

}  // namespace platform
