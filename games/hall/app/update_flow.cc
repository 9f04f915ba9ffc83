/*
 * Builds the update targets from update.ini, runs one pass of the download engine per call on a
 * worker thread behind a modal progress dialog, and for a game starts the applier and reads its
 * exit code. CheckHallUpdate, UpdateGame and DownloadUpdate all go through RunWithProgressWindow,
 * which refuses a second run and hands off to RunOnce. RunOnce shows the dialog, and the dialog's
 * show callback starts the worker through StartWorker. The worker writes progress, the install
 * step's outcome and the final result into an UpdateRunState it shares with the dialog, and
 * RunOnce reads the result once the modal loop ends. Each new worker joins the one before it;
 * Shutdown joins the last one and releases libcurl's global state, which RunOnce sets up on first
 * use.
 */
#include "games/hall/app/update_flow.h"

#include <curl/curl.h>

#include "brimsett/applier_options.h"
#include "games/hall/text/text_convert.h"
#include "games/hall/ui/control_text.h"
#include "games/hall/ui/message_dialog.h"
#include "games/hall/ui/skin_dialog.h"
#include "games/hall/update/update_log.h"
#include "gateclient/config/ini_file.h"
#include "platform/clock.h"
#include "platform/command_line.h"
#include "platform/file_system.h"
#include "platform/file_util.h"
#include "skinui/message_box.h"

