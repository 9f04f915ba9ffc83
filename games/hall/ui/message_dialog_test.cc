/*
 * Tests ShowMessageDialog by arming TestDriver::AnswerNextModal with a callback, which acts on the
 * dialog once its modal loop runs, and then checking the value the call returns. TextOf and Shown
 * read named controls of the dialog's skin. Each test loads the real skin from the program folder,
 * except the last, which points the skin path at a temporary folder and restores it afterwards.
 * The cases cover the button tags returned, keys and focus, window-manager close, the registered
 * owner window, and a skin that lacks controls.
 */
#include "games/hall/ui/message_dialog.h"

#include <gtest/gtest.h>

#include "platform/file_util.h"
#include "skinui/control.h"
#include "skinui/test_driver.h"
#include "skinui/ui_log.h"
#include "testing/common/temp_folder.h"

namespace hall {
namespace {

using skinui::TestDriver;

class MessageDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { skinui::CPaintManagerUI::SetResourcePath(HALL_PROGRAM_FOLDER); }
};

// A control the skin lacks reads as "(missing)" instead of a null dereference, so a failing
// expectation shows the gap.
std::string TextOf(skinui::WindowImplBase& w, const char* name) {
  skinui::CControlUI* c = TestDriver::Find(w, name);
  return c != nullptr ? std::string(c->GetText()) : "(missing)";
}

// A control the skin lacks counts as hidden.
bool Shown(skinui::WindowImplBase& w, const char* name) {
  skinui::CControlUI* c = TestDriver::Find(w, name);
  return c != nullptr && c->IsVisible();
}

// The skin's buttons are tagged 1 to 3, and the callers' answers are those tags.
static_assert(kMessageFirstButton == 1 && kMessageOnlyButton == 2 && kMessageSecondButton == 3);

TEST_F(MessageDialogTest, ResultIsTheTagOfTheButtonClicked) {
  // A one-button dialog shows only button_2, and a two-button one shows button_1 and button_3. For
  // example, {2, "button_3"} clicks the second answer and must return kMessageSecondButton, which
  // is 3.
  struct Case {
    int buttons;
    const char* press;
    int want;
  } cases[] = {{1, "button_2", kMessageOnlyButton},
               {2, "button_1", kMessageFirstButton},
               {2, "button_3", kMessageSecondButton}};
  for (const Case& c : cases) {
    // The answer is armed before the call that opens the dialog; `c` is captured by reference,
    // which holds because the loop variable outlives the call.
    TestDriver::AnswerNextModal([&](skinui::WindowImplBase& dialog) {
      EXPECT_EQ(TextOf(dialog, "title"), "请确定");
      EXPECT_EQ(TextOf(dialog, "content"), "你确定要退出吗?");
      if (c.buttons == 1) {
        EXPECT_FALSE(Shown(dialog, "button_1"));
        EXPECT_FALSE(Shown(dialog, "button_3"));
        EXPECT_EQ(TextOf(dialog, "button_2"), "是");
      } else {
        EXPECT_FALSE(Shown(dialog, "button_2"));
        EXPECT_EQ(TextOf(dialog, "button_1"), "是");
        EXPECT_EQ(TextOf(dialog, "button_3"), "取消");
      }
      TestDriver d;
      EXPECT_TRUE(d.Click(dialog, c.press));
    });
    // The arguments run in this order: button count, content, title, text of the first or only
    // button, text of the second button.
    EXPECT_EQ(ShowMessageDialog(c.buttons, "你确定要退出吗?", "请确定", "是", "取消"), c.want)
        << c.buttons << " " << c.press;
  }
}

TEST_F(MessageDialogTest, HoverPressAndFocusWithoutAClickDoNotAnswer) {
  TestDriver::AnswerNextModal([](skinui::WindowImplBase& dialog) {
    TestDriver d;
    // Running until idle first lets the dialog lay out, so GetPos gives where button_1 really is.
    d.RunUntilIdle();
    skinui::CControlUI* yes = TestDriver::Find(dialog, "button_1");
    const RECT r = yes->GetPos();
    // This is a point two pixels inside the button's top-left corner; MAKELPARAM puts x in the low
    // word and y in the high word.
    const LPARAM on = MAKELPARAM(static_cast<WORD>(r.left + 2), static_cast<WORD>(r.top + 2));
    skinui::PostMessage(dialog.GetHWND(), WM_MOUSEMOVE, 0, on);
    skinui::PostMessage(dialog.GetHWND(), WM_LBUTTONDOWN, 0, on);  // takes the focus
    // The pointer leaves to (1, 1) before the button is released, so button_1 is pressed and
    // focused but never clicked.
    skinui::PostMessage(dialog.GetHWND(), WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
    skinui::PostMessage(dialog.GetHWND(), WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
    d.RunUntilIdle();
    EXPECT_TRUE(yes->IsFocused());
    EXPECT_TRUE(skinui::IsWindow(dialog.GetHWND()));  // still asking
    // Clicking the second answer ends the loop, so the call below returns kMessageSecondButton.
    d.Click(dialog, "button_3");
  });
  EXPECT_EQ(ShowMessageDialog(2, "q", "t", "是", "取消"), kMessageSecondButton);
}

// Enter answers a notice (its one button, 2); a question of two buttons waits for a click, so a
// stray Enter never quits the hall or withdraws a sign-up.
TEST_F(MessageDialogTest, EnterAnswersANoticeButNotAQuestion) {
  TestDriver::AnswerNextModal([](skinui::WindowImplBase& dialog) {
    TestDriver d;
    d.PressKey(dialog, VK_RETURN);
  });
  EXPECT_EQ(ShowMessageDialog(1, "登录失败：密码错误", "登录", "确定", "取消"), kMessageOnlyButton);

  TestDriver::AnswerNextModal([](skinui::WindowImplBase& dialog) {
    TestDriver d;
    d.PressKey(dialog, VK_RETURN);
    // Enter did not end a two-button dialog; only the click that follows does.
    EXPECT_TRUE(skinui::IsWindow(dialog.GetHWND())) << "still asking";
    d.Click(dialog, "button_3");
  });
  EXPECT_EQ(ShowMessageDialog(2, "你确定要退出吗?", "请确定", "是", "取消"), kMessageSecondButton);
}

// A notice opens with the keys on its one button, which shows them, so Enter or Space answers
// it; a question opens with the keys on neither answer.
TEST_F(MessageDialogTest, ANoticeOpensWithTheKeysOnItsButtonAQuestionOnNeither) {
  // Each key gets a fresh one-button dialog, whose focus must start on button_2.
  for (WPARAM key : {VK_RETURN, VK_SPACE}) {
    TestDriver::AnswerNextModal([key](skinui::WindowImplBase& dialog) {
      TestDriver d;
      EXPECT_EQ(dialog.GetPaintManager().GetFocus(), TestDriver::Find(dialog, "button_2"));
      const HWND window = dialog.GetHWND();  // the dialog deletes itself as it ends
      d.PressKey(dialog, key);
      if (skinui::IsWindow(window))
        skinui::PostMessage(window, WM_CLOSE, 0, 0);  // not answered: the result tells
    });
    EXPECT_EQ(ShowMessageDialog(1, "注册完成", "注册完成", "确定", "取消"), kMessageOnlyButton);
  }
  TestDriver::AnswerNextModal([](skinui::WindowImplBase& dialog) {
    TestDriver d;
    // A two-button dialog opens with no focused control, so neither key can pick an answer.
    EXPECT_EQ(dialog.GetPaintManager().GetFocus(), nullptr);
    d.Click(dialog, "button_1");
  });
  EXPECT_EQ(ShowMessageDialog(2, "你确定要退出吗?", "请确定", "是", "取消"), kMessageFirstButton);
}

TEST_F(MessageDialogTest, WindowManagerCloseAnswersLikeTheLastButtonNotZero) {
  // A window-manager close answers with the last button shown: 2 for one button, 3 for two, never
  // 0.
  for (int buttons : {1, 2}) {
    TestDriver::AnswerNextModal([](skinui::WindowImplBase& dialog) {
      skinui::PostMessage(dialog.GetHWND(), WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    EXPECT_EQ(ShowMessageDialog(buttons, "q", "t", "确定", "取消"),
              buttons == 1 ? kMessageOnlyButton : kMessageSecondButton);
  }
}

TEST_F(MessageDialogTest, OwnedByTheRegisteredOwnerWindowAndTimersAreTaken) {
  class Owner : public skinui::WindowImplBase {
   public:
    const char* GetWindowClassName() const override { return "Owner"; }
    skinui::CDuiString GetSkinFile() override { return "<VerticalLayout/>"; }
  } owner;
  // The owner spans x from 0 to 600, so a dialog centred on it has its middle at x 300.
  owner.Create(nullptr, "main", 0, 0, 0, 0, 600, 800);
  // ShowMessageDialog takes its owner from this registration, so it must come before the call.
  SetDialogOwnerWindow(owner.GetHWND());
  TestDriver::AnswerNextModal([&](skinui::WindowImplBase& dialog) {
    EXPECT_EQ(dialog.GetOwner(), owner.GetHWND());
    // While the modal loop runs, the owner stays disabled.
    EXPECT_FALSE(owner.IsWindowEnabled());
    // Centred on the owner.
    const RECT r = dialog.GetWindowRect();
    EXPECT_EQ((r.left + r.right) / 2, 300);
    BOOL handled = FALSE;
    // A WM_TIMER with id 1, sent straight to the dialog's handler, must be marked handled.
    static_cast<MessageDialog&>(dialog).HandleCustomMessage(WM_TIMER, 1, 0, handled);
    EXPECT_TRUE(handled);
    // Closing with 2, the only button's tag, ends the dialog as a click would.
    dialog.Close(2);
  });
  EXPECT_EQ(ShowMessageDialog(1, "c", "t", "确定", ""), kMessageOnlyButton);
  owner.DestroyWindow();
  // Destroying the owner leaves the registry with nothing. Clearing the registration as well
  // leaves later tests with no owner.
  EXPECT_EQ(DialogOwnerWindow(), nullptr);  // a destroyed owner owns nothing
  SetDialogOwnerWindow(nullptr);
}

TEST_F(MessageDialogTest, ASkinWithoutSomeControlsStillAsksAndReportsWhatIsMissing) {
  // This skin holds only button_2, in the tarvixresource folder that skins are loaded from.
  const testing_common::TempFolder folder("hall_ui_skin");
  const std::string& root = folder.path();
  ASSERT_FALSE(root.empty());
  ASSERT_TRUE(platform::MakeDirectories(root + "/tarvixresource"));
  ASSERT_TRUE(platform::WriteFileAtomic(
      root + "/tarvixresource/MessageDialog.xml",
      "<Window size=\"200,100\"><VerticalLayout><Button name=\"button_2\" height=\"30\"/>"
      "</VerticalLayout></Window>"));
  skinui::CPaintManagerUI::SetResourcePath(root);
  std::vector<std::string> logged;
  // The sink gathers the lines the dialog logs about controls the skin lacks. It is removed again
  // before `logged` goes out of scope.
  skinui::SetUiLogSink([&](const std::string& l) { logged.push_back(l); });
  TestDriver::AnswerNextModal([](skinui::WindowImplBase& dialog) {
    TestDriver d;
    d.Click(dialog, "button_2");
  });
  EXPECT_EQ(ShowMessageDialog(1, "c", "t", "是", "否"), kMessageOnlyButton);
  // Two buttons asked of a skin that has neither: only the window manager can close it.
  TestDriver::AnswerNextModal([](skinui::WindowImplBase& dialog) {
    // With two buttons, button_2, the skin's only button, is hidden, so nothing is left to click.
    EXPECT_FALSE(Shown(dialog, "button_2"));
    skinui::PostMessage(dialog.GetHWND(), WM_SYSCOMMAND, SC_CLOSE, 0);
  });
  // Without button_3 in the skin, a window-manager close returns IDCANCEL instead of
  // kMessageSecondButton.
  EXPECT_EQ(ShowMessageDialog(2, "c", "t", "是", "否"), IDCANCEL);
  skinui::SetUiLogSink(nullptr);
  skinui::CPaintManagerUI::SetResourcePath(HALL_PROGRAM_FOLDER);
  auto mentions = [&](const char* s) {
    for (const auto& l : logged) {
      if (l.find(s) != std::string::npos)
        return true;
    }
    return false;
  };
  // The log must name both controls that this skin leaves out.
  EXPECT_TRUE(mentions("button_1"));
  EXPECT_TRUE(mentions("content"));
}

}  // namespace
}  // namespace hall
