// The X display's errors under a real server (a private Xvfb), met by a peer process
// (testing/x_error_peer_main.cc) whose window thread a static object joins at exit, as in the
// hall. With Xlib's own handlers put back, the peer ends in the abort seen in the field (exit()
// on the window thread, whose joiner then joins itself); with the backend's, a protocol error is
// logged and the peer lives on, and a lost display ends it with code 1.
#include "platform/x11_errors.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_util.h"
#include "platform/process.h"
#include "testing/common/temp_folder.h"
#include "testing/common/wait_until.h"
#include "testing/common/xvfb_display.h"

namespace skinui::x11 {
namespace {

using platform::x11::kDisplayLostExitCode;

// Far beyond what the peer needs to come up or to end on a loaded machine under the sanitizers.
constexpr uint32_t kPeerLimitMs = 20000;

// How a row of a table expects the peer to end.
struct Ending {
  const char* handlers;  // the peer's second argument
  int code;
  int signal;
};

constexpr Ending kXlibAborts{"xlib", -1, SIGABRT};

class X11ErrorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing_common::XvfbDisplay::Available())
      GTEST_SKIP() << "needs Xvfb and xdotool (scripts/setup --deps installs them)";
    ASSERT_FALSE(folder_.path().empty());
  }

  // Starts the peer with `fault` and `handlers` on `display`, logging to a file of its own.
  std::unique_ptr<platform::Process> StartPeer(const testing_common::XvfbDisplay& display,
                                               const std::string& fault,
                                               const std::string& handlers) {
    log_path_ = folder_.Sub(fault + "-" + handlers + ".log");
    platform::LaunchOptions options;
    options.program = SKINUI_X_ERROR_PEER_PATH;
    options.args = {fault, handlers, log_path_};
    options.extra_env = {display.DisplayEntry(), "SDL_VIDEODRIVER=x11"};
    std::string error;
    std::unique_ptr<platform::Process> peer =
        platform::SystemProcessLauncher().Launch(options, &error);
    EXPECT_NE(peer, nullptr) << error;
    return peer;
  }

  std::string Log() const {
    std::string log;
    platform::ReadFile(log_path_, &log);
    return log;
  }

  // Waits for `peer` to end; nullopt (the peer ended by force) when it did not within the limit.
  static std::optional<platform::ExitStatus> EndOf(platform::Process& peer) {
    platform::ExitStatus status;
    if (peer.Wait(kPeerLimitMs, &status) == platform::WaitOutcome::kExited)
      return status;
    peer.Terminate();
    peer.Wait(kPeerLimitMs, &status);
    return std::nullopt;
  }

  testing_common::TempFolder folder_{"x11_errors"};
  std::string log_path_;
};

// The event SDL's wake-up sends can reach the server after the dialog it names was destroyed: the
// BadWindow that answers it must not end the program.
TEST_F(X11ErrorsTest, AProtocolErrorIsLoggedAndLetPassWhereXlibWouldEndTheProgram) {
  testing_common::XvfbDisplay display;
  std::string error;
  ASSERT_TRUE(display.Start(&error)) << error;
  for (const Ending& row : {kXlibAborts, Ending{"backend", 0, 0}}) {
    SCOPED_TRACE(row.handlers);
    std::unique_ptr<platform::Process> peer = StartPeer(display, "bad-request", row.handlers);
    ASSERT_NE(peer, nullptr);
    const std::optional<platform::ExitStatus> end = EndOf(*peer);
    const std::string log = Log();
    ASSERT_TRUE(end.has_value()) << "the peer did not end\n" << log;
    EXPECT_EQ(end->code, row.code) << log;
    EXPECT_EQ(end->signal, row.signal) << log;
    // The provocation was made in both rows: the dialog was closed and named afterwards.
    constexpr std::string_view kClosed = "closed dialog ";
    const size_t named = log.find(kClosed);
    ASSERT_NE(named, std::string::npos) << log;
    const size_t id = named + kClosed.size();
    const std::string dialog = log.substr(id, log.find('\n', id) - id);
    ASSERT_EQ(dialog.rfind("0x", 0), 0u) << log;
    const bool lived_on = log.find("lived on") != std::string::npos;
    const bool logged = log.find("X error BadWindow") != std::string::npos;
    if (row.signal != 0) {
      EXPECT_FALSE(lived_on) << log;
      EXPECT_FALSE(logged) << log;
      continue;
    }
    EXPECT_TRUE(lived_on) << log;
    // X_SendEvent is request 25 of the core protocol.
    EXPECT_NE(log.find("X error BadWindow (invalid Window parameter), code 3, request 25.0, "
                       "resource " +
                       dialog + "; the program goes on\n"),
              std::string::npos)
        << log;
  }
}

// The X server ends under a window that waits in the message loop.
TEST_F(X11ErrorsTest, ALostDisplayEndsTheProgramWithCodeOneWhereXlibWouldAbortIt) {
  for (const Ending& row : {kXlibAborts, Ending{"backend", kDisplayLostExitCode, 0}}) {
    SCOPED_TRACE(row.handlers);
    auto display = std::make_unique<testing_common::XvfbDisplay>();
    std::string error;
    ASSERT_TRUE(display->Start(&error)) << error;
    const std::string name = display->name();
    std::unique_ptr<platform::Process> peer = StartPeer(*display, "display-lost", row.handlers);
    ASSERT_NE(peer, nullptr);
    ASSERT_TRUE(
        testing_common::WaitUntil([&] { return Log().find("ready\n") != std::string::npos; },
                                  std::chrono::milliseconds(kPeerLimitMs)))
        << Log();
    display.reset();  // the server is killed
    const std::optional<platform::ExitStatus> end = EndOf(*peer);
    const std::string log = Log();
    ASSERT_TRUE(end.has_value()) << "the peer did not end\n" << log;
    EXPECT_EQ(end->code, row.code) << log;
    EXPECT_EQ(end->signal, row.signal) << log;
    const bool logged = log.find("the display connection was lost (" + name +
                                 "); the program ends\n") != std::string::npos;
    EXPECT_EQ(logged, row.signal == 0) << log;
  }
}

}  // namespace
}  // namespace skinui::x11
