/*
 * Starts the desktop's link handler by trying each candidate program in turn with the URL as its
 * single argument, collecting the reason each one failed.
 */
#include "platform/web_link.h"

#include "platform/process.h"

namespace platform {

std::vector<std::string> DefaultWebLinkHandlers() {
  return {"/usr/bin/xdg-open", "/bin/xdg-open"};
}

std::unique_ptr<Process> StartWebLinkHandler(ProcessLauncher& launcher, const std::string& url,
                                             const std::vector<std::string>& handlers,
                                             std::string* error) {
  error->clear();
  for (const std::string& handler : handlers) {
    LaunchOptions options;
    options.program = handler;
    options.args = {url};
    std::string why;
    // Each failure appends "handler: reason", joined with "; ". A later success returns at once,
    // with the earlier failures still in *error.
    if (std::unique_ptr<Process> started = launcher.Launch(options, &why))
      return started;
    *error += std::string(error->empty() ? "" : "; ") + handler + ": " + why;
  }
  // Reached with an empty message only when `handlers` is empty.
  if (error->empty())
    *error = "no link handler";
  return nullptr;
}

}  // namespace platform
