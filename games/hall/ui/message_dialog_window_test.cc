// The message dialog drawn for real (SDL offscreen, or a display the run chose).
#include <gtest/gtest.h>

#include <cstdlib>

#include "games/hall/ui/message_dialog.h"
#include "games/hall/ui/testing/screenshot.h"
#include "skinui/control.h"
#include "skinui/sdl/sdl_backend.h"
#include "skinui/test_driver.h"

namespace hall {
namespace {

using testing::InkIn;

TEST(HallMessageDialogWindow, ChineseTitleAndTextAreDrawn) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  static skinui::SdlBackend* backend = new skinui::SdlBackend;  // SDL stays up for the process
  ASSERT_TRUE(backend->ok()) << backend->error();
  skinui::SetBackend(backend);
  skinui::CPaintManagerUI::SetResourcePath(HALL_PROGRAM_FOLDER);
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
  skinui::SetBackend(nullptr);
  EXPECT_GT(InkIn(png, title), 60);
  EXPECT_GT(InkIn(png, content), 300);
}

}  // namespace
}  // namespace hall
