// The hall's way of opening its web pages: through the desktop's link handler (xdg-open), telling
// the user when a page cannot be opened instead of doing nothing.
//
// A handler that cannot be started (none installed) brings up the box at once. One that started
// is watched from the window thread without waiting on it: a timer looks every kPollMs whether it
// has ended, for at most kWatchMs. Ending with 0 means the page went to a browser; ending with
// another code or by a signal (xdg-open's "no method available" when the desktop has nothing for
// web addresses) brings up the box then. A handler still running after kWatchMs has started a
// browser that keeps it waiting, and is left to itself.
//
// The box is the hall's message box with the address in a read-only field, where the user can
// select it and copy it into a browser by hand. It is owned by the window that had the keyboard
// when the link was opened, while that window lasts.
//
// Window thread only. The timer runs on a hidden window of its own, made at the first watch.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/web_link.h"
#include "platform/win_types.h"

namespace platform {
class Process;
class ProcessLauncher;
}  // namespace platform

namespace hall {

inline constexpr char kLinkFailureTitle[] = "信息";
inline constexpr char kLinkFailureText[] = "网页无法打开。\n请复制下面的网址，在浏览器中打开。";
inline constexpr char kLinkFailureButton[] = "确定";

class WebLinkWatch : public platform::WebLinkOpener {
 public:
  static constexpr uint32_t kPollMs = 100;
  static constexpr uint32_t kWatchMs = 5000;

  // Starts handlers through `launcher`, which must outlive the watch, trying `handlers` in order.
  explicit WebLinkWatch(platform::ProcessLauncher& launcher,
                        std::vector<std::string> handlers = platform::DefaultWebLinkHandlers());
  ~WebLinkWatch() override;
  WebLinkWatch(const WebLinkWatch&) = delete;
  WebLinkWatch& operator=(const WebLinkWatch&) = delete;

  // Starts the handler for `url` and watches it; false, after the box, when none could start.
  bool Open(const std::string& url) override;

  // Handlers still watched.
  size_t watched() const { return watched_.size(); }

 private:
  class TimerWindow;
  struct Watched {
    std::unique_ptr<platform::Process> handler;
    std::string url;
    HWND owner = nullptr;
    uint32_t started = 0;  // UI clock tick
  };
  struct Failure {
    std::string url;
    HWND owner = nullptr;
  };

  // Looks at every watched handler once (the timer's tick).
  void Poll();
  // Shows the boxes of the failures found, one after the other; a tick inside one of them only
  // adds to the list.
  void ShowFailures();
  void StartTimer();

  platform::ProcessLauncher& launcher_;
  std::vector<std::string> handlers_;
  std::vector<Watched> watched_;
  std::deque<Failure> failures_;
  bool showing_ = false;
  std::unique_ptr<TimerWindow> timer_window_;
};

}  // namespace hall
