// The message dialog drawn for real (SDL offscreen, or a display the run chose).
#include <gtest/gtest.h>

#include <cstdlib>

#include "games/hall/text/code_page.h"
#include "games/hall/ui/message_dialog.h"
#include "games/hall/ui/testing/screenshot.h"
#include "skinui/control.h"
#include "skinui/sdl/sdl_backend.h"
#include "skinui/test_driver.h"
#include "testing/common/generated_locale.h"

namespace hall {
namespace {

using testing::InkIn;

// Each test draws through SDL offscreen (or the display the run chose).
class HallMessageDialogWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    static skinui::SdlBackend* backend = new skinui::SdlBackend;  // SDL stays up for the process
    ASSERT_TRUE(backend->ok()) << backend->error();
    skinui::SetBackend(backend);
    skinui::CPaintManagerUI::SetResourcePath(HALL_PROGRAM_FOLDER);
  }
  void TearDown() override { skinui::SetBackend(nullptr); }
};

TEST_F(HallMessageDialogWindow, ChineseTitleAndTextAreDrawn) {
  const std::string png = ::testing::TempDir() + "hall_message_dialog.png";
  RECT title{}, content{};
  skinui::TestDriver::AnswerNextModal([&](skinui::WindowImplBase& dialog) {
    ASSERT_TRUE(skinui::TestDriver::SaveScreenshot(dialog, png));
    title = skinui::TestDriver::Find(dialog, "title")->GetPos();
    content = skinui::TestDriver::Find(dialog, "content")->GetPos();
    skinui::TestDriver d;
    d.Click(dialog, "button_2");
  });
  EXPECT_EQ(ShowMessageDialog(1, "登录失败：密码错误", "登录", "确定", "取消"), 2);
  EXPECT_GT(InkIn(png, title), 60);
  EXPECT_GT(InkIn(png, content), 300);
}

// The box a web address that cannot be opened brings up: the address in its field below the
// text, in a screenshot kept in the build folder.
TEST_F(HallMessageDialogWindow, ADetailIsDrawnInItsFieldBelowTheText) {
  const std::string png = std::string(HALL_PROGRAM_FOLDER) + "/../hall_message_dialog_detail.png";
  RECT content{}, detail{};
  skinui::TestDriver::AnswerNextModal([&](skinui::WindowImplBase& dialog) {
    ASSERT_TRUE(skinui::TestDriver::SaveScreenshot(dialog, png));
    content = skinui::TestDriver::Find(dialog, "content")->GetPos();
    detail = skinui::TestDriver::Find(dialog, "detail")->GetPos();
    skinui::TestDriver d;
    d.Click(dialog, "button_2");
  });
  EXPECT_EQ(ShowMessageDialogWithDetail(nullptr, "网页无法打开。\n请复制下面的网址，在浏览器中打开。",
                                        "信息", "https://home.example/match?id=7", "确定"),
            kMessageOnlyButton);
  EXPECT_GT(content.bottom, content.top);
  EXPECT_GE(detail.top, content.bottom);
  EXPECT_GT(detail.right - detail.left, 300);
  const RECT inside{detail.left + 2, detail.top + 2, detail.right - 2, detail.bottom - 2};
  EXPECT_GT(InkIn(png, inside), 150);  // the address
  EXPECT_GT(InkIn(png, content), 300);
}

// Under a GBK locale the box is drawn to the pixel as under any other: its texts reach the
// renderer as the UTF-8 it draws.
TEST_F(HallMessageDialogWindow, UnderAGbkLocaleChineseIsDrawnAsUnderAnyOther) {
  auto draw = [](const std::string& png) {
    RECT content{};
    skinui::TestDriver::AnswerNextModal([&](skinui::WindowImplBase& dialog) {
      ASSERT_TRUE(skinui::TestDriver::SaveScreenshot(dialog, png));
      content = skinui::TestDriver::Find(dialog, "content")->GetPos();
      skinui::TestDriver d;
      d.Click(dialog, "button_2");
    });
    ShowMessageDialog(1, "登录失败：密码错误", "登录", "确定", "");
    return content;
  };
  const std::string utf8_png = ::testing::TempDir() + "hall_message_dialog_utf8.png";
  const std::string gbk_png = ::testing::TempDir() + "hall_message_dialog_gbk.png";
  ASSERT_TRUE(SetAnsiCodePage(kUtf8CodePage));
  const RECT content = draw(utf8_png);
  {
    testing_common::GeneratedLocale gbk("zh_CN", "GBK");
    std::string error;
    ASSERT_TRUE(gbk.Use(&error)) << error;
    ASSERT_EQ(CharsetOfLocale(""), "GBK");
    ASSERT_TRUE(SetAnsiCodePage(CharsetOfLocale("")));
    draw(gbk_png);
    ASSERT_TRUE(SetAnsiCodePage(""));
  }
  const testing::Screenshot utf8(utf8_png), gbk(gbk_png);
  ASSERT_TRUE(utf8.ok() && gbk.ok());
  EXPECT_GT(utf8.InkIn(content), 300);
  int differ = 0;
  for (int y = 0; y < 190; ++y) {
    for (int x = 0; x < 360; ++x)
      differ += utf8.At(x, y) != gbk.At(x, y);
  }
  EXPECT_EQ(differ, 0);
}

}  // namespace
}  // namespace hall
