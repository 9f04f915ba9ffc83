// The hall's start-up run whole in one process: the single instance against a first hall's
// window and lock, every way an update can end, the main window's run, and a failing applier
// leaving the program folder as it was.
#include "games/hall/app/hall_app.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "games/hall/text/code_page.h"
#include "games/hall/text/text_convert.h"
#include "platform/file_system.h"
#include "platform/file_util.h"
#include "skinui/headless_backend.h"
#include "skinui/message_box.h"
#include "skinui/message_queue.h"
#include "skinui/paint_manager.h"
#include "skinui/test_driver.h"
#include "skinui/window_link_listener.h"
#include "skinui/window_wnd.h"
#include "testing/common/temp_folder.h"

namespace hall {
namespace {

// A launcher that starts nothing: it records each start and succeeds or fails as told.
class FakeLauncher : public platform::ProcessLauncher {
 public:
  // This process reports itself as still running, refuses to be terminated and has a fixed pid, so
  // nothing later waits on or kills a real process.
  class Started : public platform::Process {
   public:
    pid_t pid() const override { return 4242; }
    platform::WaitOutcome Wait(uint32_t, platform::ExitStatus*) override {
      return platform::WaitOutcome::kRunning;
    }
    bool Terminate() override { return false; }
  };

  // Every options block is recorded before the outcome is decided, so a failed start still shows
  // up in `launches`. When `succeed` is false, `error` is filled and null is returned, which is
  // how the tests make the applier fail to start.
  std::unique_ptr<platform::Process> Launch(const platform::LaunchOptions& options,
                                            std::string* error) override {
    launches.push_back(options);
    if (!succeed) {
      *error = "cannot start";
      return nullptr;
    }
    return std::make_unique<Started>();
  }
  // Any pid that is waited on reads as already exited.
  platform::WaitOutcome WaitForPid(pid_t, uint32_t) override {
    return platform::WaitOutcome::kExited;
  }
  bool TerminatePid(pid_t) override { return false; }
  std::vector<platform::ProcessEntry> ListProcesses() override { return {}; }
  pid_t CurrentPid() override { return ::getpid(); }

  // Set per case before the app runs; the tests clear `launches` between cases.
  bool succeed = true;
  std::vector<platform::LaunchOptions> launches;
};

// What the main window saw of its run.
struct FrameLog {
  // Counts constructions, so a case can prove that no main window was made (0) or that exactly one
  // was (1).
  int made = 0;
  std::string title;
  // Filled from GetWindowRect when WM_CLOSE arrives.
  RECT rect;
  bool shown = false;
  bool ended = false;
};

// A main window that closes itself once shown, deleting itself and ending the loop as the
// hall's main window does when the user leaves.
class ClosingFrame : public skinui::CWindowWnd {
 public:
  // With `refuse_create`, WM_CREATE returns -1 and creation fails. The count grows at
  // construction, before any window exists.
  explicit ClosingFrame(FrameLog& log, bool refuse_create = false)
      : log_(log), refuse_create_(refuse_create) {
    ++log_.made;
  }
  const char* GetWindowClassName() const override { return "ClosingFrame"; }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CREATE && refuse_create_)
      return -1;
    // Posting WM_CLOSE instead of handling the close at once lets the show finish and the message
    // loop take the close, so the title and rect are read as the running loop left them.
    if (message == WM_SHOWWINDOW && wParam != 0) {
      log_.shown = true;
      PostMessage(WM_CLOSE);
    }
    if (message == WM_CLOSE) {
      // Where the run left it once the loop took over.
      log_.title = GetTitle();
      log_.rect = GetWindowRect();
    }
    return CWindowWnd::HandleMessage(message, wParam, lParam);
  }

 protected:
  // Runs last for the window. It marks the end, posts WM_QUIT so the app's loop returns, and
  // deletes the object, so the test never owns the frame after make_main_frame hands it over.
  void OnFinalMessage(HWND) override {
    log_.ended = true;
    skinui::PostQuitMessage(0);
    delete this;
  }

 private:
  FrameLog& log_;
  bool refuse_create_;
};