namespace hall {
namespace {

// How long one wait for the applier lasts before it is asked again.
constexpr uint32_t kApplierWaitSliceMs = 1000;

constexpr DialogFrame kProgressFrame{.title = kProgressTitle,
                                     .style = kDialogStyle,
                                     .ex_style = kProgressExStyle,
                                     .width = kProgressWidth,
                                     .height = kProgressHeight};

// Appends '/' without checking for one already there, e.g. "/p d/cache" becomes "/p d/cache/".
std::string WithSlash(std::string base) {
  return base + "/";
}

// Wraps a value in one pair of double quotes with no escaping. SplitApplierParameters expects each
// split argument in this form, e.g. /d:"/opt/hall".
std::string Quoted(const std::string& value) {
  return "\"" + value + "\"";
}

}  // namespace

// Returns empty both when update.ini cannot be loaded and when the key is absent, because the
// default given to GetValue is empty. A value of kUpdateUrlCapacity characters or more is cut to
// capacity minus one: a value of 1024 or more characters keeps 1023.
std::string ReadUpdateUrl(const std::string& program_dir, const std::string& key) {
  CIniFile ini(platform::JoinPath(program_dir, kUpdateIniFile));
  if (!ini.Load())
    return {};
  std::string value = ini.GetValue(kUpdateSection, key, "");
  if (value.size() >= kUpdateUrlCapacity)
    value.resize(kUpdateUrlCapacity - 1);
  return value;
}

// The result of MakeDirectories is not checked. The returned path always ends with the '/' that
// WithSlash adds, e.g. "<dir>/cache/".
std::string MakeCacheDir(const std::string& program_dir) {
  const std::string cache = platform::JoinPath(program_dir, kCacheFolder);
  platform::MakeDirectories(cache);
  return WithSlash(cache);
}

// The bases are plain concatenations, so url_update has to carry its own trailing '/'. An empty
// url_update leaves only the relative base kHallProductName + "/". An empty FTP value keeps
// ftp_base empty instead of producing a bare product path. Only this target's cache ends with '/'.
UpdateTarget HallUpdateTarget(const std::string& program_dir, const std::string& url_update,
                              const std::string& url_update_ftp) {
  UpdateTarget target;
  target.dir = program_dir;
  target.name = kHallProductName;
  target.http_base = url_update + kHallProductName + "/";
  target.ftp_base = url_update_ftp.empty() ? "" : url_update_ftp + kHallProductName + "/";
  target.cache =
      WithSlash(platform::JoinPath(platform::JoinPath(program_dir, kCacheFolder), target.name));
  return target;
}

// Works like HallUpdateTarget, with eng_name as the product and folder name, but the cache path
// has no trailing '/', e.g. "/p d/cache/Poker". eng_name is not checked here; UpdateGame rejects
// names that fail IsPlainFolderName before it calls this.
UpdateTarget GameUpdateTarget(const std::string& program_dir, const std::string& url_update,
                              const std::string& url_update_ftp, const std::string& eng_name) {
  UpdateTarget target;
  target.dir = program_dir;
  target.name = eng_name;
  target.http_base = url_update + eng_name + "/";
  target.ftp_base = url_update_ftp.empty() ? "" : url_update_ftp + eng_name + "/";
  target.cache = platform::JoinPath(platform::JoinPath(program_dir, kCacheFolder), eng_name);
  return target;
}

// Formats the text with brimsett's ParameterText: the program folder is the destination, the cache
// is the source, plus the product name.
std::string ApplierParameters(const std::string& dir, const std::string& cache,
                              const std::string& name) {
  return brimsett::ParameterText({.destination = dir, .source = cache, .name = name});
}

// Nothing is escaped. Instead the text is split back and compared with the three expected
// arguments. Any value whose quotes or backslashes move the split, adding, merging or changing
// arguments, makes the comparison fail. *args is overwritten even when the result is false.
bool SplitApplierParameters(const std::string& text, const std::string& dir,
                            const std::string& cache, const std::string& name,
                            std::vector<std::string>* args) {
  *args = platform::SplitCommandLine(text);
  const std::vector<std::string> want = {"/d:" + Quoted(dir), "/s:" + Quoted(cache),
                                         "/n:" + Quoted(name)};
  return *args == want;
}

// Returns a default ApplierOutcome, not started, when the launch fails or a wait fails. Otherwise
// it waits in one-second slices until the process exits and returns started with the exit code.
// The loop ends only on an exit or a wait failure.
ApplierOutcome RunApplier(platform::ProcessLauncher& launcher, const std::string& program,
                          const std::vector<std::string>& args, const std::string& working_dir) {
  platform::LaunchOptions options;
  options.program = program;
  options.args = args;
  options.working_dir = working_dir;
  std::string error;
  std::unique_ptr<platform::Process> process = launcher.Launch(options, &error);
  if (process == nullptr)
    return {};
  platform::ExitStatus status;
  for (;;) {
    switch (process->Wait(kApplierWaitSliceMs, &status)) {
      case platform::WaitOutcome::kExited:
        return {true, status.code};
      case platform::WaitOutcome::kRunning:
        continue;
      case platform::WaitOutcome::kFailed:
        return {};
    }
  }
}

// options comes by value so the run's own cancel flag can be put in it; the constructor cleared
// the engine's flag. The progress lambda captures run by reference, which holds because RunUpdate
// returns before run leaves scope. The install step runs only for kUpdateReady, a non-empty step
// and a run that was not cancelled; otherwise the applier outcome stays at its default. Finish
// runs last on every path, so the window learns the result even after a cancel.
void UpdateWorker(std::shared_ptr<UpdateRunState> run, UpdateTarget target, UpdateOptions options,
                  InstallStep install) {
  options.cancel = run->cancel_flag();
  const int result = RunUpdate(
      target,
      [&run](const std::string& file_name, uint64_t done, uint64_t total) {
        run->ReportProgress(file_name, done, total);
      },
      options);
  ApplierOutcome applier;
  if (result == kUpdateReady && install && !run->cancelled()) {
    run->ReportInstalling();
    applier = install();
  }
  run->Finish(result, applier);
}

// --- UpdateFlow

UpdateFlow::UpdateFlow(UpdateFlowEnvironment environment)
    : environment_(std::move(environment)),
      launcher_(environment_.launcher != nullptr ? *environment_.launcher
                                                 : platform::SystemProcessLauncher()) {
  // An empty or "." work folder is replaced by the program folder, so the resume record and the
  // log land in the folder the applier uses as its working folder. The engine's cancel flag is
  // cleared because each run sets its own in UpdateWorker.
  if (environment_.engine.work_folder.empty() || environment_.engine.work_folder == ".")
    environment_.engine.work_folder = environment_.program_dir;
  environment_.engine.cancel = nullptr;
}

UpdateFlow::~UpdateFlow() {
  Shutdown();
}

// Falls back to the real file system and clock when the engine options leave them unset, the same
// way RunOnce picks the clock. Writes into the update log in the work folder.
void UpdateFlow::Log(const std::string& text) const {
  platform::FileSystem& fs =
      environment_.engine.fs != nullptr ? *environment_.engine.fs : platform::RealFileSystem();
  platform::Clock& clock =
      environment_.engine.clock != nullptr ? *environment_.engine.clock : platform::SystemClock();
  UpdateLog(environment_.engine.work_folder, fs, clock).Write(text);
}

// The new thread takes ownership of the previous worker and joins it before it starts work. Runs
// therefore never overlap, and the window thread never blocks on a cancelled worker. options is a
// copy of environment_.engine taken at this point.
void UpdateFlow::StartWorker(std::shared_ptr<UpdateRunState> run, const UpdateTarget& target,
                             InstallStep install) {
  worker_ = std::thread([previous = std::move(worker_), run = std::move(run), target,
                         options = environment_.engine, install = std::move(install)]() mutable {
    if (previous.joinable())
      previous.join();
    UpdateWorker(std::move(run), std::move(target), std::move(options), std::move(install));
  });
}

UpdateOutcome UpdateFlow::RunWithProgressWindow(const UpdateTarget& target, uint8_t kind,
                                                InstallStep install, ApplierOutcome* applier) {
  // One run at a time: a sign-up clicked in the main window while a game's update runs (the
  // progress window has no owner, so the main window still takes clicks) must not start a second.
  if (in_run_) {
    Log("更新正在进行, 不再开始另一个: " + AnsiToUtf8(target.name));
    return UpdateOutcome::kFailed;
  }
  // in_run_ is set and cleared on the window thread around RunOnce. Nested calls arrive through
  // message handling inside RunOnce's modal loop, so they see it set.
  in_run_ = true;
  const UpdateOutcome outcome = RunOnce(target, kind, std::move(install), applier);
  in_run_ = false;
  return outcome;
}

UpdateOutcome UpdateFlow::RunOnce(const UpdateTarget& target, uint8_t kind, InstallStep install,
                                  ApplierOutcome* applier) {
  // A failed curl_global_init leaves curl_ready_ false, so the next run tries again; after a
  // success it is not called again until Shutdown.
  if (!curl_ready_)
    curl_ready_ = curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK;

  auto run = std::make_shared<UpdateRunState>(
      environment_.engine.clock != nullptr ? *environment_.engine.clock : platform::SystemClock());
  ProgressDialog dialog(kind, run, &current_);
  HWND window = nullptr;
  // The worker starts only inside the dialog's show callback, after the window exists. The bar is
  // first set to 1%, the run gets the window's handle and current_ points at the dialog, so the
  // worker's first posts have a window to reach. install is moved into the worker here.
  const auto start_run = [&](HWND shown) {
    window = shown;
    dialog.ShowPercent(1);
    run->AttachWindow(window);
    current_ = &dialog;
    StartWorker(run, target, std::move(install));
  };
  if (!ShowSkinDialog(dialog, nullptr, kProgressFrame, start_run)) {
    Log("无法打开更新窗口");
    return UpdateOutcome::kFailed;
  }
  // The worker may go on a little (a cancelled run ends at its next report): it has nothing more
  // to tell this window.
  run->AttachWindow(nullptr);
  // A WM_QUIT ends the modal loop with the window still open.
  if (skinui::IsWindow(window))
    dialog.DestroyWindow();
  // The dialog was given &current_ and may already have cleared it; the check leaves any other
  // dialog's pointer alone.
  if (current_ == &dialog)
    current_ = nullptr;
  // Any ending other than kFinished cancels the run. The worker stops at its next progress report,
  // and its result is dropped.
  if (dialog.ending() != ProgressDialog::Ending::kFinished) {
    run->Cancel();
    return UpdateOutcome::kCancelled;
  }
  // The result is the engine code that Finish delivered. Only kUpdateReady copies the applier
  // outcome out, and every code other than ready or unchanged counts as failed.
  switch (dialog.result()) {
    case kUpdateReady:
      if (applier != nullptr)
        *applier = run->applier();
      return UpdateOutcome::kReady;
    case kUpdateUnchanged:
      return UpdateOutcome::kUnchanged;
    default:
      return UpdateOutcome::kFailed;
  }
}

// ready is cleared before anything else. The cache folder is created, and the target's fields
// follow UpdateTarget's order: dir, HTTP base, FTP base, cache, name. No install step is passed,
// so no applier is started from here.
void UpdateFlow::DownloadUpdate(bool& ready, const std::string& dir, const std::string& http_base,
                                const std::string& ftp_base, const std::string& cache,
                                const std::string& name, uint8_t kind) {
  ready = false;
  platform::MakeDirectories(cache);
  const UpdateTarget target{dir, http_base, ftp_base, cache, name};
  ready = RunWithProgressWindow(target, kind, nullptr, nullptr) == UpdateOutcome::kReady;
}

// Both URLs are read from update.ini again on every call.
void UpdateFlow::CheckHallUpdate(bool& ready) {
  const std::string& dir = environment_.program_dir;
  MakeCacheDir(dir);
  const UpdateTarget target =
      HallUpdateTarget(dir, ReadUpdateUrl(dir, kHttpUrlKey), ReadUpdateUrl(dir, kFtpUrlKey));
  DownloadUpdate(ready, target.dir, target.http_base, target.ftp_base, target.cache, target.name,
                 kHallUpdateKind);
}

// The engName check comes before any folder, request or launch, so a name such as ".." or one
// holding quotes never reaches a path or the applier's command line. Result: true only for a
// started applier with kApplierDone. kApplierRestartPending returns false with no message. A
// failed start or any other code shows the install failure box.
bool UpdateFlow::UpdateGame(const GameRecord& game) {
  const std::string& dir = environment_.program_dir;
  if (!IsPlainFolderName(game.engName)) {
    Log("游戏目录名无效, 不更新: gameid=" + std::to_string(game.gameId) +
        ", engname=" + AnsiToUtf8(game.engName));
    return false;
  }
  MakeCacheDir(dir);
  const UpdateTarget target = GameUpdateTarget(dir, ReadUpdateUrl(dir, kHttpUrlKey),
                                               ReadUpdateUrl(dir, kFtpUrlKey), game.engName);
  platform::MakeDirectories(target.cache);

  std::vector<std::string> args;
  const std::string parameters = ApplierParameters(dir, target.cache, game.engName);
  if (!SplitApplierParameters(parameters, dir, target.cache, game.engName, &args)) {
    // The program folder's path cannot be passed to the applier whole: nothing would install.
    Log("更新程序的参数无法传递: " + AnsiToUtf8(parameters));
    ShowInstallFailure();
    return false;
  }
  // The step holds the launcher by reference and the program path, the arguments and the folder by
  // value, so it stays valid on the worker after this call returns. The launcher must outlive the
  // flow's last worker.
  InstallStep install = [&launcher = launcher_, program = platform::JoinPath(dir, kApplierProgram),
                         args, dir] { return RunApplier(launcher, program, args, dir); };
  ApplierOutcome applier;
  switch (RunWithProgressWindow(target, kGameUpdateKind, std::move(install), &applier)) {
    case UpdateOutcome::kUnchanged:
      // The list names a newer version than the server offers: without a word, every sign-up for
      // the game would stop here.
      ShowMessageDialog(
          1,
          "游戏“" + WindowTextOfAnsi(game.gameName) + "”未能更新到所需的版本，暂时无法进入，请稍后再试。",
          "信息", "确定", "");
      return false;
    case UpdateOutcome::kFailed:
    case UpdateOutcome::kCancelled:
      return false;
    case UpdateOutcome::kReady:
      break;
  }
  if (applier.started && applier.exit_code == kApplierDone)
    return true;
  if (applier.started && applier.exit_code == kApplierRestartPending)
    return false;
  ShowInstallFailure();
  return false;
}

void UpdateFlow::ShowInstallFailure() const {
  // The answer changes nothing: the game is not usable this time either way.
  skinui::MessageBox(DialogOwnerWindow(), "下载任务失败", "信息", MB_YESNO | MB_ICONQUESTION);
}

// Only asks the dialog to cancel and close. The RunOnce that is waiting does the cleanup when its
// modal loop ends.
bool UpdateFlow::CloseProgressWindow() {
  if (current_ == nullptr)
    return false;
  current_->CancelAndClose();
  return true;
}

// Joining the latest worker also covers every earlier one, since each joined its predecessor. A
// second call finds nothing to join and curl_ready_ false, so it does nothing.
void UpdateFlow::Shutdown() {
  if (worker_.joinable())
    worker_.join();
  if (curl_ready_) {
    curl_global_cleanup();
    curl_ready_ = false;
  }
}

}  // namespace hall
