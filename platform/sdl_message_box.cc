#include "platform/sdl_message_box.h"

#include <SDL.h>

#include <cstdlib>
#include <utility>

namespace platform {
namespace {

// Button ids; a box closed without a button reports -1, which answers No as well.
constexpr int kNo = 0;
constexpr int kYes = 1;
constexpr int kOk = 1;

// The applier's people read Chinese, as every text it shows; their desktops label a system
// box's buttons so.
constexpr char kOkLabel[] = "确定";
constexpr char kYesLabel[] = "是";
constexpr char kNoLabel[] = "否";

}  // namespace

struct SdlMessageBoxes::Box {
  const std::string& caption;
  const std::string& text;
  const SDL_MessageBoxButtonData* buttons;
  int button_count;
};

SdlMessageBoxes::SdlMessageBoxes(std::string video_drivers, std::unique_ptr<MessageBoxes> fallback)
    : video_drivers_(std::move(video_drivers)), fallback_(std::move(fallback)) {}

void SdlMessageBoxes::ShowError(const std::string& caption, const std::string& text) {
  static const SDL_MessageBoxButtonData kButtons[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kOk,
       kOkLabel}};
  int button = -1;
  if (!Show({caption, text, kButtons, 1}, &button))
    fallback_->ShowError(caption, text);
}

bool SdlMessageBoxes::AskYesNo(const std::string& caption, const std::string& text) {
  static const SDL_MessageBoxButtonData kButtons[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kYes, kYesLabel},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kNo, kNoLabel}};
  int button = -1;
  if (!Show({caption, text, kButtons, 2}, &button))
    return fallback_->AskYesNo(caption, text);
  return button == kYes;
}

bool SdlMessageBoxes::Show(const Box& box, int* button) {
  if (display_failed_)
    return false;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Over any choice inherited from the environment (a test's offscreen driver, say): the box is
  // for a person at the display that is named.
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, video_drivers_.c_str(), SDL_HINT_OVERRIDE);
  bool shown = false;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    display_failed_ = true;
  } else {
    const SDL_MessageBoxData data = {
        SDL_MESSAGEBOX_ERROR | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
        nullptr,  // no window of our own to stand over
        box.caption.c_str(),
        box.text.c_str(),
        box.button_count,
        box.buttons,
        nullptr,  // the system's colours
    };
    shown = SDL_ShowMessageBox(&data, button) == 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
    SDL_Quit();
  return shown;
}

std::string DisplayVideoDrivers(const char* display, const char* wayland_display) {
  std::string drivers;
  // X11 first: SDL's Wayland box needs an outside dialog program, its X11 box does not.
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
