// Opening a web link in the user's browser: the interface the windows open links through, which
// tests replace, and the start of the desktop's link handler that an opener uses.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {

class Process;
class ProcessLauncher;

class WebLinkOpener {
 public:
  virtual ~WebLinkOpener() = default;
  // Hands `url` to the desktop's link handler. False when it cannot be started.
  virtual bool Open(const std::string& url) = 0;
};

// Where the desktop's link handler, xdg-open, may be installed; tried in order.
std::vector<std::string> DefaultWebLinkHandlers();

// Starts the first of `handlers` that can be started, with `url` as its only argument and never
// through a shell, and returns it to be watched (a handler ends with 0 when the page went to a
// browser, with another code when it found none). Null, with *error, when none could be started.
std::unique_ptr<Process> StartWebLinkHandler(ProcessLauncher& launcher, const std::string& url,
                                             const std::vector<std::string>& handlers,
                                             std::string* error);

}  // namespace platform
