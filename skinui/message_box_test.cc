// The library's own message box: answered through its buttons or a script, drawn with its icon
// and button faces (compiled into the library), showing its texts exactly as given, and owned by
// the window it was asked for, which gets the keyboard back when it closes.
#include "skinui/message_box.h"

#include <gtest/gtest.h>

#include <string>

#include "skinui/control.h"
#include "skinui/headless_backend.h"
#include "skinui/message_box_art.h"
#include "skinui/message_queue.h"
#include "skinui/test_driver.h"
#include "skinui/test_window.h"

namespace skinui {
namespace {

TEST(SkinuiMessageBox, ScriptedProviderRecordsAndAnswers) {
  ScriptedMessageBoxes script;
  SetMessageBoxProvider(&script);
  script.AnswerNext(IDYES);
  EXPECT_EQ(MessageBox(nullptr, "是否跳过更新?", "信息", MB_YESNO | MB_ICONQUESTION), IDYES);
  EXPECT_EQ(MessageBox(nullptr, "again", "信息", MB_YESNO), IDNO);  // script used up
  EXPECT_EQ(MessageBox(nullptr, "note", "c", MB_ICONWARNING), IDOK);
  ASSERT_EQ(script.shown().size(), 3u);
  EXPECT_EQ(script.shown()[0].caption, "信息");
  EXPECT_EQ(script.shown()[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  SetMessageBoxProvider(nullptr);
}

TEST(SkinuiMessageBox, DefaultBoxIsASkinWindowAnsweredThroughItsButtons) {
  TestDriver::AnswerNextModal([](WindowImplBase& box) {
    TestDriver d;
    EXPECT_EQ(TestDriver::Find(box, "mb_text")->GetText(), "a <b> & \"c\"");
    d.Click(box, "mb_no");
  });
  EXPECT_EQ(MessageBox(nullptr, "a <b> & \"c\"", "问题", MB_YESNO), IDNO);
  TestDriver::AnswerNextModal([](WindowImplBase& box) {
    PostMessage(box.GetHWND(), WM_SYSCOMMAND, SC_CLOSE, 0);  // the window manager's close
  });
  EXPECT_EQ(MessageBox(nullptr, "x", "y", MB_YESNO), IDNO);
  TestDriver::AnswerNextModal([](WindowImplBase& box) {
    TestDriver d;
    d.Click(box, "mb_ok");
  });
  EXPECT_EQ(MessageBox(nullptr, "x", "y", MB_OK | MB_ICONERROR), IDOK);
}

// Image operations of the box's last paint that cover exactly `rect`.
int ImagesAt(WindowImplBase& box, const RECT& rect) {
  int n = 0;
  for (const DrawOp& op : HeadlessWindowOf(box.GetHWND())->ops()) {
    if (op.kind == DrawOp::kImage && op.rect == rect)
      ++n;
  }
  return n;
}

TEST(SkinuiMessageBox, EachKindShowsItsIconPictureBesideTheTextAndButtonFaces) {
  struct Case {
    UINT type;
    const char* icon;  // skin name, empty for none
    const char* buttons[2];
  };
  const Case cases[] = {
      {MB_ICONINFORMATION, kMessageBoxInformationImage, {"mb_ok", nullptr}},
      {MB_ICONWARNING, kMessageBoxWarningImage, {"mb_ok", nullptr}},
      {MB_ICONERROR, kMessageBoxErrorImage, {"mb_ok", nullptr}},
      {MB_YESNO | MB_ICONQUESTION, kMessageBoxQuestionImage, {"mb_yes", "mb_no"}},
      {MB_OK, "", {"mb_ok", nullptr}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    TestDriver::AnswerNextModal([&](WindowImplBase& box) {
      CControlUI* icon = TestDriver::Find(box, "mb_icon");
      CControlUI* text = TestDriver::Find(box, "mb_text");
      ASSERT_NE(text, nullptr);
      if (c.icon[0] == '\0') {
        EXPECT_EQ(icon, nullptr);
      } else {
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->GetBkImage(), c.icon);
        const RECT r = icon->GetPos();
        EXPECT_EQ(r.right - r.left, kMessageBoxIconSide);
        EXPECT_EQ(r.bottom - r.top, kMessageBoxIconSide);
        EXPECT_LE(r.right, text->GetPos().left);
        // Drawn: the picture decoded from the bytes compiled into the library.
        EXPECT_EQ(ImagesAt(box, r), 1);
      }
      // No letter stands in for an icon any more.
      for (const DrawOp& op : HeadlessWindowOf(box.GetHWND())->ops())
        EXPECT_TRUE(op.kind != DrawOp::kText || op.text.size() > 1) << op.text;
      for (const char* name : c.buttons) {
        if (name == nullptr)
          continue;
        CControlUI* button = TestDriver::Find(box, name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(ImagesAt(box, button->GetPos()), 1) << name;
      }
      PostMessage(box.GetHWND(), WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    MessageBox(nullptr, "注册完成", "注册完成", c.type);
  }
}

TEST(SkinuiMessageBox, TextAndCaptionAreShownExactlyAsGiven) {
  // Every character XML gives a meaning, and a numeric reference that must stay as typed.
  const std::string text = "a<b> & \"c\" 'd' &#65; &amp;";
  const std::string caption = "<提示> & &#x4E2D;";
  TestDriver::AnswerNextModal([&](WindowImplBase& box) {
    EXPECT_EQ(TestDriver::Find(box, "mb_text")->GetText(), text);
    EXPECT_EQ(TestDriver::Find(box, "mb_caption")->GetText(), caption);
    TestDriver d;
    d.Click(box, "mb_ok");
  });
  EXPECT_EQ(MessageBox(nullptr, text, caption, MB_ICONWARNING), IDOK);
  const std::string skin = MessageBoxSkin(text, caption, MB_OK);
  EXPECT_NE(skin.find("a&lt;b&gt; &amp; &quot;c&quot; &apos;d&apos; &amp;#65; &amp;amp;"),
            std::string::npos);
}

// A register dialog's "注册完成": the box is owned by the dialog, takes the keyboard (Enter
// answers it), and gives it back to the dialog's focused edit when it closes.
TEST(SkinuiMessageBox, TheBoxIsOwnedByItsWindowAndGivesItTheKeyboardBack) {
  TestDriver d;
  SkinTestWindow dialog(
      "<Window size=\"300,100\"><VerticalLayout><Edit name=\"edit\"/></VerticalLayout></Window>");
  ASSERT_NE(dialog.Create(nullptr, "dialog", 0, 0), nullptr);
  dialog.ShowWindow();
  ASSERT_TRUE(d.Click(dialog, "edit"));
  HWND box_owner = nullptr;
  bool box_had_keyboard = false;
  TestDriver::AnswerNextModal([&](WindowImplBase& box) {
    box_owner = HeadlessWindowOf(box.GetHWND())->owner();
    box_had_keyboard = CurrentBackend().GetFocusWindow() == box.GetHWND();
    d.PressKey(box, VK_RETURN);
  });
  EXPECT_EQ(MessageBox(dialog.GetHWND(), "注册完成", "注册完成", MB_ICONINFORMATION), IDOK);
  EXPECT_EQ(box_owner, dialog.GetHWND());
  EXPECT_TRUE(box_had_keyboard);
  EXPECT_EQ(CurrentBackend().GetFocusWindow(), dialog.GetHWND());
  ASSERT_TRUE(d.TypeAtFocus("abc123"));
  EXPECT_EQ(TestDriver::Find(dialog, "edit")->GetText(), "abc123");
}

}  // namespace
}  // namespace skinui