// The first hall's window, as a second start meets it.
class FirstHallWindow : public skinui::CWindowWnd {
 public:
  const char* GetWindowClassName() const override { return "FirstHall"; }
  // Only messages from WM_APP upward are kept, and the raise message is left out, so `received`
  // holds just the request a second start sent; raises are counted separately.
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message >= WM_APP && message != skinui::kRaiseWindowMessage)
      received.push_back(message);
    return CWindowWnd::HandleMessage(message, wParam, lParam);
  }
  // Reads the raise count from the headless backend's window. It is 0 when no headless window
  // backs the handle.
  int raised() const {
    const skinui::HeadlessWindow* w = skinui::HeadlessWindowOf(GetHWND());
    return w != nullptr ? w->raise_count() : 0;
  }
  std::vector<UINT> received;
};

class HallAppTest : public ::testing::Test {
 protected:
  // The program sits in a folder whose name holds Chinese characters and a blank, so every path
  // the app builds must carry both.
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    root_ = folder_.path();
    dir_ = root_ + "/游戏 大厅";
    ASSERT_TRUE(platform::MakeDirectories(dir_));
    // The pid and a counter make each test's title distinct across tests in this process and
    // across parallel processes.
    static int counter = 0;
    env_.program_path = dir_ + "/tarvix";
    env_.title = "大厅测试 " + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    env_.mutex_name = "hall-app-test";
    env_.lock_place = {root_, "/tmp", ::getuid()};
    env_.launcher = &launcher_;
    // Stands in for the update check. It records "check", reports update_ready_ as its result,
    // and, when update_quits_ is set, posts WM_QUIT as a user leaving during the update would.
    env_.check_hall_update = [this](bool& ready) {
      events_.push_back("check");
      ready = update_ready_;
      if (update_quits_)
        skinui::PostQuitMessage(0);
    };
    // Records "frame" so a test can tell whether the main window was asked for. The returned frame
    // deletes itself.
    env_.make_main_frame = [this]() -> skinui::CWindowWnd* {
      events_.push_back("frame");
      return new ClosingFrame(frame_);
    };
    // Message boxes go to the scripted provider, which answers from AnswerNext and records each
    // box in shown(). TearDown unsets the provider so no later test sees this fixture's boxes.
    skinui::SetMessageBoxProvider(&boxes_);
  }
  void TearDown() override { skinui::SetMessageBoxProvider(nullptr); }

  testing_common::TempFolder folder_{"hall_app_test"};
  std::string root_, dir_;
  HallAppEnvironment env_;
  FakeLauncher launcher_;
  skinui::ScriptedMessageBoxes boxes_;
  std::vector<std::string> events_;
  FrameLog frame_;
  bool update_ready_ = false;
  bool update_quits_ = false;
};

TEST_F(HallAppTest, ASecondStartBringsTheFirstHallForwardAndMakesNoWindow) {
  FirstHallWindow first;
  // The first hall's window is created under env_.title, converted by Utf8ToAnsi.
  ASSERT_NE(first.Create(nullptr, Utf8ToAnsi(env_.title).c_str(), 0, 0, 0, 0, 300, 200), nullptr);
  platform::InstanceLock first_lock;
  ASSERT_EQ(first_lock.TryAcquire(env_.mutex_name, env_.lock_place),
            platform::InstanceLock::Result::kAcquired);

  CHallApp second(env_);
  // InitInstance returns FALSE in every outcome these tests check, so outcome() is what tells the
  // outcomes apart.
  EXPECT_EQ(second.InitInstance(), FALSE);
  EXPECT_EQ(second.outcome(), CHallApp::Outcome::kAnotherHallRuns);
  EXPECT_TRUE(events_.empty()) << "neither the update nor a window";
  EXPECT_EQ(frame_.made, 0);

  // The requests come through the window's link, from its listener thread.
  skinui::TestDriver driver;
  // The second start returns before its messages arrive, so the driver pumps until both the
  // request and the raise have reached the first window.
  EXPECT_TRUE(driver.RunUntil([&] { return !first.received.empty() && first.raised() != 0; }));
  EXPECT_EQ(first.received, std::vector<UINT>{WM_ACTIVATE_INSTANCE});
  EXPECT_EQ(WM_ACTIVATE_INSTANCE, 0x95B3u);
  EXPECT_EQ(first.raised(), 1);
  EXPECT_TRUE(first.IsVisible());
  first.DestroyWindow();
}

