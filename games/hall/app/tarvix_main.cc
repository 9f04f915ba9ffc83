// tarvix, the hall program. This is where every program-wide object is made (the hall's update
// flow, the game list, the user's sign-ups, the account record and store, the hall runtime) and
// handed to the windows that use it; the windows themselves reach for none of them.
//
// The program takes no arguments of its own but one: "--after <pid>", with which a hall that
// restarts itself (after a refused login) starts its successor, so that the successor begins only
// once the old hall has let go of its single-instance lock and its window title.
//
// SIGTERM, SIGINT and SIGHUP end the hall as its close button does once answered (no question);
// a second one ends it at once.
//
// main, at the end, lists the program's parts in the order they are made; each is a small
// function or class above it, and the ones with an end are let go of in the reverse order.
#include <curl/curl.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "games/hall/app/about_box.h"
#include "games/hall/app/account_record.h"
#include "games/hall/app/account_store.h"
#include "games/hall/app/game_list.h"
#include "games/hall/app/hall_app.h"
#include "games/hall/app/hall_plan_manager.h"
#include "games/hall/app/hall_runtime.h"
#include "games/hall/app/login_dialog.h"
#include "games/hall/app/main_frame.h"
#include "games/hall/app/my_match.h"
#include "games/hall/app/register_dialog.h"
#include "games/hall/app/update_flow.h"
#include "games/hall/app/web_link_watch.h"
#include "gateclient/log/log_sink_list.h"
#include "platform/end_request.h"
#include "platform/file_util.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "skinui/message_queue.h"
#include "skinui/paint_manager.h"
#include "skinui/sdl/sdl_backend.h"

namespace {

// --- The end asked for from outside

// The desktop session ends, `kill`, Ctrl+C: the window thread's loops end as they do after the
// close button, and the hall winds down in order. Made before any other thread, which all leave
// the request to it.
platform::EndRequestWatcher EndRequestsQuitTheWindowThread() {
  MSG unused;
  skinui::PeekMessage(&unused);  // makes the window thread's queue, for the request to reach
  const DWORD window_thread = skinui::GetCurrentThreadId();
  return platform::EndRequestWatcher(
      [window_thread](int) { skinui::PostThreadMessage(window_thread, WM_QUIT, 0, 0); });
}

// --- The hall this one follows after a restart

// How long a restarted hall waits for the one that started it.
constexpr uint32_t kPredecessorWaitMs = 30000;
constexpr char kAfterSwitch[] = "--after";

// The process id after "--after", 0 when there is none.
pid_t PredecessorOf(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], kAfterSwitch) == 0) {
      char* end = nullptr;
      const long pid = std::strtol(argv[i + 1], &end, 10);
      if (end != argv[i + 1] && *end == '\0' && pid > 0)
        return static_cast<pid_t>(pid);
    }
  }
  return 0;
}

void WaitForPredecessor(int argc, char** argv, platform::ProcessLauncher& launcher) {
  if (const pid_t predecessor = PredecessorOf(argc, argv))
    launcher.WaitForPid(predecessor, kPredecessorWaitMs);
}

// --- The program's own files

// Where the program lives: its own file (started again by a restart) and its folder (skins,
// LobbyData/, the games), without a trailing separator.
struct ProgramFiles {
  std::string path = platform::ProgramPath();
  std::string dir = platform::WithoutTrailingSlash(platform::GetProgramDir());
};

// Starts a new hall that begins once this one has ended.
bool RestartHall(const ProgramFiles& program, platform::ProcessLauncher& launcher) {
  platform::LaunchOptions options;
  options.program = program.path;
  options.args = {kAfterSwitch, std::to_string(::getpid())};
  options.working_dir = program.dir;
  std::string error;
  return launcher.Launch(options, &error) != nullptr;
}

// --- The display

// The windows' screen: SDL on the window thread, the skins read below the program folder. Let go
// of after the last window, when the window library has ended too.
class Display {
 public:
  explicit Display(const std::string& program_dir) {
    if (!backend_.ok())
      return;
    skinui::SetBackend(&backend_);
    skinui::CPaintManagerUI::SetResourcePath(program_dir);
  }
  ~Display() {
    if (!backend_.ok())
      return;
    skinui::CPaintManagerUI::Term();
    skinui::SetBackend(nullptr);
  }
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  bool ok() const { return backend_.ok(); }
  const std::string& error() const { return backend_.error(); }

 private:
  skinui::SdlBackend backend_;
};

constexpr int kExitNoDisplay = 1;

// Says why the hall cannot run without a display, and how to give it one; returns the exit code.
int ReportNoDisplay(const Display& display, const char* program) {
  std::fprintf(stderr,
               "tarvix: no display to open the hall's windows on (%s).\n"
               "Without a desktop, run it in a virtual one: xvfb-run -a -s '-screen 0 "
               "1280x1024x24' %s\n",
               display.error().c_str(), program);
  return kExitNoDisplay;
}

// --- The log

