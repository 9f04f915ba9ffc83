// Owned windows as a person on a desktop expects them: an owned window is made with its owner on
// the native side, and when a modal window ends, its owner is raised and gets the keyboard back,
// so that the next key lands in the owner's focused control without a click.
#include "skinui/window_wnd.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "skinui/control.h"
#include "skinui/headless_backend.h"
#include "skinui/message_queue.h"
#include "skinui/test_driver.h"
#include "skinui/test_window.h"

namespace skinui {
namespace {

constexpr char kEditSkin[] =
    "<Window size=\"300,120\"><VerticalLayout>"
    "<Edit name=\"edit\" height=\"30\"/><Button name=\"ok\" height=\"30\" text=\"OK\"/>"
    "</VerticalLayout></Window>";

HWND FocusWindow() {
  return CurrentBackend().GetFocusWindow();
}

std::string EditText(WindowImplBase& w) {
  CControlUI* edit = TestDriver::Find(w, "edit");
  return edit != nullptr ? std::string(edit->GetText()) : "(no edit)";
}

TEST(OwnedWindowTest, TheNativeWindowKnowsItsOwner) {
  SkinTestWindow owner(kEditSkin);
  ASSERT_NE(owner.Create(nullptr, "owner", 0, 0), nullptr);
  SkinTestWindow owned(kEditSkin);
  ASSERT_NE(owned.Create(owner, "", 0, 0), nullptr);
  SkinTestWindow unowned(kEditSkin);
  ASSERT_NE(unowned.Create(nullptr, "other", 0, 0), nullptr);

  ASSERT_NE(HeadlessWindowOf(owned), nullptr);
  EXPECT_EQ(HeadlessWindowOf(owned)->owner(), owner.GetHWND());
  EXPECT_EQ(HeadlessWindowOf(owner)->owner(), nullptr);
  EXPECT_EQ(HeadlessWindowOf(unowned)->owner(), nullptr);
}

// The hall's register path: a dialog over its owner, a message box over the dialog. Each end of a
// modal loop gives the keyboard back one level down, and typing, aimed at no window, fills the
// edit that had the focus there.
TEST(OwnedWindowTest, EachModalEndGivesTheOwnerTheKeyboardBackForItsFocusedControl) {
  TestDriver d;
  SkinTestWindow owner(kEditSkin);
  ASSERT_NE(owner.Create(nullptr, "owner", 0, 0), nullptr);
  owner.ShowWindow();
  ASSERT_TRUE(d.Click(owner, "edit"));
  ASSERT_EQ(FocusWindow(), owner.GetHWND());

  HWND focus_in_dialog = nullptr, focus_in_box = nullptr, focus_after_box = nullptr;
  bool typed_in_dialog = false;
  TestDriver::AnswerNextModal([&](WindowImplBase& dialog) {
    focus_in_dialog = FocusWindow();
    ASSERT_TRUE(d.Click(dialog, "edit"));
    TestDriver::AnswerNextModal([&](WindowImplBase& box) {
      focus_in_box = FocusWindow();
      box.Close(IDOK);
    });
    SkinTestWindow box(kEditSkin);
    ASSERT_NE(box.Create(dialog.GetHWND(), "", 0, 0), nullptr);
    box.CenterWindow();
    EXPECT_EQ(box.ShowModal(), static_cast<UINT>(IDOK));
    focus_after_box = FocusWindow();
    typed_in_dialog = d.TypeAtFocus("注册");
    dialog.Close(IDOK);
  });
  SkinTestWindow dialog(kEditSkin);
  ASSERT_NE(dialog.Create(owner, "", 0, 0), nullptr);
  dialog.CenterWindow();
  const HWND dialog_hwnd = dialog.GetHWND();
  EXPECT_EQ(dialog.ShowModal(), static_cast<UINT>(IDOK));

  // A shown window takes the keyboard.
  EXPECT_EQ(focus_in_dialog, dialog_hwnd);
  EXPECT_NE(focus_in_box, nullptr);
  EXPECT_NE(focus_in_box, dialog_hwnd);
  // The box's end gave it back to the dialog, whose edit took the text.
  EXPECT_EQ(focus_after_box, dialog_hwnd);
  EXPECT_TRUE(typed_in_dialog);
  EXPECT_EQ(EditText(dialog), "注册");

  // The dialog's end gives it back to the owner, raised, whose edit takes the next text.
  EXPECT_EQ(FocusWindow(), owner.GetHWND());
  EXPECT_EQ(HeadlessWindowOf(owner)->activate_count(), 1);
  EXPECT_GT(HeadlessWindowOf(owner)->raise_count(), 0);
  EXPECT_TRUE(owner.IsWindowEnabled());
  ASSERT_TRUE(d.TypeAtFocus("demo01"));
  EXPECT_EQ(EditText(owner), "demo01");
}

// A modal window whose focus went elsewhere before it ended: the owner takes the keyboard back only
// when it was still in the window or in a window the window owns, never from another window.
TEST(OwnedWindowTest, AModalEndTakesTheKeyboardOnlyFromItselfAndWhatItOwns) {
  struct Case {
    const char* name;
    bool other_owned_by_dialog;  // the window shown while the dialog runs
    bool owner_gets_it;
  };
  const Case cases[] = {
      {"another program's window has the keyboard", false, false},
      {"a window the dialog owns has the keyboard", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestDriver d;
    SkinTestWindow owner(kEditSkin);
    ASSERT_NE(owner.Create(nullptr, "owner", 0, 0), nullptr);
    owner.ShowWindow();
    ASSERT_TRUE(d.Click(owner, "edit"));
    SkinTestWindow other(kEditSkin);
    TestDriver::AnswerNextModal([&](WindowImplBase& dialog) {
      ASSERT_NE(other.Create(c.other_owned_by_dialog ? dialog.GetHWND() : nullptr, "", 0, 0),
                nullptr);
      other.ShowWindow();
      ASSERT_TRUE(d.Click(other, "edit"));
      ASSERT_EQ(FocusWindow(), other.GetHWND());
      dialog.Close(IDOK);
    });
    SkinTestWindow dialog(kEditSkin);
    ASSERT_NE(dialog.Create(owner, "", 0, 0), nullptr);
    dialog.ShowModal();

    if (c.owner_gets_it) {
      EXPECT_EQ(FocusWindow(), owner.GetHWND());
      EXPECT_EQ(HeadlessWindowOf(owner)->activate_count(), 1);
      EXPECT_FALSE(IsWindow(other.GetHWND()));  // destroyed with the dialog that owned it
    } else {
      EXPECT_EQ(FocusWindow(), other.GetHWND());
      EXPECT_EQ(HeadlessWindowOf(owner)->activate_count(), 0);
      ASSERT_TRUE(d.TypeAtFocus("x"));
      EXPECT_EQ(EditText(other), "x");
      EXPECT_EQ(EditText(owner), "");
    }
    other.DestroyWindow();
  }
}

}  // namespace
}  // namespace skinui
