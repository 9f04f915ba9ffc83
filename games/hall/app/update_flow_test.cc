// The update flow end to end: real nginx (and pyftpdlib) on loopback serving the products, a
// program folder of its own per test (its path holds a blank and Chinese), the progress window
// on the headless backend with the library clock in the test's hands, and the applier played by
// a recording launcher, or the real brimsett where the install itself is the point.
#include "games/hall/app/update_flow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "brimsett/applier_options.h"
#include "games/hall/app/game_list.h"
#include "games/hall/update/testing/update_log_lines.h"
#include "games/hall/update/update_log.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/file_tree.h"
#include "platform/file_util.h"
#include "skinui/control.h"
#include "skinui/label.h"
#include "skinui/message_box.h"
#include "skinui/message_queue.h"
#include "skinui/test_driver.h"
#include "testing/common/temp_folder.h"
#include "testing/update_server/ftp_server.h"
#include "testing/update_server/nginx_server.h"

namespace hall {
namespace {

using skinui::TestDriver;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing_common::PutFile;
using testing_common::TempFolder;

// Modification time of the published lists; the tests shift it so a list counts as newer or as the
// same one.
constexpr int64_t kListTime = 1'650'000'000;
constexpr int kSlowRate = 32 * 1024;  // bytes per second at the fixture's slow location

// One file of a published product. The list gives its size as the length of contents.
struct ProductFile {
  std::string path;  // list path, '\' separated
  std::string contents;
};

// Turns a list path into the server's disk path, e.g. "Poker\\poker.bin" becomes
// "Poker/poker.bin".
std::string ToDisk(std::string path) {
  for (char& c : path) {
    if (c == '\\')
      c = '/';
  }
  return path;
}

std::string ListXml(const std::vector<ProductFile>& files) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<checklist>\n";
  for (const ProductFile& f : files) {
    xml += "  <file path=\"" + f.path + "\" size=\"" + std::to_string(f.contents.size()) +
           "\" ftime=\"1600000000\" />\n";
  }
  return xml + "</checklist>\n";
}

// A process that has already ended with its code.
class EndedProcess : public platform::Process {
 public:
  explicit EndedProcess(int code) : code_(code) {}
  pid_t pid() const override { return 4321; }
  // Reports kExited on the first call, so RunApplier returns without looping.
  platform::WaitOutcome Wait(uint32_t, platform::ExitStatus* status) override {
    status->code = code_;
    return platform::WaitOutcome::kExited;
  }
  bool Terminate() override { return false; }

 private:
  int code_;
};

// The applier's stand-in: records each start (from the worker thread) and ends with the code set.
class RecordingLauncher : public platform::ProcessLauncher {
 public:
  // Records the options under the lock and then calls on_launch while still holding it, so the
  // hook must not call launched(), which takes the same mutex. With start false it fails like a
  // missing program, and RunApplier turns that into an outcome that is not started.
  std::unique_ptr<platform::Process> Launch(const platform::LaunchOptions& options,
                                            std::string* error) override {
    std::lock_guard<std::mutex> lock(mutex_);
    launched_.push_back(options);
    if (on_launch)
      on_launch();
    if (!start) {
      *error = "no such program";
      return nullptr;
    }
    return std::make_unique<EndedProcess>(exit_code);
  }
  // RunApplier calls only Launch and the process's Wait; these members return fixed values.
  platform::WaitOutcome WaitForPid(pid_t, uint32_t) override {
    return platform::WaitOutcome::kExited;
  }
  bool TerminatePid(pid_t) override { return false; }
  std::vector<platform::ProcessEntry> ListProcesses() override { return {}; }
  pid_t CurrentPid() override { return 4000; }

  // Returns a copy, so the test can read it while a worker may still be launching.
  std::vector<platform::LaunchOptions> launched() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return launched_;
  }

  // Set before a run.
  bool start = true;
  int exit_code = 0;
  std::function<void()> on_launch;

 private:
  mutable std::mutex mutex_;
  std::vector<platform::LaunchOptions> launched_;
};

class UpdateFlowTest : public ::testing::Test {
 protected:
  // Message boxes are recorded by the scripted provider instead of shown. nginx serves http_root_
  // at full speed and at a location throttled to kSlowRate. update.ini starts with plain HTTP and
  // no FTP.
  void SetUp() override {
    skinui::CPaintManagerUI::SetResourcePath(HALL_PROGRAM_FOLDER);
    skinui::SetMessageBoxProvider(&boxes_);
    ASSERT_FALSE(dir_.path().empty());
    std::string error;
    nginx_ = update_server::NginxServer::Start({http_root_.path(), kSlowRate}, &error);
    ASSERT_NE(nginx_, nullptr) << error;
    SetUpdateIni(nginx_->Url(), "");
    MakeFlow();
  }
  // The flow is destroyed first, which joins its last worker while the box provider is still
  // installed.
  void TearDown() override {
    flow_.reset();
    skinui::SetMessageBoxProvider(nullptr);
  }

