// The web links' failure path with the link handler replaced: a launcher that finds no handler,
// or starts one that ends as the test scripts it on a clock moved by hand.
#include "games/hall/app/web_link_watch.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "games/hall/ui/message_dialog.h"
#include "platform/process.h"
#include "skinui/backend.h"
#include "skinui/edit.h"
#include "skinui/message_queue.h"
#include "skinui/paint_manager.h"
#include "skinui/test_driver.h"

namespace hall {
namespace {

using skinui::TestDriver;
using skinui::WindowImplBase;

constexpr char kUrl[] = "https://home.example/match?id=7&from=hall";

// How a scripted handler ends: at `after_ms` on the clock with `code` or `signal`; never when
// `after_ms` is unset.
struct Ending {
  std::optional<uint32_t> after_ms;
  int code = 0;
  int signal = 0;
};

class ScriptedHandler : public platform::Process {
 public:
  ScriptedHandler(const platform::Clock& clock, Ending ending, std::vector<uint32_t>* waits)
      : clock_(clock), start_(clock.TickCount()), ending_(ending), waits_(waits) {}
  pid_t pid() const override { return 4242; }
  platform::WaitOutcome Wait(uint32_t timeout_ms, platform::ExitStatus* status) override {
    waits_->push_back(timeout_ms);
    if (!ending_.after_ms || clock_.TickCount() - start_ < *ending_.after_ms)
      return platform::WaitOutcome::kRunning;
    *status = {ending_.signal != 0 ? -1 : ending_.code, ending_.signal};
    return platform::WaitOutcome::kExited;
  }
  bool Terminate() override { return false; }

 private:
  const platform::Clock& clock_;
  uint32_t start_;
  Ending ending_;
  std::vector<uint32_t>* waits_;
};

// Starts only the programs it was told are installed.
class HandlerLauncher : public platform::ProcessLauncher {
 public:
  explicit HandlerLauncher(const platform::Clock& clock) : clock_(clock) {}
  std::unique_ptr<platform::Process> Launch(const platform::LaunchOptions& options,
                                            std::string* error) override {
    launched.push_back(options);
    if (options.program != installed) {
      *error = "No such file or directory";
      return nullptr;
    }
    return std::make_unique<ScriptedHandler>(clock_, ending, &waits);
  }
  platform::WaitOutcome WaitForPid(pid_t, uint32_t) override {
    return platform::WaitOutcome::kExited;
  }
  bool TerminatePid(pid_t) override { return false; }
  std::vector<platform::ProcessEntry> ListProcesses() override { return {}; }
  pid_t CurrentPid() override { return 4000; }

  std::string installed;  // empty: no handler at all
  Ending ending;
  std::vector<platform::LaunchOptions> launched;
  std::vector<uint32_t> waits;  // the time limit of every look at a handler

 private:
  const platform::Clock& clock_;
};

// The window a link is clicked in: shown, so it has the keyboard.
class ClickedWindow : public skinui::CWindowWnd {
 public:
  const char* GetWindowClassName() const override { return "ClickedWindow"; }
};

class WebLinkWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    skinui::CPaintManagerUI::SetResourcePath(HALL_PROGRAM_FOLDER);
    ASSERT_NE(clicked_.Create(nullptr, "", WS_VISIBLE, 0, 0, 0, 300, 200), nullptr);
    ASSERT_EQ(skinui::CurrentBackend().GetFocusWindow(), clicked_.GetHWND());
  }
  void TearDown() override {
    clicked_.DestroyWindow();
    driver_.RunUntilIdle();
  }

  // Answers the next box: notes what it shows and copies its address as a user would.
  void ExpectBox() {
    TestDriver::AnswerNextModal([this](WindowImplBase& box) {
      Box seen;
      seen.owner = box.GetOwner();
      seen.title = std::string(TestDriver::Find(box, "title")->GetText());
      seen.text = std::string(TestDriver::Find(box, "content")->GetText());
      auto* detail = static_cast<skinui::CEditUI*>(TestDriver::Find(box, "detail"));
      EXPECT_TRUE(detail->IsVisible());
      EXPECT_TRUE(detail->IsReadOnly());
      seen.detail = std::string(detail->GetText());
      // Selected with the mouse's click and Ctrl+A, copied with Ctrl+C; typing changes nothing.
      EXPECT_TRUE(driver_.Click(box, "detail"));
      driver_.PressKey(box, 'A', skinui::MK_CONTROL);
      driver_.PressKey(box, 'C', skinui::MK_CONTROL);
      seen.copied = skinui::CurrentBackend().GetClipboardText();
      driver_.Type(box, "detail", "x");
      EXPECT_EQ(std::string(detail->GetText()), seen.detail);
      boxes_.push_back(seen);
      driver_.Click(box, "button_2");
    });
  }

