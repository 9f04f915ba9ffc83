/*
 * Checks the not-sent text built for one request name. It then shows the dialog for another name
 * and reads its title, content and only button through TestDriver before clicking that button.
 */
#include "games/hall/ui/request_not_sent.h"

#include <gtest/gtest.h>

#include "games/hall/ui/message_dialog.h"
#include "skinui/control.h"
#include "skinui/test_driver.h"

namespace hall {
namespace {

using skinui::TestDriver;

std::string TextOf(skinui::WindowImplBase& w, const char* name) {
  skinui::CControlUI* c = TestDriver::Find(w, name);
  return c != nullptr ? std::string(c->GetText()) : "(missing)";
}

// The hall's message dialog with its one button, saying which request did not leave and why.
TEST(RequestNotSentTest, TheBoxNamesTheRequestAndWhy) {
  skinui::CPaintManagerUI::SetResourcePath(HALL_PROGRAM_FOLDER);
  EXPECT_EQ(RequestNotSentText(kWithdrawRequestName),
            "未连接到服务器，退赛请求没有发出，请稍后再试。");
  // The flag shows the answer callback really ran, so the expectations inside it were not silently
  // skipped.
  bool shown = false;
  TestDriver::AnswerNextModal([&](skinui::WindowImplBase& dialog) {
    shown = true;
    EXPECT_STREQ(dialog.GetWindowClassName(), "MessageDialog");
    EXPECT_EQ(TextOf(dialog, "title"), "信息");
    EXPECT_EQ(TextOf(dialog, "content"), "未连接到服务器，报名请求没有发出，请稍后再试。");
    EXPECT_EQ(TextOf(dialog, "button_2"), "确定");
    TestDriver d;
    EXPECT_TRUE(d.Click(dialog, "button_2"));
  });
  ShowRequestNotSent(kSignupRequestName);
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace hall