  // Replaces any earlier flow; its destructor joins that flow's worker first. The engine's
  // low-speed time is cut to 2 seconds. fs is a wrapper for one test, or null for the real file
  // system.
  void MakeFlow(platform::FileSystem* fs = nullptr) {
    flow_.reset();
    UpdateFlowEnvironment environment;
    environment.program_dir = dir_.path();
    environment.launcher = &launcher_;
    environment.engine.limits.low_speed_time_s = 2;
    environment.engine.fs = fs;
    flow_ = std::make_unique<UpdateFlow>(environment);
  }

  // An empty ftp writes an empty url_update_ftp, which ReadUpdateUrl returns as empty.
  void SetUpdateIni(const std::string& http, const std::string& ftp) {
    ASSERT_TRUE(PutFile(dir_.path(), kUpdateIniFile,
                        "[update]\nurl_update=" + http + "\nurl_update_ftp=" + ftp + "\n"));
  }
  // Publishes a product on the HTTP server (and on the FTP one when it runs).
  void Publish(const std::string& product, const std::vector<ProductFile>& files,
               int64_t list_time = kListTime) {
    // The same list and files go to each root, so HTTP and FTP serve identical products.
    std::vector<const TempFolder*> roots = {&http_root_};
    if (ftp_ != nullptr)
      roots.push_back(&ftp_root_);
    for (const TempFolder* root : roots) {
      ASSERT_TRUE(PutFile(root->path(), product + "/update.cl", ListXml(files), list_time));
      for (const ProductFile& f : files)
        ASSERT_TRUE(PutFile(root->path(), product + "/" + ToDisk(f.path), f.contents));
    }
  }
  // The installed check-list as the applier leaves it.
  void InstallList(const std::string& product, const std::vector<ProductFile>& files,
                   int64_t list_time) {
    // The installed list lies in the program folder as update<product>.cl; list_time decides
    // whether the server's list counts as newer.
    ASSERT_TRUE(PutFile(dir_.path(), "update" + product + ".cl", ListXml(files), list_time));
  }

  // Paths relative to the product's cache folder, '/' separated. The substr drops the folder and
  // its separator, and the sort gives ElementsAre a fixed order.
  std::vector<std::string> CacheFiles(const std::string& product) const {
    const std::string cache = dir_.Sub("cache/" + product);
    std::vector<std::string> out;
    for (const std::string& f : platform::ListFilesBelow(cache))
      out.push_back(f.substr(cache.size() + 1));
    std::sort(out.begin(), out.end());
    return out;
  }
  // URIs of the product's files (not its list) that nginx answered, with the bytes sent.
  std::vector<std::pair<std::string, int64_t>> FileRequests() const {
    std::vector<std::pair<std::string, int64_t>> out;
    for (const auto& r : nginx_->Requests()) {
      if (r.uri.find("update.cl") == std::string::npos)
        out.push_back({r.uri, r.body_bytes});
    }
    return out;
  }
  // The lines of the update log without their time stamps.
  std::vector<std::string> LogLines() const { return testing::UpdateLogLines(dir_.path()); }

  // Runs this thread's messages until `done` holds (the worker's posts arrive meanwhile); false
  // when it does not within the time.
  bool PumpUntil(const std::function<bool()>& done, int timeout_ms = 30'000) {
    return driver_.RunUntil(done, std::chrono::milliseconds(timeout_ms));
  }

  // Bar reads the progress control's value, the percentage the dialog shows; Text returns a
  // control's text, e.g. "45%" on the bar.
  static int Bar(skinui::WindowImplBase& window) {
    auto* bar = static_cast<skinui::CProgressUI*>(
        TestDriver::Find(window, "updProgress")->GetInterface("Progress"));
    return bar->GetValue();
  }
  static std::string Text(skinui::WindowImplBase& window, const char* name) {
    return std::string(TestDriver::Find(window, name)->GetText());
  }

  // The program folder's name holds a blank and Chinese characters, so every path the flow builds,
  // and the applier's arguments, carry both.
  TempFolder dir_{"hall update 程序"};
  TempFolder http_root_{"flow-http"}, ftp_root_{"flow-ftp"};
  std::unique_ptr<update_server::NginxServer> nginx_;
  std::unique_ptr<update_server::FtpServer> ftp_;
  platform::ManualClock clock_;
  // The driver runs on clock_, so the dialog's timed animation moves only when driver_.Advance is
  // called.
  TestDriver driver_{&clock_};
  skinui::ScriptedMessageBoxes boxes_;
  RecordingLauncher launcher_;
  std::unique_ptr<UpdateFlow> flow_;
};

