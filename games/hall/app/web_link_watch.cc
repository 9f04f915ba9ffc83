/*
 * Opens web addresses through a handler process and watches each one from timer ticks on the
 * window thread. Open either queues a failure at once, or adds the handler to watched_ and arms
 * the hidden TimerWindow, whose WM_TIMER calls Poll. Poll drops handlers that ended or outlived
 * kWatchMs, queues the failed ones and stops the timer when none remain; ShowFailures turns that
 * queue into boxes.
 */
#include "games/hall/app/web_link_watch.h"

#include <utility>

#include "games/hall/ui/message_dialog.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "skinui/backend.h"
#include "skinui/message_queue.h"
#include "skinui/ui_log.h"
#include "skinui/window_wnd.h"

namespace hall {
namespace {

// HandleMessage checks this id; other messages fall through to the default handling.
constexpr UINT_PTR kPollTimer = 1;

uint32_t Now() {
  return skinui::UiClock().TickCount();
}

}  // namespace

// A window that is never shown: it gives the watch a timer on the window thread.
class WebLinkWatch::TimerWindow : public skinui::CWindowWnd {
 public:
  explicit TimerWindow(WebLinkWatch& watch) : watch_(watch) {}
  ~TimerWindow() override {
    if (GetHWND() != nullptr)
      DestroyWindow();
  }
  const char* GetWindowClassName() const override { return "WebLinkWatch"; }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_TIMER && wParam == kPollTimer) {
      watch_.Poll();
      return 0;
    }
    return CWindowWnd::HandleMessage(message, wParam, lParam);
  }

 private:
  WebLinkWatch& watch_;
};

WebLinkWatch::WebLinkWatch(platform::ProcessLauncher& launcher, std::vector<std::string> handlers)
    : launcher_(launcher), handlers_(std::move(handlers)) {}

WebLinkWatch::~WebLinkWatch() = default;

bool WebLinkWatch::Open(const std::string& url) {
  // The window the user clicked in: the box belongs in front of it.
  const HWND owner = skinui::CurrentBackend().GetFocusWindow();
  std::string error;
  std::unique_ptr<platform::Process> handler =
      platform::StartWebLinkHandler(launcher_, url, handlers_, &error);
  if (handler == nullptr) {
    skinui::UiLog("no link handler could start: " + error);
    failures_.push_back({url, owner});
    ShowFailures();
    return false;
  }
  watched_.push_back({std::move(handler), url, owner, Now()});
  StartTimer();
  return true;
}

void WebLinkWatch::StartTimer() {
  if (timer_window_ == nullptr)
    timer_window_ = std::make_unique<TimerWindow>(*this);
  // The window is made on first need; if Create fails, no timer is set and the handler is not
  // polled.
  if (timer_window_->GetHWND() == nullptr && timer_window_->Create(nullptr, "", 0, 0) == nullptr)
    return;
  skinui::SetTimer(timer_window_->GetHWND(), kPollTimer, kPollMs);
}

void WebLinkWatch::Poll() {
  const uint32_t now = Now();
  for (auto it = watched_.begin(); it != watched_.end();) {
    platform::ExitStatus status;
    const platform::WaitOutcome outcome = it->handler->Wait(0, &status);
    // A handler is kept while it runs and is younger than kWatchMs: if it started at 10000, a tick
    // at 14900 gives 4900 and keeps it, and at 15000 it is dropped as handed to a browser.
    if (outcome == platform::WaitOutcome::kRunning &&
        platform::TicksSince(now, it->started) < kWatchMs) {
      ++it;
      continue;
    }
    // Still running at the end of the watch: a browser holds the handler, the page is open.
    const bool failed = outcome == platform::WaitOutcome::kFailed ||
                        (outcome == platform::WaitOutcome::kExited &&
                         (status.code != 0 || status.signal != 0));
    if (failed) {
      skinui::UiLog("the link handler failed (code " + std::to_string(status.code) + ", signal " +
                    std::to_string(status.signal) + ") for " + it->url);
      failures_.push_back({it->url, it->owner});
    }
    it = watched_.erase(it);
  }
  // The timer stops only when nothing is watched; the next Open sets it again.
  if (watched_.empty() && timer_window_ != nullptr)
    skinui::KillTimer(timer_window_->GetHWND(), kPollTimer);
  // Boxes come after the loop, so a tick during a box never runs while watched_ is being walked.
  ShowFailures();
}

void WebLinkWatch::ShowFailures() {
  if (showing_)
    return;
  showing_ = true;
  while (!failures_.empty()) {
    // The failure is taken off the queue before its box, so failures added meanwhile line up
    // behind it and this one is not shown again.
    const Failure failure = std::move(failures_.front());
    failures_.pop_front();
    ShowMessageDialogWithDetail(failure.owner, kLinkFailureText, kLinkFailureTitle, failure.url,
                                kLinkFailureButton);
  }
  showing_ = false;
}

}  // namespace hall
