// The other process of the X error tests: a window of the SDL backend on the display that DISPLAY
// names, run on a window thread that a static object joins when the program ends, as program-wide
// objects of the hall join their threads. Had exit() been called on that thread, the static
// object would join the very thread it runs on and the program would abort.
//
// Usage: skinui_x_error_peer <fault> <handlers> <log-file>
//   fault     "bad-request": once the window is up, a dialog is opened and destroyed, and a second
//             connection sends an event to the dialog's X window (written down as "closed dialog
//             0x<id>") and waits for the server's answer, as SDL's wake-up does when it comes
//             after a dialog closed; the peer then writes "lived on" and ends with 0.
//             "display-lost": the window waits in the message loop until its display goes.
//   handlers  "backend": the handlers the SDL backend installs; "xlib": Xlib's defaults, put back
//             once the backend is up.
//   log-file  every line of the window library's log is appended at once, and "ready" once the
//             window is up.
// A peer whose display never goes ends itself after kLifeMs with kLifeOver.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <string>
#include <thread>

#include "skinui/backend.h"
#include "skinui/message_queue.h"
#include "skinui/sdl/sdl_backend.h"
#include "skinui/sdl/x11_focus.h"
#include "skinui/ui_log.h"
#include "skinui/window_wnd.h"

namespace {

constexpr int kUsage = 91;
constexpr int kNoBackend = 92;
constexpr int kNoWindow = 93;
constexpr int kLifeOver = 94;
constexpr int kNoDisplay = 95;
constexpr UINT kLifeMs = 20000;
constexpr UINT_PTR kLifeTimer = 1;
constexpr UINT kUpMessage = WM_USER + 1;

enum class Fault { kBadRequest, kDisplayLost };

struct Options {
  Fault fault = Fault::kBadRequest;
  bool xlib_handlers = false;
  std::string log_path;
};

// Joins the window thread when the program's static objects are destroyed.
struct WindowThread {
  ~WindowThread() {
    if (thread.joinable())
      thread.join();
  }
  std::thread thread;
};
WindowThread g_window_thread;

void AppendLine(const std::string& path, const std::string& line) {
  // Opened and closed for each line: the process may end the moment the line is written.
  std::FILE* f = std::fopen(path.c_str(), "a");
  if (f == nullptr)
    return;
  std::fputs((line + "\n").c_str(), f);
  std::fclose(f);
}

SDL_Window* SdlWindowOf(skinui::SdlBackend& backend, HWND hwnd) {
  return SDL_GetWindowFromID(backend.SdlWindowId(hwnd));
}

// The display connection SDL drives `window` through; null off X.
Display* SdlDisplayOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11)
    return nullptr;
  return info.info.x11.display;
}

class PeerWindow : public skinui::CWindowWnd {
 public:
  PeerWindow(skinui::SdlBackend* backend, const Options& options)
      : backend_(backend), options_(options) {}
  const char* GetWindowClassName() const override { return "XErrorPeer"; }

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_TIMER && wParam == kLifeTimer) {
      skinui::PostQuitMessage(kLifeOver);
      return 0;
    }
    if (message == kUpMessage) {
      AppendLine(options_.log_path, "ready");
      if (options_.fault == Fault::kBadRequest) {
        const int code = SendToClosedDialog();
        if (code == 0)
          AppendLine(options_.log_path, "lived on");
        skinui::PostQuitMessage(code);
      }
      return 0;
    }
    return CWindowWnd::HandleMessage(message, wParam, lParam);
  }

 private:
  class Dialog : public skinui::CWindowWnd {
    const char* GetWindowClassName() const override { return "XErrorPeerDialog"; }
  };

  // 0 once the server has answered; kNoWindow or kNoDisplay when the event could not be sent.
  int SendToClosedDialog() {
    Display* sdl_display = SdlDisplayOf(SdlWindowOf(*backend_, GetHWND()));
    Dialog dialog;
    if (sdl_display == nullptr ||
        dialog.Create(GetHWND(), "dialog", 0, 0, 40, 40, 200, 100) == nullptr)
      return kNoWindow;
    dialog.ShowWindow();
    const uint64_t gone = skinui::x11::XWindowOf(SdlWindowOf(*backend_, dialog.GetHWND()));
    dialog.DestroyWindow();
    // The server has destroyed the window before the other connection names it.
    XSync(sdl_display, False);
    if (gone == 0)
      return kNoWindow;
    char line[64];
    std::snprintf(line, sizeof(line), "closed dialog 0x%llx",
                  static_cast<unsigned long long>(gone));
    AppendLine(options_.log_path, line);
    Display* other = XOpenDisplay(nullptr);
    if (other == nullptr)
      return kNoDisplay;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<Window>(gone);
    event.xclient.format = 8;
    XSendEvent(other, static_cast<Window>(gone), False, NoEventMask, &event);
    XSync(other, False);  // the server's answer, BadWindow, is read here
    XCloseDisplay(other);
    return 0;
  }

  skinui::SdlBackend* backend_;
  const Options& options_;
};

int RunWindow(const Options& options) {
  skinui::SetUiLogSink([&](const std::string& line) { AppendLine(options.log_path, line); });
  skinui::SdlBackend backend;
  if (!backend.ok()) {
    AppendLine(options.log_path, "no backend: " + backend.error());
    return kNoBackend;
  }
  if (options.xlib_handlers) {
    XSetErrorHandler(nullptr);
    XSetIOErrorHandler(nullptr);
  }
  skinui::SetBackend(&backend);
  int code = kNoWindow;
  {
    PeerWindow window(&backend, options);
    if (window.Create(nullptr, "x error peer", 0, 0, 0, 0, 320, 240) != nullptr) {
      window.ShowWindow();
      skinui::SetTimer(window.GetHWND(), kLifeTimer, kLifeMs);
      window.PostMessage(kUpMessage);
      code = skinui::RunMessageLoop();
      window.DestroyWindow();
    }
  }
  skinui::SetBackend(nullptr);
  skinui::SetUiLogSink(nullptr);
  return code;
}

bool ParseOptions(int argc, char** argv, Options* options) {
  if (argc != 4)
    return false;
  const std::string fault = argv[1];
  const std::string handlers = argv[2];
  if (fault == "bad-request") {
    options->fault = Fault::kBadRequest;
  } else if (fault == "display-lost") {
    options->fault = Fault::kDisplayLost;
  } else {
    return false;
  }
  if (handlers != "backend" && handlers != "xlib")
    return false;
  options->xlib_handlers = handlers == "xlib";
  options->log_path = argv[3];
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options))
    return kUsage;
  int code = kLifeOver;
  g_window_thread.thread = std::thread([&] { code = RunWindow(options); });
  g_window_thread.thread.join();
  return code;
}