// Log records from a level up go to standard error, one line each: by default the failures
// (3 and up); TARVIX_LOG_LEVEL=2 adds the connection, session, sign-up and game events, 0 and 1 the
// traffic and the catalogue's contents. The sink list compares the level: records below it are
// never formatted.
void LogToStandardError(int level, const char* text, const char*, int) {
  // One record, one line: line breaks inside a text (some carry what a peer sent) become blanks.
  std::string line = text != nullptr ? text : "";
  for (char& c : line) {
    if (c == '\n' || c == '\r')
      c = ' ';
  }
  std::fprintf(stderr, "tarvix: [%d] %s\n", level, line.c_str());
}

int LogLevelFromEnvironment() {
  const char* value = std::getenv("TARVIX_LOG_LEVEL");
  if (value == nullptr || value[0] < '0' || value[0] > '4' || value[1] != '\0')
    return 3;
  return value[0] - '0';
}

void SendLogToStandardError() {
  GetLogSinkList().Add(&LogToStandardError, LogLevelFromEnvironment());
}

// --- The transfer library

// libcurl's global state: set up before any thread may use it, released after the last has been
// joined.
class TransferLibrary {
 public:
  TransferLibrary() { curl_global_init(CURL_GLOBAL_ALL); }
  ~TransferLibrary() { curl_global_cleanup(); }
  TransferLibrary(const TransferLibrary&) = delete;
  TransferLibrary& operator=(const TransferLibrary&) = delete;
};

// --- The hall

// The program-wide objects, made in this order and destroyed in the reverse one.
class Hall {
 public:
  Hall(const ProgramFiles& program, platform::ProcessLauncher& launcher)
      : program_(program),
        launcher_(launcher),
        updates_(UpdateEnvironment()),
        games_(program.dir,
               [this](const hall::GameRecord& game) { return updates_.UpdateGame(game); }),
        accounts_(platform::RegistryStore::User(), hall::AccountStore::DefaultIniFolder()),
        runtime_(RuntimeEnvironment()) {}

  // The start-up, until the main window has gone; then the orderly end: the gate client stops
  // (the games' channels close, so they hear of it) and every thread is joined before the
  // objects they use go.
  void Run() {
    hall::CHallApp app(AppEnvironment());
    app.InitInstance();
    runtime_.Stop();
    updates_.Shutdown();
  }

 private:
  hall::UpdateFlowEnvironment UpdateEnvironment() const {
    hall::UpdateFlowEnvironment env;
    env.program_dir = program_.dir;
    env.launcher = &launcher_;
    return env;
  }

  hall::HallRuntimeEnvironment RuntimeEnvironment() {
    hall::HallRuntimeEnvironment env;
    env.program_folder = program_.dir;
    env.make_manager = hall::HallPlanManagerFactory(my_match_);
    env.launcher = &launcher_;
    return env;
  }

  UINT ShowLogin(HWND owner, hall::HallGate& gate) {
    hall::LoginDialogEnvironment env;
    env.gate = &gate;
    env.account = &account_;
    env.store = &accounts_;
    env.links = &links_;
    env.program_dir = program_.dir;
    env.clock = &platform::SystemClock();
    env.captcha_throttle = &captcha_throttle_;
    return hall::ShowLoginDialog(owner, env);
  }

  hall::MainFrameEnvironment FrameEnvironment() {
    hall::MainFrameEnvironment env;
    env.program_dir = program_.dir;
    env.my_match = &my_match_;
    env.account = &account_;
    env.accounts = &accounts_;
    env.links = &links_;
    env.gate = &runtime_;
    env.show_login = [this](HWND owner, hall::HallGate& gate) { return ShowLogin(owner, gate); };
    env.load_game_list = [this] { games_.LoadGameList(); };
    env.check_game_version = games_.VersionCheck();
    env.close_progress_window = [this] { updates_.CloseProgressWindow(); };
    env.restart_hall = [this] { return RestartHall(program_, launcher_); };
    env.show_about = &hall::ShowAboutBox;
    return env;
  }

  hall::HallAppEnvironment AppEnvironment() {
    hall::HallAppEnvironment env;
    env.program_path = program_.path;
    env.launcher = &launcher_;
    env.check_hall_update = [this](bool& ready) { updates_.CheckHallUpdate(ready); };
    env.make_main_frame = [this]() -> skinui::CWindowWnd* {
      return new hall::MainFrame(FrameEnvironment());
    };
    return env;
  }

  const ProgramFiles& program_;
  platform::ProcessLauncher& launcher_;
  hall::WebLinkWatch links_{launcher_};
  hall::UpdateFlow updates_;
  hall::GameList games_;
  hall::MyMatch my_match_;
  hall::AccountRecord account_;
  hall::AccountStore accounts_;
  hall::CaptchaThrottle captcha_throttle_;
  hall::HallRuntime runtime_;
};

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  const platform::EndRequestWatcher end_requests = EndRequestsQuitTheWindowThread();
  platform::ProcessLauncher& launcher = platform::SystemProcessLauncher();
  WaitForPredecessor(argc, argv, launcher);
  const ProgramFiles program;
  const Display display(program.dir);
  if (!display.ok())
    return ReportNoDisplay(display, argv[0]);
  SendLogToStandardError();
  const TransferLibrary transfers;
  Hall(program, launcher).Run();
  return 0;
}