// A held lock alone, with no first window, still ends the start. A folder standing where the lock
// file must be made ends it the same way.
TEST_F(HallAppTest, ASecondStartWithoutAWindowToFindOrALockToMakeEndsQuietly) {
  platform::InstanceLock first_lock;
  ASSERT_EQ(first_lock.TryAcquire(env_.mutex_name, env_.lock_place),
            platform::InstanceLock::Result::kAcquired);
  CHallApp second(env_);
  EXPECT_EQ(second.InitInstance(), FALSE);
  EXPECT_EQ(second.outcome(), CHallApp::Outcome::kAnotherHallRuns);
  // The lock is released before its file is removed, so the removal and the mkdir act on a lock
  // that no one holds.
  first_lock.Release();

  // A lock that cannot be made counts as another hall.
  ASSERT_TRUE(platform::RemoveFile(env_.lock_place.LockFilePath(env_.mutex_name)));
  // mkdir puts a folder at the lock file's own path.
  ASSERT_EQ(::mkdir(env_.lock_place.LockFilePath(env_.mutex_name).c_str(), 0700), 0);
  CHallApp third(env_);
  EXPECT_EQ(third.InitInstance(), FALSE);
  EXPECT_EQ(third.outcome(), CHallApp::Outcome::kAnotherHallRuns);
  EXPECT_TRUE(events_.empty());
  EXPECT_EQ(frame_.made, 0);
}

// After a hall has run its main window, it keeps the lock even though InitInstance has returned;
// only ReleaseSingleInstance lets another hall take it. The run also leaves a cache folder beside
// the program.
TEST_F(HallAppTest, TheFirstHallHoldsTheLockUntilItLetsItGo) {
  CHallApp app(env_);
  EXPECT_EQ(app.InitInstance(), FALSE);
  EXPECT_EQ(app.outcome(), CHallApp::Outcome::kMainFrameRan);
  platform::InstanceLock other;
  EXPECT_EQ(other.TryAcquire(env_.mutex_name, env_.lock_place),
            platform::InstanceLock::Result::kHeldElsewhere);
  app.ReleaseSingleInstance();
  EXPECT_EQ(other.TryAcquire(env_.mutex_name, env_.lock_place),
            platform::InstanceLock::Result::kAcquired);
  EXPECT_TRUE(platform::DirectoryExists(dir_ + "/cache"));
}

