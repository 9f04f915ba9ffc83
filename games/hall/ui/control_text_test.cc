#include "games/hall/ui/control_text.h"

#include <gtest/gtest.h>

#include "games/hall/text/code_page.h"
#include "skinui/label.h"
#include "skinui/ui_log.h"

namespace hall {
namespace {

TEST(HallControlText, SetsUtf8TextsCutsLongOnesAndSkipsMissingControls) {
  skinui::CLabelUI label;
  SetControlTextUtf8(&label, "登录失败：密码错误");
  EXPECT_EQ(label.GetText(), "登录失败：密码错误");
  SetControlTextUtf8(&label, nullptr);
  EXPECT_EQ(label.GetText(), "");
  std::string long_text;
  for (int i = 0; i < 1100; ++i)
    long_text += "汉";
  SetControlTextUtf8(&label, long_text.c_str());
  EXPECT_EQ(label.GetText().size(), 1023u * 3);  // 1023 whole characters
  std::vector<std::string> logged;
  skinui::SetUiLogSink([&](const std::string& l) { logged.push_back(l); });
  SetControlTextUtf8(nullptr, "昵称");
  skinui::SetUiLogSink(nullptr);
  EXPECT_EQ(logged.size(), 1u);
}

// The controls hold UTF-8 under any code page; only the hall's ANSI texts are converted, on their
// way in and out.
TEST(HallControlText, TheAnsiCodePageIsConvertedOnlyForAnsiTexts) {
  ASSERT_TRUE(SetAnsiCodePage(kGbkCodePage));
  skinui::CLabelUI label;
  SetControlTextUtf8(&label, "登录失败");
  EXPECT_EQ(label.GetText(), "登录失败");
  SetControlTextAnsi(&label, "\xB6\xB7\xB5\xD8\xD6\xF7.exe");  // 斗地主.exe in GBK
  EXPECT_EQ(label.GetText(), "斗地主.exe");
  EXPECT_EQ(WindowTextOfAnsi("\xC3\xDC\xC2\xEB"), "密码");
  struct Case {
    const char* shown;
    const char* ansi;
  } cases[] = {
      {"player01", "player01"},
      {"密码12", "\xC3\xDC\xC2\xEB" "12"},
      {"a😀b", "a?b"},  // GBK has no emoji: its stand-in
      {"", ""},
  };
  for (const Case& c : cases) {
    label.SetText(c.shown);
    EXPECT_EQ(ControlTextAnsi(&label), c.ansi) << c.shown;
    EXPECT_EQ(ControlTextUtf8(&label), c.shown) << "as held";
  }
  EXPECT_EQ(ControlTextAnsi(nullptr), "");
  EXPECT_EQ(ControlTextUtf8(nullptr), "");
  ASSERT_TRUE(SetAnsiCodePage(""));
}

}  // namespace
}  // namespace hall
