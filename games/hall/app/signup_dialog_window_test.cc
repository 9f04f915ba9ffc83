// The sign-up dialog drawn for real (SDL offscreen, or a display the run chose): the prizes'
// Chinese texts are drawn and the seats bar is filled to the share taken.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "games/hall/app/signup_dialog.h"
#include "games/hall/app/signup_flow.h"
#include "games/hall/app/testing/recording_hall_gate.h"
#include "games/hall/app/testing/signup_catalogue.h"
#include "games/hall/ui/testing/screenshot.h"
#include "skinui/control.h"
#include "skinui/sdl/sdl_backend.h"
#include "skinui/test_driver.h"

namespace hall {
namespace {

using skinui::TestDriver;
using testing::Screenshot;

bool Greenish(uint32_t argb) {
  const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  return g > r + 40 && g > b + 40;
}

TEST(SignupDialogWindow, PrizesAreDrawnAndTheSeatsBarIsFilledToTheShareTaken) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  static skinui::SdlBackend* backend = new skinui::SdlBackend;  // SDL stays up for the process
  ASSERT_TRUE(backend->ok()) << backend->error();
  skinui::SetBackend(backend);
  skinui::CPaintManagerUI::SetResourcePath(HALL_PROGRAM_FOLDER);

  testing::SignupCatalogue catalogue;
  catalogue.SetPlans({testing::Plan(7, "周末欢乐赛 · 六人桌", 1, 6, 502, 41)});
  catalogue.SetStartPoint(7, 6, 2);
  testing::RecordingHallGate gate;
  gate.SetCatalogue(catalogue.list());
  gate.SetMatchDetail(7, testing::Detail(7, 41,
                                         {{1, 1, "奖金1000元 + 冠军奖杯"},
                                          {2, 2, "奖金500元"},
                                          {3, 3, "奖金200元"},
                                          {4, 10, "参赛纪念品一份"},
                                          {11, 20, "积分50"},
                                          {21, 50, "积分20"}}));
  MyMatch my_match;
  SignupEnvironment env;
  env.gate = &gate;
  env.my_match = &my_match;

  const std::string png = ::testing::TempDir() + "hall_signup_dialog.png";
  RECT bar{}, rank{}, award{}, name{};
  TestDriver::AnswerNextModal([&](skinui::WindowImplBase& dialog) {
    ASSERT_TRUE(TestDriver::SaveScreenshot(dialog, png));
    bar = TestDriver::Find(dialog, "MatchStartProgress")->GetPos();
    rank = TestDriver::Find(dialog, "Alexa3")->GetPos();
    award = TestDriver::Find(dialog, "Prize0")->GetPos();
    name = TestDriver::Find(dialog, "MatchName")->GetPos();
    TestDriver d;
    d.Click(dialog, "cancel");
  });
  ShowSignupDialog(env, 7);
  skinui::SetBackend(nullptr);
  std::printf("screenshot: %s\n", png.c_str());

  Screenshot shot(png);
  ASSERT_TRUE(shot.ok());
  EXPECT_GT(shot.InkIn(name), 300);
  EXPECT_GT(shot.InkIn(rank), 60);
  EXPECT_GT(shot.InkIn(award), 150);
  // 2 of 6 seats: green up to a third of the bar, none past the half.
  const int mid_y = (bar.top + bar.bottom) / 2 + 4;  // below the centred text
  const int width = bar.right - bar.left;
  EXPECT_TRUE(Greenish(shot.At(bar.left + width / 6, mid_y)));
  EXPECT_FALSE(Greenish(shot.At(bar.left + width * 2 / 3, mid_y)));
  EXPECT_FALSE(Greenish(shot.At(bar.left + width * 9 / 10, mid_y)));
}

}  // namespace
}  // namespace hall