// Covers both builders: only the hall's cache ends with '/', an empty FTP value gives an empty
// base, and an empty HTTP value leaves the bare relative product base.
TEST(UpdateTargets, FollowTheUpdateIniValuesPerProduct) {
  struct Case {
    const char* url;
    const char* ftp;
    const char* product;  // null: the hall
    UpdateTarget want;
  } cases[] = {
      {"http://u/",
       "ftp://f/",
       nullptr,
       {"/p d", "http://u/Tarvix/", "ftp://f/Tarvix/", "/p d/cache/Tarvix/", "Tarvix"}},
      {"http://u/", "", nullptr, {"/p d", "http://u/Tarvix/", "", "/p d/cache/Tarvix/", "Tarvix"}},
      {"", "", nullptr, {"/p d", "Tarvix/", "", "/p d/cache/Tarvix/", "Tarvix"}},
      {"http://u/",
       "ftp://f/",
       "Poker",
       {"/p d", "http://u/Poker/", "ftp://f/Poker/", "/p d/cache/Poker", "Poker"}},
      {"http://u/", "", "Poker", {"/p d", "http://u/Poker/", "", "/p d/cache/Poker", "Poker"}},
  };
  for (const Case& c : cases) {
    const UpdateTarget t = c.product == nullptr ? HallUpdateTarget("/p d", c.url, c.ftp)
                                                : GameUpdateTarget("/p d", c.url, c.ftp, c.product);
    EXPECT_EQ(t.dir, c.want.dir);
    EXPECT_EQ(t.http_base, c.want.http_base) << c.url;
    EXPECT_EQ(t.ftp_base, c.want.ftp_base) << c.ftp;
    EXPECT_EQ(t.cache, c.want.cache);
    EXPECT_EQ(t.name, c.want.name);
  }
}

// The [update] section wins over an earlier section with the same key, a missing key reads empty,
// and a value of more than 2000 characters comes back one short of the capacity.
TEST(UpdateIni, ValuesComeFromTheUpdateSection) {
  TempFolder dir("update-ini");
  EXPECT_EQ(ReadUpdateUrl(dir.path(), kHttpUrlKey), "");  // no file
  ASSERT_TRUE(PutFile(dir.path(), kUpdateIniFile,
                      "[other]\nurl_update=http://wrong/\n[update]\nurl_update=http://u/\n"));
  EXPECT_EQ(ReadUpdateUrl(dir.path(), kHttpUrlKey), "http://u/");
  EXPECT_EQ(ReadUpdateUrl(dir.path(), kFtpUrlKey), "");
  ASSERT_TRUE(PutFile(dir.path(), kUpdateIniFile,
                      "[update]\nurl_update=http://" + std::string(2000, 'a') + "/\n"));
  EXPECT_EQ(ReadUpdateUrl(dir.path(), kHttpUrlKey).size(), kUpdateUrlCapacity - 1);

  // The cache folder comes back with one trailing '/' and exists afterwards.
  EXPECT_EQ(MakeCacheDir(dir.path()), dir.Sub("cache/"));
  EXPECT_TRUE(platform::DirectoryExists(dir.Sub("cache")));
}

// Each case sends the text through SplitApplierParameters. When it passes, it also goes through
// brimsett's own switch reader, which must return the three values and set neither a launch
// program nor a wait for the parent.
TEST(ApplierParameterText, IsTheThreeSwitchesInTripleQuotesThatTheApplierCleansBack) {
  // With plain values, each value sits between three double quotes on each side, and the switches
  // are separated by one blank.
  EXPECT_EQ(ApplierParameters("/opt/hall", "/opt/hall/cache/Poker", "Poker"),
            "/d:\"\"\"/opt/hall\"\"\" /s:\"\"\"/opt/hall/cache/Poker\"\"\" /n:\"\"\"Poker\"\"\"");
  struct Case {
    std::string dir;
    bool passes;
  } cases[] = {
      {"/opt/hall", true},
      {"/home/玩家/休闲 游戏", true},
      {"/tmp/a'b", true},
      {"/tmp/a\\b", true},
      {"/tmp/a\"b", false},  // a quote ends the value early
      {"/tmp/x\"\"\" /l:\"\"\"/bin/sh", false},
      {"/tmp/ab\\", false},  // a backslash before the closing quotes hides one of them
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    const std::string cache = c.dir + "/cache/Poker";
    std::vector<std::string> args;
    EXPECT_EQ(SplitApplierParameters(ApplierParameters(c.dir, cache, "Poker"), c.dir, cache,
                                     "Poker", &args),
              c.passes);
    if (!c.passes)
      continue;
    const brimsett::ApplierOptions options = brimsett::ReadSwitches(args);
    EXPECT_EQ(options.destination, c.dir);
    EXPECT_EQ(options.source, cache);
    EXPECT_EQ(options.name, "Poker");
    EXPECT_TRUE(options.launch.empty());
    EXPECT_FALSE(options.wait_parent);
  }
}