  struct Box {
    HWND owner = nullptr;
    std::string title, text, detail, copied;
  };

  platform::ManualClock clock_{10'000};
  TestDriver driver_{&clock_};
  HandlerLauncher launcher_{clock_};
  WebLinkWatch watch_{launcher_, {"/usr/bin/xdg-open", "/bin/xdg-open"}};
  ClickedWindow clicked_;
  std::vector<Box> boxes_;
};

TEST_F(WebLinkWatchTest, APageThatCannotBeOpenedShowsItsAddressToCopy) {
  struct Case {
    const char* what;
    const char* installed;
    Ending ending;
    bool opened;       // what Open answers
    bool box_at_once;  // before the clock moves
  } cases[] = {
      {"no handler installed", "", {}, false, true},
      {"a handler finding nothing for web addresses", "/bin/xdg-open", {300, 3}, true, false},
      {"a handler ended by a signal", "/usr/bin/xdg-open", {100, 0, 9}, true, false},
      {"a handler failing just before the watch ends", "/usr/bin/xdg-open",
       {WebLinkWatch::kWatchMs - WebLinkWatch::kPollMs, 4}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    launcher_.installed = c.installed;
    launcher_.ending = c.ending;
    launcher_.launched.clear();
    boxes_.clear();
    ExpectBox();
    EXPECT_EQ(watch_.Open(kUrl), c.opened);
    EXPECT_EQ(boxes_.size(), c.box_at_once ? 1u : 0u);
    for (uint32_t t = 0; t < WebLinkWatch::kWatchMs && boxes_.empty(); t += WebLinkWatch::kPollMs)
      driver_.Advance(WebLinkWatch::kPollMs);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].owner, clicked_.GetHWND());
    EXPECT_EQ(boxes_[0].title, kLinkFailureTitle);
    EXPECT_EQ(boxes_[0].text, kLinkFailureText);
    EXPECT_EQ(boxes_[0].detail, kUrl);
    EXPECT_EQ(boxes_[0].copied, kUrl);
    EXPECT_EQ(watch_.watched(), 0u);
    // The handlers in their order, each given the address as its only argument.
    ASSERT_FALSE(launcher_.launched.empty());
    EXPECT_EQ(launcher_.launched[0].program, "/usr/bin/xdg-open");
    for (const platform::LaunchOptions& o : launcher_.launched)
      EXPECT_EQ(o.args, std::vector<std::string>{kUrl});
  }
  // The window thread never waited on a handler.
  for (uint32_t timeout : launcher_.waits)
    EXPECT_EQ(timeout, 0u);
  EXPECT_FALSE(launcher_.waits.empty());
}

TEST_F(WebLinkWatchTest, APageHandedToABrowserShowsNothing) {
  struct Case {
    const char* what;
    Ending ending;
  } cases[] = {
      {"the handler ends with 0", {200, 0}},
      {"the handler stays with a browser in the foreground", {}},
      {"the handler fails after the watch", {WebLinkWatch::kWatchMs + 500, 3}},
  };
  launcher_.installed = "/usr/bin/xdg-open";
  int boxes = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    launcher_.ending = c.ending;
    // A box would take this answer; it stays unused while none shows.
    TestDriver::AnswerNextModal([&](WindowImplBase& box) {
      ++boxes;
      box.Close(IDOK);
    });
    EXPECT_TRUE(watch_.Open(kUrl));
    EXPECT_EQ(watch_.watched(), 1u);
    for (uint32_t t = 0; t <= WebLinkWatch::kWatchMs + 1000; t += WebLinkWatch::kPollMs)
      driver_.Advance(WebLinkWatch::kPollMs);
    EXPECT_EQ(watch_.watched(), 0u);
    EXPECT_EQ(boxes, 0);
    // Takes the answer back, so that none is left for what follows.
    ShowMessageDialog(1, "", "", "", "");
    ASSERT_EQ(boxes, 1);
    boxes = 0;
  }
}

TEST_F(WebLinkWatchTest, TwoFailuresInAFewTicksShowTwoBoxesOneAfterTheOther) {
  launcher_.installed = "/usr/bin/xdg-open";
  launcher_.ending = {300, 3};
  ExpectBox();
  ExpectBox();
  EXPECT_TRUE(watch_.Open(kUrl));
  driver_.Advance(WebLinkWatch::kPollMs);
  EXPECT_TRUE(watch_.Open("http://pay.example/?u=10001"));
  for (int i = 0; i < 10; ++i)
    driver_.Advance(WebLinkWatch::kPollMs);
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[0].detail, kUrl);
  EXPECT_EQ(boxes_[1].detail, "http://pay.example/?u=10001");
  EXPECT_EQ(watch_.watched(), 0u);
}

}  // namespace
}  // namespace hall