TEST_F(HallAppTest, EveryWayTheUpdateEnds) {
  struct Case {
    const char* name;
    bool ready;
    bool quits;  // the update's window posts WM_QUIT
    bool applier_starts;
    int answer;  // to the question, when it is asked
    CHallApp::Outcome outcome;
    bool frame;     // the main window ran
    bool launched;  // the applier was started
    bool asked;
  };
  using O = CHallApp::Outcome;
  // For example, "applier fails, leave" has an update ready, an applier that fails to start and
  // the answer IDNO. It expects kUpdateFailedAndQuit, no main window, one launch attempt and one
  // question.
  const Case cases[] = {
      {"nothing new", false, false, true, 0, O::kMainFrameRan, true, false, false},
      {"handed over", true, false, true, 0, O::kApplierStarted, false, true, false},
      {"applier fails, skip it", true, false, false, IDYES, O::kMainFrameRan, true, true, true},
      {"applier fails, leave", true, false, false, IDNO, O::kUpdateFailedAndQuit, false, true,
       true},
      {"user leaves during the update", false, true, true, 0, O::kQuitDuringUpdate, false, false,
       false},
      {"user leaves, update ready", true, true, true, 0, O::kQuitDuringUpdate, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share the fixture, so every log, the launcher and the scripted boxes are reset
    // before each app is made.
    events_.clear();
    frame_ = FrameLog();
    launcher_.launches.clear();
    launcher_.succeed = c.applier_starts;
    update_ready_ = c.ready;
    update_quits_ = c.quits;
    boxes_ = skinui::ScriptedMessageBoxes();
    // Only cases that expect the question script an answer; an answer of 0 means no question is
    // asked.
    if (c.answer != 0)
      boxes_.AnswerNext(c.answer);

    CHallApp app(env_);
    EXPECT_EQ(app.InitInstance(), FALSE);
    EXPECT_EQ(app.outcome(), c.outcome);
    // The update check comes first in every case, even in the cases where it quits.
    EXPECT_EQ(events_.front(), "check");
    EXPECT_EQ(frame_.made, c.frame ? 1 : 0) << "a quitting hall makes no main window";
    EXPECT_EQ(frame_.ended, c.frame);
    // update_skipped is true only when an update was ready and the hall still ran its main window,
    // which here means the "skip it" case.
    EXPECT_EQ(app.update_skipped(), c.ready && c.frame);
    ASSERT_EQ(launcher_.launches.size(), c.launched ? 1u : 0u);
    if (c.launched) {
      const platform::LaunchOptions& l = launcher_.launches[0];
      EXPECT_EQ(l.program, dir_ + "/brimsett");
      EXPECT_EQ(l.working_dir, dir_);
      // The applier is brimsett beside the program, started in the program folder. The text form
      // puts each value in triple quotes, while the launcher receives each value in single quotes
      // as a separate argument.
      EXPECT_EQ(app.applier_parameters(),
                "/d:\"\"\"" + dir_ + "\"\"\" /s:\"\"\"" + dir_ + "/cache/Tarvix\"\"\" " +
                    "/n:\"\"\"Tarvix\"\"\" /l:\"\"\"" + dir_ + "/tarvix\"\"\" /waitparentexit");
      EXPECT_EQ(l.args, (std::vector<std::string>{
                            "/d:\"" + dir_ + "\"", "/s:\"" + dir_ + "/cache/Tarvix\"",
                            "/n:\"Tarvix\"", "/l:\"" + dir_ + "/tarvix\"", "/waitparentexit"}));
    }
    // A case that asks shows exactly one question, and that box has no owner because no main
    // window exists yet.
    ASSERT_EQ(boxes_.shown().size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(boxes_.shown()[0].owner, nullptr);
      EXPECT_EQ(boxes_.shown()[0].text, "很抱歉,大厅更新失败! 是否跳过更新?");
      EXPECT_EQ(boxes_.shown()[0].caption, "信息");
      EXPECT_EQ(boxes_.shown()[0].type, 0x24u);
    }
  }
}

// A folder reads back only if parsing the built text gives the same three paths. Blanks, tabs,
// Chinese characters and an inner backslash survive; any double quote, or a trailing backslash,
// does not.
TEST_F(HallAppTest, TheApplierTextCarriesBlanksAndChineseAndRefusesWhatItCannotQuote) {
  EXPECT_EQ(HallApplierParameters("/opt/游戏 大厅", "/opt/游戏 大厅/cache/Tarvix",
                                  "/opt/游戏 大厅/tarvix"),
            R"(/d:"""/opt/游戏 大厅""" /s:"""/opt/游戏 大厅/cache/Tarvix""" )"
            R"(/n:"""Tarvix""" /l:"""/opt/游戏 大厅/tarvix""" /waitparentexit)");
  struct Case {
    std::string dir;
    bool reads_back;
  };
  const Case cases[] = {
      {"/opt/游戏 大厅", true},   {"/opt/a  b\tc", true},
      {"/opt/back\\slash", true}, {"/opt/a\"b", false},
      {"/opt/end\\", false},      {"/opt/q\\\"x", false},
      {"/opt/\"\"", false},       {"/opt/a\"\"\" /d:\"\"\"/etc", false},
  };
  for (const Case& c : cases) {
    const std::string cache = c.dir + "/cache/Tarvix";
    const std::string self = c.dir + "/tarvix";
    EXPECT_EQ(ApplierReadsBack(HallApplierParameters(c.dir, cache, self), c.dir, cache, self),
              c.reads_back)
        << c.dir;
  }
  // A text that lacks the wait, or names another product, is not what the hall hands over.
  EXPECT_FALSE(ApplierReadsBack(R"(/d:"""/a""" /s:"""/a/c""" /n:"""Tarvix""" /l:"""/a/t""")", "/a",
                                "/a/c", "/a/t"));
  EXPECT_FALSE(
      ApplierReadsBack(R"(/d:"""/a""" /s:"""/a/c""" /n:"""Game""" /l:"""/a/t""" /waitparentexit)",
                       "/a", "/a/c", "/a/t"));
}

// A folder containing a double quote fails the read-back, so no applier is launched even though an
// update is ready. The case then goes as a failed start does: the question is asked, and YES runs
// the hall with the update skipped.
TEST_F(HallAppTest, AFolderTheApplierWouldReadWronglyIsNotHandedOver) {
  dir_ = root_ + "/a\"b";
  ASSERT_TRUE(platform::MakeDirectories(dir_));
  env_.program_path = dir_ + "/tarvix";
  update_ready_ = true;
  boxes_.AnswerNext(IDYES);
  CHallApp app(env_);
  app.InitInstance();
  EXPECT_TRUE(launcher_.launches.empty());
  ASSERT_EQ(boxes_.shown().size(), 1u);
  EXPECT_EQ(app.outcome(), CHallApp::Outcome::kMainFrameRan);
  EXPECT_TRUE(app.update_skipped());
}

// The applier cannot start, and the user runs the hall as it is: the program folder is exactly as
// it was and the downloaded files still wait in the cache for the next start.
TEST_F(HallAppTest, YesToAFailedApplierRunsTheHallWithNothingHalfInstalled) {
  // Each case leaves brimsett unable to start in a different way: missing, a script without
  // execute permission, or a folder.
  struct Case {
    const char* name;
    std::function<void(const std::string& applier)> make;
  };
  const Case cases[] = {
      {"missing", [](const std::string&) {}},
      {"not executable",
       [](const std::string& a) { ASSERT_TRUE(platform::WriteFileAtomic(a, "#!/bin/sh\n")); }},
      {"a folder", [](const std::string& a) { ASSERT_TRUE(platform::MakeDirectories(a)); }},
  };
  // Sets up a program folder and its cache as an update would leave them. The snapshot covers the
  // cache too, so the downloaded files must stay untouched.
  const std::map<std::string, std::string> files = {
      {"tarvix", "the hall"},
      {"tarvixresource/main_frame.xml", "<Window/>"},
      {"updateTarvix.cl", "<checklist/>"},
      {"cache/Tarvix/tarvixresource/main_frame.xml.cache", "<Window size=\"1,1\"/>"},
      {"cache/Tarvix/updateTarvix.cl.cache", "<checklist><file path=\"x\"/></checklist>"},
  };
  // Maps each name that ListFiles returns under dir_ to that file's contents.
  auto snapshot = [this] {
    std::vector<std::string> names;
    platform::RealFileSystem().ListFiles(dir_, &names);
    std::map<std::string, std::string> out;
    for (const std::string& n : names)
      platform::ReadFile(platform::JoinPath(dir_, n), &out[n]);
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh folder, so the previous case's brimsett cannot carry over.
    std::filesystem::remove_all(dir_);
    // The plain write is tried first; if it fails, the parent folders are made and the write is
    // tried again.
    for (const auto& [name, text] : files)
      ASSERT_TRUE(platform::WriteFileAtomic(platform::JoinPath(dir_, name), text) ||
                  (platform::MakeDirectories(platform::DirName(platform::JoinPath(dir_, name))) &&
                   platform::WriteFileAtomic(platform::JoinPath(dir_, name), text)));
    c.make(dir_ + "/brimsett");
    const std::map<std::string, std::string> before = snapshot();

    HallAppEnvironment env = env_;
    // The real launcher is used, so the applier truly fails to start from the folder as it was
    // made above.
    env.launcher = &platform::SystemProcessLauncher();
    update_ready_ = true;
    frame_ = FrameLog();
    boxes_ = skinui::ScriptedMessageBoxes();
    boxes_.AnswerNext(IDYES);
    CHallApp app(env);
    app.InitInstance();
    EXPECT_EQ(boxes_.shown().size(), 1u);
    EXPECT_EQ(app.outcome(), CHallApp::Outcome::kMainFrameRan);
    EXPECT_TRUE(frame_.ended);
    // After the failed start and the whole main-window run, the folder must match its earlier
    // snapshot file for file.
    EXPECT_EQ(snapshot(), before);
  }
}

// The window must have been shown, closed and ended, with the program folder as the resource path.
// At close it must be the fixed size, centred on the backend's screen: left = (screen width −
// kMainWindowWidth) / 2, using integer division.
TEST_F(HallAppTest, TheMainWindowRunsCentredAtItsSizeUntilItEnds) {
  CHallApp app(env_);
  app.InitInstance();
  ASSERT_EQ(frame_.made, 1);
  EXPECT_TRUE(frame_.shown);
  EXPECT_TRUE(frame_.ended);
  EXPECT_EQ(frame_.title, env_.title);
  EXPECT_EQ(skinui::CPaintManagerUI::GetResourcePath(), dir_);
  const SIZE screen = skinui::CurrentBackend().ScreenSize();
  EXPECT_EQ(frame_.rect.right - frame_.rect.left, kMainWindowWidth);
  EXPECT_EQ(frame_.rect.bottom - frame_.rect.top, kMainWindowHeight);
  EXPECT_EQ(frame_.rect.left, (screen.cx - kMainWindowWidth) / 2);
  EXPECT_EQ(frame_.rect.top, (screen.cy - kMainWindowHeight) / 2);
  EXPECT_EQ(kMainFrameStyle, 0x10CF0000u);
  EXPECT_EQ(kMainFrameExStyle, 0x60000u);
  EXPECT_EQ(std::string(kHallTitle).size(), 12u);

  // The title goes to the window as the window library takes every text, whatever the code page.
  app.ReleaseSingleInstance();
  // Under the GBK code page, the title is converted before it reaches the window, so the recorded
  // title is the converted text.
  ASSERT_TRUE(SetAnsiCodePage(kGbkCodePage));
  frame_ = FrameLog();
  env_.title = kHallTitle;
  CHallApp gbk(env_);
  gbk.InitInstance();
  EXPECT_EQ(frame_.title, "休闲游zeb");
  SetAnsiCodePage("");
}

// A main window that ends the loop with WM_QUIT and stays up, as the hall's close button does.
class QuittingFrame : public skinui::CWindowWnd {
 public:
  explicit QuittingFrame(FrameLog& log) : log_(log) { ++log_.made; }
  const char* GetWindowClassName() const override { return "QuittingFrame"; }
  // Posts WM_QUIT without closing, so the loop ends with the window still up and RunMainFrame has
  // to destroy it, which reaches OnFinalMessage.
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SHOWWINDOW && wParam != 0) {
      log_.shown = true;
      skinui::PostQuitMessage(0);
    }
    return CWindowWnd::HandleMessage(message, wParam, lParam);
  }

 protected:
  // Unlike ClosingFrame, this posts no quit here, because the loop has already ended.
  void OnFinalMessage(HWND) override {
    log_.ended = true;
    delete this;
  }

 private:
  FrameLog& log_;
};

TEST_F(HallAppTest, AMainWindowLeftUpWhenTheLoopEndsIsDestroyedBeforeTheRunReturns) {
  FrameLog log;
  RunMainFrame(nullptr, "t", dir_, [&log] { return new QuittingFrame(log); });
  EXPECT_EQ(log.made, 1);
  EXPECT_TRUE(log.shown);
  EXPECT_TRUE(log.ended) << "the window stayed behind the ended loop";
  EXPECT_TRUE(skinui::internal::WindowsOfThread().empty());
}

TEST_F(HallAppTest, AMainWindowThatCannotBeMadeEndsTheRun) {
  // A factory that returns null ends the run with no window. A frame that refuses WM_CREATE
  // reaches its final message and is deleted, and the run returns without waiting on it.
  RunMainFrame(nullptr, "t", dir_, [] { return nullptr; });
  FrameLog log;
  RunMainFrame(nullptr, "t", dir_, [&log] { return new ClosingFrame(log, true); });
  EXPECT_EQ(log.made, 1);
  EXPECT_FALSE(log.shown);
  EXPECT_TRUE(log.ended) << "the refused window went, and the run did not wait for it";
}

}  // namespace
}  // namespace hall