// The installed list is one second newer than the server's, which counts as the same list, so
// nothing is fetched. The dialog plays its nothing-new animation: 45% at once, 70% after 200 ms,
// 100% after 400 more, and the window closes 600 ms later. At 599 ms it still exists.
TEST_F(UpdateFlowTest, UnchangedServerListAnimatesClosesAndStartsNothing) {
  const std::vector<ProductFile> files = {{"tarvix.bin", "hall"}};
  Publish("Tarvix", files);
  InstallList("Tarvix", files, kListTime + 1);  // within 2 seconds of the server's
  bool animated = false;
  TestDriver::AnswerNextModal([&](skinui::WindowImplBase& window) {
    EXPECT_STREQ(window.GetWindowClassName(), "ClassProgressDialog");
    EXPECT_EQ(window.GetTitle(), "Update");
    EXPECT_EQ(window.GetClientSize().cx, kProgressWidth);
    EXPECT_EQ(window.GetClientSize().cy, kProgressHeight);
    EXPECT_EQ(flow_->current_progress_window(), &window);
    ASSERT_TRUE(PumpUntil([&] { return Bar(window) == 45; }));
    const HWND hwnd = window.GetHWND();
    EXPECT_EQ(Text(window, "updProgress"), "45%");
    driver_.Advance(200);
    EXPECT_EQ(Bar(window), 70);
    driver_.Advance(400);
    EXPECT_EQ(Bar(window), 100);
    EXPECT_EQ(Text(window, "updProgress"), "100%");
    driver_.Advance(599);
    EXPECT_TRUE(skinui::IsWindow(hwnd));
    driver_.Advance(1);
    EXPECT_FALSE(skinui::IsWindow(hwnd));
    animated = true;
  });
  // ready starts true, to show that the call clears it.
  bool ready = true;
  flow_->CheckHallUpdate(ready);
  EXPECT_TRUE(animated);
  EXPECT_FALSE(ready);
  EXPECT_EQ(flow_->current_progress_window(), nullptr);
  // Nothing cached, no applier started, and no request other than the list's.
  EXPECT_TRUE(CacheFiles("Tarvix").empty());
  EXPECT_TRUE(launcher_.launched().empty());
  EXPECT_TRUE(FileRequests().empty());
}

// Holds back the last download of the run until the window has shown a file name: a run of a few
// small files can otherwise end between two looks at the window.
class LastFileWaitsForAName : public platform::ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  // Called by the test on the window thread once a name is visible; it releases the worker waiting
  // in CreateStagedFile.
  void NameShown() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      shown_ = true;
    }
    changed_.notify_all();
  }
  // Only the staged file for the resource folder waits for the flag, for at most 20 seconds; every
  // other file passes straight through.
  std::unique_ptr<platform::StagedFile> CreateStagedFile(const std::string& path,
                                                         int* error) override {
    if (path.find("tarvixresource") != std::string::npos) {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait_for(lock, std::chrono::seconds(20), [this] { return shown_; });
    }
    return ForwardingFileSystem::CreateStagedFile(path, error);
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool shown_ = false;
};

