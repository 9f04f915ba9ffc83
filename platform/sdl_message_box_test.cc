#include "platform/sdl_message_box.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace platform {
namespace {

TEST(DisplayVideoDriversTest, OnlyTheWindowSystemsTheEnvironmentNames) {
  struct Case {
    const char* display;
    const char* wayland;
    const char* drivers;
  };
  const Case cases[] = {
      {nullptr, nullptr, ""},
      {"", "", ""},
      {":0", nullptr, "x11"},
      {":0", "", "x11"},
      {nullptr, "wayland-0", "wayland"},
      {"", "wayland-0", "wayland"},
      {":1", "wayland-0", "x11,wayland"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.display ? c.display : "(unset)") + " / " +
                 (c.wayland ? c.wayland : "(unset)"));
    EXPECT_EQ(DisplayVideoDrivers(c.display, c.wayland), c.drivers);
  }
}

// No display reachable from this process, whatever the run's own environment names.
class SdlMessageBoxesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("DISPLAY");
    auto scripted = std::make_unique<ScriptedMessageBoxes>();
    fallback_ = scripted.get();
    scripted_ = std::move(scripted);
  }

  // A display number no X server holds.
  static std::string UnusedDisplay() {
    for (int n = 9400; n < 9500; ++n) {
      const std::string number = std::to_string(n);
      if (access(("/tmp/.X" + number + "-lock").c_str(), F_OK) != 0 &&
          access(("/tmp/.X11-unix/X" + number).c_str(), F_OK) != 0)
        return ":" + number;
    }
    return ":9499";
  }

  void ExpectBothBoxesFellBack() {
    auto shown = fallback_->shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].caption, "更新");
    EXPECT_EQ(shown[0].text, "参数无效");
    EXPECT_FALSE(shown[0].question);
    EXPECT_EQ(shown[1].text, "无法删除文件 /a/b, 错误代码=1\n\n 是否忽略?");
    EXPECT_TRUE(shown[1].question);
  }

  std::unique_ptr<MessageBoxes> scripted_;
  ScriptedMessageBoxes* fallback_ = nullptr;
};

TEST_F(SdlMessageBoxesTest, DisplayThatDoesNotAnswerLeavesEveryBoxToTheFallback) {
  setenv("DISPLAY", UnusedDisplay().c_str(), 1);
  fallback_->AnswerNext(true);
  SdlMessageBoxes boxes("x11", std::move(scripted_));

  boxes.ShowError("更新", "参数无效");
  // The fallback's answer is the answer.
  EXPECT_TRUE(boxes.AskYesNo("更新", "无法删除文件 /a/b, 错误代码=1\n\n 是否忽略?"));

  ExpectBothBoxesFellBack();
  unsetenv("DISPLAY");
}

TEST_F(SdlMessageBoxesTest, BoxWhoseFontCannotBeOpenedGoesToTheFallback) {
  // SDL's video comes up on its dummy driver, which could hold the box's window, but the box's
  // font is not there: each box fails on its own, before any window is made.
  fallback_->AnswerNext(false);
  SdlMessageBoxes boxes("dummy", std::move(scripted_), "/nonexistent/font.ttc");

  boxes.ShowError("更新", "参数无效");
  EXPECT_FALSE(boxes.AskYesNo("更新", "无法删除文件 /a/b, 错误代码=1\n\n 是否忽略?"));

  ExpectBothBoxesFellBack();
}

TEST_F(SdlMessageBoxesTest, DesktopFormIsTheConsoleUnlessADisplayIsNamed) {
  // An empty value names nothing: a caller clears a display that way.
  std::unique_ptr<MessageBoxes> boxes = MakeDesktopMessageBoxes();
  EXPECT_NE(dynamic_cast<ConsoleMessageBoxes*>(boxes.get()), nullptr);
  setenv("DISPLAY", "", 1);
  setenv("WAYLAND_DISPLAY", "", 1);
  boxes = MakeDesktopMessageBoxes();
  EXPECT_NE(dynamic_cast<ConsoleMessageBoxes*>(boxes.get()), nullptr);
  setenv("DISPLAY", ":0", 1);
  boxes = MakeDesktopMessageBoxes();
  EXPECT_NE(dynamic_cast<SdlMessageBoxes*>(boxes.get()), nullptr);
  unsetenv("DISPLAY");
}

}  // namespace
}  // namespace platform
