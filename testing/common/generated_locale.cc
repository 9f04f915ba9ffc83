/*
 * Builds a locale with localedef in a private temporary folder and puts it in force for the
 * process through LOCPATH and LC_ALL, keeping the previous values so the destructor can put them
 * back. Use runs the tool with a time limit and checks that the locale's LC_CTYPE table was
 * written. Only then does it save and overwrite the two variables, so a failure at any step leaves
 * the environment as it was.
 */
#include "testing/common/generated_locale.h"

#include <cstdlib>

#include "platform/file_util.h"
#include "platform/process.h"

namespace testing_common {
namespace {

constexpr char kLocaleDef[] = "/usr/bin/localedef";
constexpr uint32_t kLocaleDefLimitMs = 60'000;

// An unset variable is kept as nullopt rather than as an empty string, so Restore can unset it
// again instead of leaving it set but empty.
std::optional<std::string> Saved(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

void Restore(const char* name, const std::optional<std::string>& value) {
  if (value)
    ::setenv(name, value->c_str(), 1);
  else
    ::unsetenv(name);
}

}  // namespace

GeneratedLocale::GeneratedLocale(std::string source, std::string charmap)
    : source_(std::move(source)),
      charmap_(std::move(charmap)),
      name_(source_ + "." + charmap_) {}

GeneratedLocale::~GeneratedLocale() {
  // Without a successful Use, nothing was saved and nothing was changed.
  if (!in_use_)
    return;
  Restore("LOCPATH", saved_locpath_);
  Restore("LC_ALL", saved_lc_all_);
}

bool GeneratedLocale::Use(std::string* error) {
  if (folder_.path().empty()) {
    *error = "no folder for the locale";
    return false;
  }
  // The locale's directory is named after the locale inside the folder: with LOCPATH set to the
  // folder, LC_ALL set to name_ finds it.
  const std::string out = folder_.Sub(name_);
  platform::LaunchOptions options;
  options.program = kLocaleDef;
  options.args = {"-i", source_, "-f", charmap_, out};
  std::unique_ptr<platform::Process> run =
      platform::SystemProcessLauncher().Launch(options, error);
  if (run == nullptr)
    return false;
  platform::ExitStatus status;
  if (run->Wait(kLocaleDefLimitMs, &status) != platform::WaitOutcome::kExited) {
    // On a time-out the process is ended, so a hung localedef does not outlive the test.
    run->Terminate();
    *error = "localedef did not end";
    return false;
  }
  // localedef ends with 1 after mere warnings; what counts is the character set's table.
  if (!platform::FileExists(out + "/LC_CTYPE")) {
    *error = "localedef made no " + name_ + " (exit code " + std::to_string(status.code) +
             "; the locale sources come with the locales package)";
    return false;
  }
  // The old values are saved only after success; a failed Use leaves in_use_ false and nothing to
  // restore.
  saved_locpath_ = Saved("LOCPATH");
  saved_lc_all_ = Saved("LC_ALL");
  ::setenv("LOCPATH", folder_.path().c_str(), 1);
  ::setenv("LC_ALL", name_.c_str(), 1);
  in_use_ = true;
  return true;
}

}  // namespace testing_common