// Three files, one of them nested with a Chinese name; the wrapping file system holds back the
// resource file until a name has shown. The cache then holds every file with a ".cache" suffix,
// plus the new list as update<product>.cl.cache.
TEST_F(UpdateFlowTest, HallUpdateReadyLeavesTheFilesAndTheNewListInTheCache) {
  Publish("Tarvix", {{"tarvix.bin", std::string(40'000, 'h')},
                     {"tarvixresource\\牌背.png", std::string(30'000, 'p')},
                     {"LobbyData\\gamelist.xml", "<gamelist/>"}});
  LastFileWaitsForAName fs(platform::RealFileSystem());
  MakeFlow(&fs);
  std::vector<std::string> names;
  TestDriver::AnswerNextModal([&](skinui::WindowImplBase& window) {
    const HWND hwnd = window.GetHWND();
    // Collects each distinct name as it appears and stops once the window is gone, since a
    // finished run closes it.
    PumpUntil([&] {
      if (!skinui::IsWindow(hwnd))
        return true;
      const std::string name = Text(window, "updfilename");
      if (!name.empty() && (names.empty() || names.back() != name)) {
        names.push_back(name);
        fs.NameShown();
      }
      return false;
    });
  });
  bool ready = false;
  flow_->CheckHallUpdate(ready);
  EXPECT_TRUE(ready);
  EXPECT_THAT(CacheFiles("Tarvix"),
              ElementsAre("LobbyData/gamelist.xml.cache", "tarvix.bin.cache",
                          "tarvixresource/牌背.png.cache", "updateTarvix.cl.cache"));
  EXPECT_FALSE(names.empty());
  for (const std::string& name : names)
    EXPECT_THAT((std::vector<std::string>{"gamelist.xml", "tarvix.bin", "牌背.png"}),
                ::testing::Contains(name));
  // The resume record lies where the applier deletes it: its working folder, the program's.
  EXPECT_TRUE(platform::FileExists(dir_.Sub("updatecl.txt")));
  // The hall's own applier is the start-up's to start.
  EXPECT_TRUE(launcher_.launched().empty());
  flow_.reset();  // its worker is done with `fs`
}

// The throttled location keeps b.bin transferring when the close button is clicked. The close
// opens a question, answered with button_1, and the window must already be gone when the click
// returns.
TEST_F(UpdateFlowTest, CancelDuringATransferClosesAtOnceStopsTheRunAndTheNextRunResumes) {
  SetUpdateIni(nginx_->Url(update_server::kSlow), "");
  Publish("Tarvix", {{"a.bin", std::string(2'000, 'a')},
                     {"b.bin", std::string(256 * 1024, 'b')},  // eight seconds at the slow rate
                     {"c.bin", std::string(2'000, 'c')}});
  bool closed_at_once = false;
  TestDriver::AnswerNextModal([&](skinui::WindowImplBase& window) {
    const HWND hwnd = window.GetHWND();
    ASSERT_TRUE(
        PumpUntil([&] { return Text(window, "updfilename") == "b.bin" && Bar(window) > 1; }));
    // The answer is registered before the click, because the question opens as its own modal loop.
    TestDriver::AnswerNextModal([](skinui::WindowImplBase& question) {
      TestDriver d;
      d.Click(question, "button_1");  // 我要走了
    });
    ASSERT_TRUE(driver_.Click(static_cast<skinui::WindowImplBase&>(window), "btnclose"));
    closed_at_once = !skinui::IsWindow(hwnd);
  });
  bool ready = true;
  const auto cancelled_at = std::chrono::steady_clock::now();
  flow_->CheckHallUpdate(ready);
  EXPECT_TRUE(closed_at_once);
  EXPECT_FALSE(ready);
  EXPECT_EQ(flow_->current_progress_window(), nullptr);

  // The worker stops at the engine's next progress report, long before b.bin would be whole.
  flow_->Shutdown();
  // Six seconds is less than the eight that b.bin needs, so Shutdown returned because the worker
  // stopped, not because the file finished.
  EXPECT_LT(std::chrono::steady_clock::now() - cancelled_at, std::chrono::seconds(6));
  // Only a.bin completed; the broken-off b.bin has no ".cache" file.
  EXPECT_THAT(CacheFiles("Tarvix"), ElementsAre("a.bin.cache", "updateTarvix.cl.cache"));
  // nginx logs the broken-off request once it notices the closed connection.
  ASSERT_TRUE(PumpUntil([&] { return FileRequests().size() >= 2; }, 5'000));
  const auto requests = FileRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].first, "/slow/Tarvix/a.bin");
  EXPECT_EQ(requests[1].first, "/slow/Tarvix/b.bin");
  EXPECT_LT(requests[1].second, 256 * 1024);

  // The next run, at full speed, fetches only what was not complete.
  SetUpdateIni(nginx_->Url(), "");
  flow_->CheckHallUpdate(ready);
  EXPECT_TRUE(ready);
  const auto after = FileRequests();
  // Four requests in all: the first two, then b.bin and c.bin; a.bin is not fetched again.
  ASSERT_EQ(after.size(), 4u);
  EXPECT_EQ(after[2].first, "/Tarvix/b.bin");
  EXPECT_EQ(after[3].first, "/Tarvix/c.bin");
  EXPECT_THAT(CacheFiles("Tarvix"),
              ElementsAre("a.bin.cache", "b.bin.cache", "c.bin.cache", "updateTarvix.cl.cache"));
}

// Each case starts with a fresh flow and no cache or resume record. The run is then ended from
// outside the window: through CloseProgressWindow, or through a posted WM_QUIT that ends the modal
// loop with the window still open.
TEST_F(UpdateFlowTest, MainWindowCloseOrQuitEndsTheRunAndTheFlowWaitsForItsWorker) {
  SetUpdateIni(nginx_->Url(update_server::kSlow), "");
  Publish("Tarvix", {{"big.bin", std::string(512 * 1024, 'b')}});
  struct Case {
    const char* how;
  } cases[] = {{"close"}, {"quit"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    MakeFlow();
    platform::RemoveTree(dir_.Sub("cache"));
    platform::RemoveFile(dir_.Sub("updatecl.txt"));
    HWND hwnd = nullptr;
    TestDriver::AnswerNextModal([&](skinui::WindowImplBase& window) {
      hwnd = window.GetHWND();
      ASSERT_TRUE(PumpUntil([&] { return Bar(window) > 1; }));
      if (std::string(c.how) == "close") {
        EXPECT_TRUE(flow_->CloseProgressWindow());
      } else {
        skinui::PostQuitMessage(0);
      }
    });
    bool ready = true;
    const auto stopped_at = std::chrono::steady_clock::now();
    flow_->CheckHallUpdate(ready);
    EXPECT_FALSE(ready);
    // Either way, RunOnce has destroyed the window and cleared current_.
    EXPECT_FALSE(skinui::IsWindow(hwnd));
    EXPECT_EQ(flow_->current_progress_window(), nullptr);
    EXPECT_FALSE(flow_->CloseProgressWindow());
    if (std::string(c.how) == "quit") {
      // The quit is handed on to the loops outside.
      MSG msg;
      ASSERT_TRUE(skinui::PeekMessage(&msg));
      EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    }
    // Destroying the flow waits for the worker, which stops at its next report.
    flow_.reset();
    // Under six seconds, though big.bin needs sixteen at the slow rate (512 KiB at 32 KiB per
    // second).
    EXPECT_LT(std::chrono::steady_clock::now() - stopped_at, std::chrono::seconds(6));
    // Only the list reached the cache.
    EXPECT_THAT(CacheFiles("Tarvix"), ElementsAre("updateTarvix.cl.cache"));
  }
}

// While the first run's window is open, a second hall check and a game update both return at once
// without a window. The test then closes the first run. No request names Poker, and no applier is
// started.
TEST_F(UpdateFlowTest, SecondRunWhileOneIsOpenIsRefused) {
  SetUpdateIni(nginx_->Url(update_server::kSlow), "");
  Publish("Tarvix", {{"big.bin", std::string(512 * 1024, 'b')}});
  Publish("Poker", {{"Poker\\poker.bin", std::string(1000, 'p')}});
  GameRecord poker;
  poker.gameId = 5;
  poker.engName = "Poker";
  bool second_ready = true;
  bool second_usable = true;
  TestDriver::AnswerNextModal([&](skinui::WindowImplBase& window) {
    ASSERT_TRUE(PumpUntil([&] { return Bar(window) > 1; }));
    flow_->CheckHallUpdate(second_ready);      // returns at once, no second window
    second_usable = flow_->UpdateGame(poker);  // a sign-up clicked meanwhile
    EXPECT_EQ(flow_->current_progress_window(), &window);
    flow_->CloseProgressWindow();
  });
  bool ready = true;
  flow_->CheckHallUpdate(ready);
  EXPECT_FALSE(ready);
  EXPECT_FALSE(second_ready);
  EXPECT_FALSE(second_usable);
  flow_->Shutdown();
  for (const auto& [uri, bytes] : FileRequests())
    EXPECT_EQ(uri.find("Poker"), std::string::npos) << uri;
  EXPECT_TRUE(launcher_.launched().empty());
}

// Five combinations of start and exit code. Only a started applier ending with 0 makes the game
// usable and checked. -2 gives an unusable game without a box. Every other outcome shows the
// install failure box once.
TEST_F(UpdateFlowTest, GameUpdateIsInstalledByTheApplierWhoseExitCodeDecides) {
  struct Case {
    const char* name;
    bool start;
    int exit_code;
    bool usable;
    bool box;
  } cases[] = {
      {"done", true, 0, true, false},          {"restart pending", true, -2, false, false},
      {"failed", true, -3, false, true},       {"bad arguments", true, -1, false, true},
      {"cannot start", false, 0, false, true},
  };
  // The game list asks for 2.0 while the installed Poker.cfg says 1.0, so CheckGameVersion has to
  // update.
  ASSERT_TRUE(PutFile(dir_.path(), kGameListFile,
                      "<gamelist><game gameid=\"5\" gamename=\"扑克\" engname=\"Poker\" "
                      "version=\"2.0\" /></gamelist>"));
  ASSERT_TRUE(PutFile(dir_.path(), "Poker/Poker.cfg", "[Poker]\nversion=1.0\n"));
  // GameList calls the flow's UpdateGame when a game needs an update.
  GameList games(dir_.path(), [this](const GameRecord& game) { return flow_->UpdateGame(game); });
  ASSERT_TRUE(games.LoadGameList());
  int list_time = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new list each time: the stand-in applier installs nothing.
    Publish("Poker",
            {{"Poker\\Poker.cfg", "[Poker]\nversion=2.0\n"},
             {"Poker\\poker.bin", std::string(10'000, 'p')}},
            kListTime + 100 * ++list_time);
    launcher_.start = c.start;
    launcher_.exit_code = c.exit_code;
    bool downloaded_first = false;
    // Runs inside Launch on the worker: the file and the new list must already be cached when the
    // applier starts.
    launcher_.on_launch = [&] {
      downloaded_first = platform::FileExists(dir_.Sub("cache/Poker/Poker/poker.bin.cache")) &&
                         platform::FileExists(dir_.Sub("cache/Poker/updatePoker.cl.cache"));
    };
    const size_t launches = launcher_.launched().size();
    const size_t boxes = boxes_.shown().size();
    // usable starts as the opposite of the expected value, so the call has to set it.
    bool usable = !c.usable;
    EXPECT_TRUE(games.CheckGameVersion(5, usable));
    EXPECT_EQ(usable, c.usable);
    EXPECT_EQ(games.FindGameRecord(5)->checked, c.usable);

    const auto launched = launcher_.launched();
    ASSERT_EQ(launched.size(), launches + 1);
    const platform::LaunchOptions& applier = launched.back();
    EXPECT_TRUE(downloaded_first);
    EXPECT_EQ(applier.program, dir_.Sub("brimsett"));
    EXPECT_EQ(applier.working_dir, dir_.path());
    // Each argument keeps one pair of quotes around its value, which is how the split of the
    // tripled-quote text leaves it.
    EXPECT_THAT(applier.args,
                ElementsAre("/d:\"" + dir_.path() + "\"", "/s:\"" + dir_.Sub("cache/Poker") + "\"",
                            "/n:\"Poker\""));
    ASSERT_EQ(boxes_.shown().size(), boxes + (c.box ? 1 : 0));
    if (c.box) {
      const skinui::ScriptedMessageBoxes::Shown& box = boxes_.shown().back();
      EXPECT_EQ(box.text, "下载任务失败");
      EXPECT_EQ(box.caption, "信息");
      EXPECT_EQ(box.type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    }
  }
}

// The server's and the installed lists match, but the game list asks for 2.0. Each of two attempts
// plays the nothing-new animation and shows the message dialog exactly once. No applier is started
// and no box is shown.
TEST_F(UpdateFlowTest, NewerListedVersionWithAnUnchangedServerListTellsTheUserEachAttempt) {
  const std::vector<ProductFile> files = {{"Poker\\Poker.cfg", "[Poker]\nversion=1.0\n"}};
  Publish("Poker", files);
  InstallList("Poker", files, kListTime);
  ASSERT_TRUE(PutFile(dir_.path(), "Poker/Poker.cfg", "[Poker]\nversion=1.0\n"));
  ASSERT_TRUE(PutFile(dir_.path(), kGameListFile,
                      "<gamelist><game gameid=\"5\" gamename=\"扑克\" engname=\"Poker\" "
                      "version=\"2.0\" /></gamelist>"));
  GameList games(dir_.path(), [this](const GameRecord& game) { return flow_->UpdateGame(game); });
  ASSERT_TRUE(games.LoadGameList());
  for (int attempt = 1; attempt <= 2; ++attempt) {
    SCOPED_TRACE(attempt);
    int told = 0;
    TestDriver::AnswerNextModal([&](skinui::WindowImplBase& window) {
      ASSERT_TRUE(PumpUntil([&] { return Bar(window) == 45; }));
      // Advancing by every step's hold time plays the animation to its end, and the end closes the
      // window.
      for (const AnimationStep& step : kNothingNewAnimation)
        driver_.Advance(step.hold_ms);
      EXPECT_FALSE(skinui::IsWindow(window.GetHWND()));
    });
    TestDriver::AnswerNextModal([&](skinui::WindowImplBase& message) {
      ASSERT_STREQ(message.GetWindowClassName(), "MessageDialog");
      EXPECT_EQ(Text(message, "title"), "信息");
      EXPECT_THAT(Text(message, "content"), HasSubstr("扑克"));
      EXPECT_THAT(Text(message, "content"), HasSubstr("未能更新"));
      ++told;
      TestDriver d;
      d.Click(message, "button_2");
    });
    bool usable = true;
    EXPECT_TRUE(games.CheckGameVersion(5, usable));
    EXPECT_FALSE(usable);
    EXPECT_EQ(told, 1);
    // No registered answer is left over, so no other modal window was expected.
    EXPECT_EQ(skinui::internal::PendingModalAnswers(), 0u);
  }
  EXPECT_TRUE(launcher_.launched().empty());
  EXPECT_TRUE(boxes_.shown().empty());
}

// HTTP answers 404 for everything. Without FTP the run fails, logs a download failure and shows
// nothing. With FTP the file comes from the FTP server and the run is ready.
TEST_F(UpdateFlowTest, HallUpdateFallsBackToFtpAndFailsQuietlyWithoutIt) {
  std::string error;
  ftp_ = update_server::FtpServer::Start(ftp_root_.path(), &error);
  ASSERT_NE(ftp_, nullptr) << error;
  Publish("Tarvix", {{"tarvix.bin", std::string(5'000, 't')}});
  // The HTTP base answers 404 for everything.
  struct Case {
    bool with_ftp;
    bool ready;
  } cases[] = {{false, false}, {true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.with_ftp);
    SetUpdateIni(nginx_->Url(update_server::kNotFound), c.with_ftp ? ftp_->Url() : "");
    // With the log removed, LogLines()[0] is this run's first line.
    platform::RemoveFile(dir_.Sub(std::string(kUpdateLogName)));
    bool ready = !c.ready;
    flow_->CheckHallUpdate(ready);
    EXPECT_EQ(ready, c.ready);
    EXPECT_TRUE(boxes_.shown().empty());  // engine failures show nothing
    if (!c.with_ftp) {
      ASSERT_FALSE(LogLines().empty());
      EXPECT_THAT(LogLines()[0], HasSubstr("下载文件失败"));
      EXPECT_TRUE(ftp_->Retrievals().empty());
    } else {
      EXPECT_THAT(ftp_->Retrievals(), ::testing::Contains("Tarvix/tarvix.bin"));
      EXPECT_THAT(CacheFiles("Tarvix"), ElementsAre("tarvix.bin.cache", "updateTarvix.cl.cache"));
    }
  }
}

// Each name fails IsPlainFolderName, so UpdateGame returns before any request, folder, launch or
// box. Each name leaves one log line with its game id.
TEST_F(UpdateFlowTest, GameWithAHostileEngNameIsNeverDownloadedNorInstalled) {
  for (const char* name : {"", ".", "..", "../x", "a/b", "x\"\"\" /l:\"\"\"/bin/sh"}) {
    SCOPED_TRACE(name);
    GameRecord game;
    game.gameId = 9;
    game.engName = name;
    EXPECT_FALSE(flow_->UpdateGame(game));
  }
  EXPECT_TRUE(nginx_->Requests().empty());
  EXPECT_TRUE(launcher_.launched().empty());
  EXPECT_TRUE(boxes_.shown().empty());                     // refused before anything could be tried
  EXPECT_FALSE(platform::DirectoryExists(dir_.Sub("x")));  // "cache/../x" was never made
  EXPECT_FALSE(platform::DirectoryExists(dir_.Sub("cache/x\"\"\" ")));
  const std::vector<std::string> log = LogLines();
  ASSERT_EQ(log.size(), 6u);
  for (const std::string& line : log)
    EXPECT_THAT(line, HasSubstr("gameid=9"));
}

// The real applier installs the downloaded game into the program folder; afterwards the game is
// current and its next check runs no update.
TEST_F(UpdateFlowTest, GameUpdateInstalledByTheRealApplierMakesTheGameCurrent) {
  // The built applier is copied into the program folder and started by the system launcher. After
  // the install, the game's files and its installed list are in place, and the cache folder and
  // the resume record are gone.
  std::string applier;
  ASSERT_TRUE(platform::ReadFile(BRIMSETT_PROGRAM, &applier));
  ASSERT_TRUE(platform::WriteFileAtomic(dir_.Sub("brimsett"), applier, 0755));
  UpdateFlowEnvironment environment;
  environment.program_dir = dir_.path();
  UpdateFlow flow(environment);  // the system's launcher

  Publish("Poker", {{"Poker\\Poker.cfg", "[Poker]\nversion=2.0\n"},
                    {"Poker\\牌桌\\table.bin", std::string(20'000, 't')}});
  ASSERT_TRUE(PutFile(dir_.path(), "Poker/Poker.cfg", "[Poker]\nversion=1.0\n"));
  ASSERT_TRUE(PutFile(dir_.path(), kGameListFile,
                      "<gamelist><game gameid=\"5\" gamename=\"扑克\" engname=\"Poker\" "
                      "version=\"2.0\" /></gamelist>"));
  GameList games(dir_.path(), [&flow](const GameRecord& game) { return flow.UpdateGame(game); });
  ASSERT_TRUE(games.LoadGameList());
  bool usable = false;
  EXPECT_TRUE(games.CheckGameVersion(5, usable));
  EXPECT_TRUE(usable);
  EXPECT_EQ(games.InstalledVersion(*games.FindGameRecord(5)), "2.0");
  std::string table;
  EXPECT_TRUE(platform::ReadFile(dir_.Sub("Poker/牌桌/table.bin"), &table));
  EXPECT_EQ(table.size(), 20'000u);
  EXPECT_TRUE(platform::FileExists(dir_.Sub("updatePoker.cl")));
  EXPECT_FALSE(platform::DirectoryExists(dir_.Sub("cache/Poker")));
  EXPECT_FALSE(platform::FileExists(dir_.Sub("updatecl.txt")));
  EXPECT_TRUE(boxes_.shown().empty());

  // A second check finds the game current: it returns false, leaves usable true and sends no
  // request.
  const size_t requests = nginx_->Requests().size();
  usable = false;
  EXPECT_FALSE(games.CheckGameVersion(5, usable));
  EXPECT_TRUE(usable);
  EXPECT_EQ(nginx_->Requests().size(), requests);
}

}  // namespace
}  // namespace hall
