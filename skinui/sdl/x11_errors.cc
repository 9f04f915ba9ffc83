#include "skinui/sdl/x11_errors.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/end_request.h"
#include "skinui/ui_log.h"

namespace skinui::x11 {
namespace {

int LogProtocolError(Display* display, XErrorEvent* error) {
  // The error's name comes from Xlib's own tables; nothing is asked of the server.
  char name[96] = "";
  XGetErrorText(display, error->error_code, name, sizeof(name));
  char line[256];
  std::snprintf(line, sizeof(line),
                "X error %s, code %u, request %u.%u, resource 0x%lx; the program goes on", name,
                error->error_code, error->request_code, error->minor_code, error->resourceid);
  UiLog(line);
  return 0;
}

// Never returns: Xlib would call exit() once it did.
[[noreturn]] int EndOnLostDisplay(Display* display) {
  const char* name = DisplayString(display);
  UiLog(std::string("the display connection was lost (") + (name != nullptr ? name : "") +
        "); the program ends");
  platform::EndProgramAtOnce(kDisplayLostExitCode);
}

}  // namespace

void InstallDisplayErrorHandlers() {
  // SDL's X11 video installs a protocol-error handler of its own when it comes up, which hands
  // every error on to the handler it found and is replaced by it again when the video goes; it
  // installs no handler for I/O errors, so none is chained here.
  static std::once_flag once;
  std::call_once(once, [] {
    XSetErrorHandler(LogProtocolError);
    XSetIOErrorHandler(EndOnLostDisplay);
  });
}

}  // namespace skinui::x11
