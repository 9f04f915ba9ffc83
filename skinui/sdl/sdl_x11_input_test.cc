// The SDL backend on a real X display of its own (Xvfb, no window manager), driven from outside
// with xdotool as a person's mouse is: what the server delivers reaches the controls.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "skinui/sdl/sdl_backend.h"
#include "skinui/test_driver.h"
#include "skinui/test_window.h"
#include "testing/common/xvfb_display.h"

namespace skinui {
namespace {

class SdlX11InputTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!testing_common::XvfbDisplay::Available())
      return;
    std::string error;
    display_ = new testing_common::XvfbDisplay;
    ASSERT_TRUE(display_->Start(&error)) << error;
    setenv("DISPLAY", display_->name().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    backend_ = new SdlBackend;  // SDL stays up for the process, as in the hall
    ASSERT_TRUE(backend_->ok()) << backend_->error();
    SetBackend(backend_);
  }
  static void TearDownTestSuite() {
    SetBackend(nullptr);
    // The server ends with the test; SDL, which stays up for the process, makes no call on its
    // display any more.
    delete display_;
    display_ = nullptr;
  }
  void SetUp() override {
    if (display_ == nullptr)
      GTEST_SKIP() << "Xvfb or xdotool is missing (scripts/setup installs them)";
  }

  // Clicks the screen point (x, y) from outside: the pointer moves there and the button goes
  // down and up, as xdotool's XTest does it.
  static bool ClickOnScreen(LONG x, LONG y) {
    return display_->XdoTool(
        {"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
  }

  static testing_common::XvfbDisplay* display_;
  static SdlBackend* backend_;
};

testing_common::XvfbDisplay* SdlX11InputTest::display_ = nullptr;
SdlBackend* SdlX11InputTest::backend_ = nullptr;

// The keys come back to a window as a dialog over it closes, and a click that reaches it in the
// same moment (a busy window reads both together) presses what it lands on, as on a desktop where
// the click that activates a window also acts. SDL drops a click within 10 ms of the focus by
// default: the hall's close button then did nothing after a keyboard login now and then.
TEST_F(SdlX11InputTest, AClickArrivingWithTheFocusIsNotDropped) {
  SkinTestWindow owner(
      "<Window size=\"300,200\"><VerticalLayout>"
      "<Button name=\"close\" height=\"60\" text=\"关闭\" bkcolor=\"#FF3A73B8\"/>"
      "</VerticalLayout></Window>");
  owner.Create(nullptr, "", WS_VISIBLE, 0, 100, 100, 300, 200);
  SkinTestWindow other("<Window size=\"200,100\"><VerticalLayout/></Window>");
  TestDriver d;
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    // Another window takes the keys (a window shown has them), then the owner gets them back
    // and is clicked before it has read a single event.
    other.Create(nullptr, "", WS_VISIBLE, 0, 600, 100, 200, 100);
    d.RunUntilIdle();
    ASSERT_TRUE(d.RunUntil([&] { return backend_->GetFocusWindow() == other.GetHWND(); }));
    owner.clicks.clear();
    owner.native()->Activate();
    const RECT button = TestDriver::Find(owner, "close")->GetPos();
    const RECT at = owner.GetWindowRect();
    ASSERT_TRUE(ClickOnScreen(at.left + (button.left + button.right) / 2,
                              at.top + (button.top + button.bottom) / 2));
    EXPECT_TRUE(d.RunUntil([&] { return !owner.clicks.empty(); }, std::chrono::seconds(3)));
    other.DestroyWindow();
    d.RunUntilIdle();
  }
}

// A window manager gives a window the keys when it is clicked, a window under a modal dialog
// too; the keys go on to the dialog then, as on a desktop, where typing would otherwise be lost in
// a window that takes no input. Here the server is told to focus the owner, as a window manager
// does (no window manager runs), twice: under a dialog and under a box that dialog opened.
TEST_F(SdlX11InputTest, TheKeysGivenToAWindowUnderAModalDialogGoOnToTheDialog) {
  const char* const kSkin = "<Window size=\"200,100\"><VerticalLayout/></Window>";
  SkinTestWindow owner(kSkin);
  owner.Create(nullptr, "", WS_VISIBLE, 0, 100, 100, 300, 200);
  SkinTestWindow dialog(kSkin);
  dialog.Create(owner.GetHWND(), "", 0, 0, 150, 150, 200, 100);
  SkinTestWindow box(kSkin);
  TestDriver d;
  auto focus_on = [&](const WindowImplBase& w) {
    return d.RunUntil([&] { return backend_->GetFocusWindow() == w.GetHWND(); },
                      std::chrono::seconds(3));
  };
  bool dialog_got_them = false, box_got_them = false;
  TestDriver::AnswerNextModal([&](WindowImplBase&) {
    ASSERT_TRUE(focus_on(dialog));
    owner.native()->Activate();
    dialog_got_them = focus_on(dialog);
    box.Create(dialog.GetHWND(), "", 0, 0, 180, 180, 200, 100);
    TestDriver::AnswerNextModal([&](WindowImplBase&) {
      ASSERT_TRUE(focus_on(box));
      owner.native()->Activate();
      box_got_them = focus_on(box);
      box.Close(IDOK);
    });
    box.ShowModal();
    dialog.Close(IDOK);
  });
  dialog.ShowModal();
  EXPECT_TRUE(dialog_got_them);
  EXPECT_TRUE(box_got_them);
}

}  // namespace
}  // namespace skinui
