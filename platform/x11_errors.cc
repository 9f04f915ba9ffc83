#include "platform/x11_errors.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/end_request.h"

namespace platform::x11 {
namespace {

ErrorLog g_log = nullptr;  // set once, before either handler can run

int LogProtocolError(Display* display, XErrorEvent* error) {
  // The error's name comes from Xlib's own tables; nothing is asked of the server.
  char name[96] = "";
  XGetErrorText(display, error->error_code, name, sizeof(name));
  char line[256];
  std::snprintf(line, sizeof(line),
                "X error %s, code %u, request %u.%u, resource 0x%lx; the program goes on", name,
                error->error_code, error->request_code, error->minor_code, error->resourceid);
  g_log(line);
  return 0;
}

// Never returns: Xlib would call exit() once it did.
[[noreturn]] int EndOnLostDisplay(Display* display) {
  const char* name = DisplayString(display);
  g_log(std::string("the display connection was lost (") + (name != nullptr ? name : "") +
        "); the program ends");
  EndProgramAtOnce(kDisplayLostExitCode);
}

}  // namespace

void InstallDisplayErrorHandlers(ErrorLog log) {
  // SDL's X11 video installs a protocol-error handler of its own when it comes up, which hands
  // every error on to the handler it found and is replaced by it again when the video goes; it
  // installs no handler for I/O errors, so none is chained here.
  static std::once_flag once;
  std::call_once(once, [log] {
    g_log = log;
    XSetErrorHandler(LogProtocolError);
    XSetIOErrorHandler(EndOnLostDisplay);
  });
}

}  // namespace platform::x11
