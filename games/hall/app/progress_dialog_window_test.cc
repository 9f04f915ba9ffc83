// The progress window drawn for real (SDL's offscreen driver) in the middle of a download from
// nginx: the bar part-filled with its percentage, and a Chinese file name.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "games/hall/app/update_flow.h"
#include "games/hall/ui/testing/screenshot.h"
#include "skinui/control.h"
#include "skinui/label.h"
#include "skinui/message_queue.h"
#include "skinui/sdl/sdl_backend.h"
#include "skinui/test_driver.h"
#include "testing/common/temp_folder.h"
#include "testing/update_server/nginx_server.h"

namespace hall {
namespace {

// Green minus red of an ARGB pixel: any grey, with red equal to green, gives 0, and a green fill
// gives a large positive value; for 0xFF40C040 it is 0xC0 - 0x40 = 128.
int Green(uint32_t argb) {
  return static_cast<int>((argb >> 8) & 0xFF) - static_cast<int>((argb >> 16) & 0xFF);
}

TEST(HallProgressDialogWindow, MidDownloadShowsTheBarItsPercentageAndTheChineseFileName) {
  // The last argument 0 keeps a driver already chosen in the environment; only an unset variable
  // becomes the offscreen one.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // A function-local static, created on the first run and never deleted, so later tests in the
  // process find the same backend.
  static skinui::SdlBackend* backend = new skinui::SdlBackend;  // SDL stays up for the process
  ASSERT_TRUE(backend->ok()) << backend->error();
  skinui::SetBackend(backend);
  skinui::CPaintManagerUI::SetResourcePath(HALL_PROGRAM_FOLDER);

  // One folder is what the server serves, the other stands for the program folder the update flow
  // works in.
  testing_common::TempFolder root("progress-http"), dir("progress-dir");
  ASSERT_TRUE(testing_common::PutFile(
      root.path(), "Tarvix/update.cl",
      "<checklist><file path=\"tarvixresource\\大厅背景图片.png\" size=\"262144\" "
      "ftime=\"1600000000\" /></checklist>",
      1'650'000'000));
  // The served file is exactly the size the checklist states.
  ASSERT_TRUE(testing_common::PutFile(root.path(), "Tarvix/tarvixresource/大厅背景图片.png",
                                      std::string(262'144, 'x')));
  std::string error;
  // On failure Start returns null and fills `error`, which the assertion prints.
  auto nginx = update_server::NginxServer::Start({root.path(), 64 * 1024}, &error);
  ASSERT_NE(nginx, nullptr) << error;
  // The update ini in the program folder points the flow at the server's kSlow URL, so the
  // download is still under way when the window is inspected.
  ASSERT_TRUE(testing_common::PutFile(dir.path(), kUpdateIniFile,
                                      "[update]\nurl_update=" + nginx->Url(update_server::kSlow)));
  UpdateFlowEnvironment environment;
  environment.program_dir = dir.path();
  UpdateFlow flow(environment);

  const std::string png = ::testing::TempDir() + "hall_progress_dialog.png";
  RECT bar{}, name{};
  int percent = 0;
  // Everything about the window is checked in this callback, while the modal progress window is
  // up; CloseProgressWindow then ends it so that CheckHallUpdate below can return.
  skinui::TestDriver::AnswerNextModal([&](skinui::WindowImplBase& window) {
    auto* progress = static_cast<skinui::CProgressUI*>(
        skinui::TestDriver::Find(window, "updProgress")->GetInterface("Progress"));
    skinui::TestDriver driver;
    EXPECT_TRUE(
        driver.RunUntil([&] { return progress->GetValue() >= 30; }, std::chrono::seconds(20)));
    percent = progress->GetValue();
    ASSERT_TRUE(skinui::TestDriver::SaveScreenshot(window, png));
    bar = progress->GetPos();
    name = skinui::TestDriver::Find(window, "updfilename")->GetPos();
    EXPECT_EQ(std::string(skinui::TestDriver::Find(window, "updfilename")->GetText()),
              "大厅背景图片.png");
    EXPECT_EQ(std::string(progress->GetText()), std::to_string(percent) + "%");
    flow.CloseProgressWindow();
  });
  bool ready = true;
  // Blocks until the callback above has closed the progress window.
  flow.CheckHallUpdate(ready);
  flow.Shutdown();
  skinui::SetBackend(nullptr);
  EXPECT_FALSE(ready);
  ASSERT_GE(percent, 30);
  ASSERT_LT(percent, 100);

  testing::Screenshot pixels(png);
  ASSERT_TRUE(pixels.ok());
  const int mid = (bar.top + bar.bottom) / 2;
  // With left 10, right 310 and 40 percent this is 10 + 300 * 40 / 100 = 130.
  const int filled_to = bar.left + (bar.right - bar.left) * percent / 100;
  // Green fill before the share done, the light track after it.
  EXPECT_GT(Green(pixels.At(bar.left + 4, bar.top + 3)), 40);
  EXPECT_LT(Green(pixels.At(bar.right - 6, mid)), 10);
  EXPECT_GT(filled_to, bar.left + 10);
  // The percentage is drawn in the middle of the bar, the name on its line.
  const RECT middle{(bar.left + bar.right) / 2 - 20, bar.top + 2, (bar.left + bar.right) / 2 + 20,
                    bar.bottom - 2};
  const uint32_t track = pixels.At(bar.right - 6, mid);
  // The percentage text must mark more than 20 pixels of this 40-pixel-wide band in the bar's
  // middle, with the band's corner colour passed as its background.
  EXPECT_GT(pixels.Ink(middle, pixels.At(middle.left, middle.top)), 20);
  (void)track;
  // The file name's rectangle needs more than 150 marked pixels, against the colour near its
  // top-right corner.
  EXPECT_GT(pixels.Ink(name, pixels.At(name.right - 2, name.top + 1)), 150);
  std::printf("screenshot: %s (%d%%)\n", png.c_str(), percent);
}

}  // namespace
}  // namespace hall
