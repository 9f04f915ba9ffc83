/*
 * Drives skin windows built from small XML layouts and checks how their controls react.
 * Notifications pass through a window's message map, through OnNotify handlers on the control, and
 * through the window's own click handling. Option groups, buttons, edits, lists, drop lists and
 * progress bars are covered. Removing a control, or running a modal child, must leave the window's
 * focus, hot and lookup state consistent. Each test opens its own window and feeds input through
 * the driver's Click, Type and PressKey helpers, or through PostMessage followed by RunUntilIdle
 * so the queued messages are handled before the checks. The checks read the window's clicks list
 * and its log, whose entries take the form "type:name".
 */
#include <gtest/gtest.h>

#include "skinui/button.h"
#include "skinui/edit.h"
#include "skinui/label.h"
#include "skinui/list.h"
#include "skinui/message_queue.h"
#include "skinui/test_driver.h"
#include "skinui/test_window.h"

namespace skinui {
namespace {

using Log = std::vector<std::string>;

// A window with a message map: each entry routes a notification type, optionally limited to one
// sender name, to a member handler. Each handler appends to mapped, so a test can see which
// entries fired and in what order.
class MappedWindow : public SkinTestWindow {
 public:
  using SkinTestWindow::SkinTestWindow;
  const NotifyMapEntry* GetMessageMap() const override {
    // The array is static so the pointer returned from GetMessageMap stays valid after the call
    // returns.
    static const NotifyMapEntry map[] = {
        {"click", "mapped", NotifyFn(&MappedWindow::OnMapped)},
        {"selectchanged", "", NotifyFn(&MappedWindow::OnAnySelect)},
        {"windowinit", nullptr, NotifyFn(&MappedWindow::OnInit)},
        {nullptr, nullptr, nullptr},
    };
    return map;
  }
  void OnMapped(TNotifyUI& m) { mapped.push_back("mapped:" + m.pSender->GetName()); }
  void OnAnySelect(TNotifyUI& m) { mapped.push_back("select:" + m.pSender->GetName()); }
  void OnInit(TNotifyUI&) { mapped.push_back("init"); }
  Log mapped;
};

constexpr char kButtons[] =
    "<VerticalLayout>"
    "<Button name=\"mapped\" height=\"30\"/><Button name=\"plain\" height=\"30\"/>"
    "<Option name=\"o1\" group=\"g\" height=\"30\"/><Option name=\"o2\" group=\"g\" height=\"30\"/>"
    "<Option name=\"lone\" height=\"30\"/>"
    "</VerticalLayout>";

TEST(SkinuiNotify, MapEntriesTakeTheirNotificationsAndOtherClicksReachOnClick) {
  MappedWindow w(kButtons);
  w.Open();
  TestDriver d;
  // Idling lets the first layout happen, which is when the map's windowinit entry is expected to
  // fire.
  d.RunUntilIdle();
  EXPECT_EQ(w.mapped, Log{"init"});  // windowinit once, at the first layout
  // The "mapped" click is taken by its map entry and never reaches OnClick. "plain" has no entry,
  // so it shows up only in clicks.
  ASSERT_TRUE(d.Click(w, "mapped"));
  ASSERT_TRUE(d.Click(w, "plain"));
  EXPECT_EQ(w.mapped, (Log{"init", "mapped:mapped"}));
  EXPECT_EQ(w.clicks, Log{"plain"});
  ASSERT_TRUE(d.Click(w, "o2"));
  EXPECT_EQ(w.mapped.back(), "select:o2");
  // An option click is also a click (the map has no entry for it).
  EXPECT_EQ(w.clicks.back(), "o2");
  // A further idle pass must not deliver windowinit a second time.
  d.RunUntilIdle();
  EXPECT_EQ(std::count(w.mapped.begin(), w.mapped.end(), "init"), 1);
}

// Two handlers are attached to the button's OnNotify. The first always returns true, and the
// second returns !take. Both are expected to run in the order they were added, before the window
// sees the click. A false return keeps the notification from the window's OnClick.
TEST(SkinuiNotify, ControlHandlersRunFirstInOrderAndCanTakeTheNotification) {
  SkinTestWindow w(kButtons);
  w.Open();
  TestDriver d;
  Log order;
  CControlUI* b = w.GetPaintManager().FindControl("plain");
  b->OnNotify += MakeDelegate(std::function<bool(void*)>([&](void* p) {
    order.push_back("first:" + static_cast<TNotifyUI*>(p)->sType);
    return true;
  }));
  bool take = false;
  b->OnNotify += MakeDelegate(std::function<bool(void*)>([&](void*) {
    order.push_back("second");
    return !take;
  }));
  ASSERT_TRUE(d.Click(w, "plain"));
  EXPECT_EQ(order, (Log{"first:click", "second"}));
  EXPECT_EQ(w.clicks, Log{"plain"});
  // With take set, the second handler returns false, so clicks keeps only its single earlier
  // entry.
  take = true;
  ASSERT_TRUE(d.Click(w, "plain"));
  EXPECT_EQ(w.clicks, Log{"plain"});  // taken by the control's handler
}

// Counts its calls, so the test can tell how many delegates are still attached to the source.
struct Target {
  int hits = 0;
  bool OnHit(void*) {
    ++hits;
    return true;
  }
};

TEST(SkinuiNotify, MemberDelegatesCanBeRemoved) {
  CEventSource source;
  Target t;
  source += MakeDelegate(&t, &Target::OnHit);
  source += MakeDelegate(&t, &Target::OnHit);
  source(nullptr);
  EXPECT_EQ(t.hits, 2);
  // The same member delegate was added twice. Removing one equal delegate leaves one attached, so
  // the next call raises hits from 2 to 3, not to 4.
  source -= MakeDelegate(&t, &Target::OnHit);
  source(nullptr);
  EXPECT_EQ(t.hits, 3);
}

TEST(SkinuiControls, OptionGroupsExcludeEachOtherAndLoneOptionsToggle) {
  SkinTestWindow w(kButtons);
  w.Open();
  TestDriver d;
  auto* o1 = static_cast<COptionUI*>(TestDriver::Find(w, "o1"));
  auto* o2 = static_cast<COptionUI*>(TestDriver::Find(w, "o2"));
  auto* lone = static_cast<COptionUI*>(TestDriver::Find(w, "lone"));
  d.Click(w, "o1");
  EXPECT_TRUE(o1->IsSelected());
  d.Click(w, "o2");
  EXPECT_FALSE(o1->IsSelected());
  EXPECT_TRUE(o2->IsSelected());
  d.Click(w, "o2");  // clicking the selected one of a group keeps it
  EXPECT_TRUE(o2->IsSelected());
  // A lone option toggles, so two clicks leave it unselected.
  d.Click(w, "lone");
  d.Click(w, "lone");
  EXPECT_FALSE(lone->IsSelected());
  // One selectchanged per change of the group's choice, from the option chosen.
  const Log want{"selectchanged:o1", "selectchanged:o2"};
  Log got;
  // Only entries starting "selectchanged:o" are kept, which excludes the lone option's entries.
  // The second click on o2 changes nothing and must add no entry.
  for (const auto& e : w.log) {
    if (e.rfind("selectchanged:o", 0) == 0)
      got.push_back(e);
  }
  EXPECT_EQ(got, want);
}

TEST(SkinuiControls, ButtonIsHotUnderTheMouseAndAClickNeedsPressAndReleaseOnIt) {
  SkinTestWindow w(kButtons);
  w.Open();
  TestDriver d;
  d.RunUntilIdle();
  auto* b = static_cast<CButtonUI*>(TestDriver::Find(w, "plain"));
  const RECT r = b->GetPos();
  // Both points sit at x 10. One is 5 pixels below the button's top, inside it; the other is 5
  // pixels below its bottom, outside it. MAKELPARAM packs x into the low word and y into the high
  // word.
  const LPARAM on = MAKELPARAM(10, static_cast<WORD>(r.top + 5));
  const LPARAM off = MAKELPARAM(10, static_cast<WORD>(r.bottom + 5));
  PostMessage(w.GetHWND(), WM_MOUSEMOVE, 0, on);
  d.RunUntilIdle();
  EXPECT_TRUE(b->GetButtonState() & UISTATE_HOT);
  PostMessage(w.GetHWND(), WM_LBUTTONDOWN, 0, on);
  d.RunUntilIdle();
  EXPECT_TRUE(b->GetButtonState() & UISTATE_PUSHED);
  // The mouse leaves before the release, which must clear the hot state, and the release then
  // lands outside the button.
  PostMessage(w.GetHWND(), WM_MOUSEMOVE, 0, off);
  PostMessage(w.GetHWND(), WM_LBUTTONUP, 0, off);
  d.RunUntilIdle();
  EXPECT_FALSE(b->GetButtonState() & UISTATE_HOT);
  EXPECT_TRUE(w.clicks.empty());  // released elsewhere: no click
  b->SetEnabled(false);
  // The check fails only if the driver's click succeeds and a click is also recorded on the
  // disabled button.
  EXPECT_FALSE(d.Click(w, "plain") && !w.clicks.empty());
}

TEST(SkinuiControls, EditTakesTypingWithItsLimitsAndPasswordEditDrawsStars) {
  SkinTestWindow w(
      "<VerticalLayout><Edit name=\"e\" height=\"30\" maxchar=\"5\"/>"
      "<Edit name=\"p\" height=\"30\" password=\"true\"/>"
      "<RichEdit name=\"info\" readonly=\"true\" height=\"60\" text=\"hall\"/></VerticalLayout>");
  w.Open();
  TestDriver d;
  // maxchar 5 counts characters, so of "ab中文xyz" the edit keeps a, b, the two CJK characters and
  // x.
  ASSERT_TRUE(d.Type(w, "e", "ab中文xyz"));
  CControlUI* e = TestDriver::Find(w, "e");
  EXPECT_EQ(e->GetText(), "ab中文x");  // five characters, not five bytes
  EXPECT_TRUE(e->IsFocused());
  // Two backspaces remove x and then the last CJK character, leaving "ab中".
  d.PressKey(w, VK_BACK);
  d.PressKey(w, VK_BACK);
  EXPECT_EQ(e->GetText(), "ab中");
  // Typing into p moves the focus away from e.
  ASSERT_TRUE(d.Type(w, "p", "密码12"));
  EXPECT_FALSE(e->IsFocused());
  EXPECT_EQ(TestDriver::Find(w, "p")->GetText(), "密码12");
  // The read-only rich edit keeps its "hall" text, whatever is typed into it.
  ASSERT_TRUE(d.Type(w, "info", "typed"));
  EXPECT_EQ(TestDriver::Find(w, "info")->GetText(), "hall");
  // Paint records draw operations on the headless native window. The expected text operations are
  // the edit's text, four stars for the password's four characters, and the rich edit's text.
  w.GetPaintManager().Paint();
  auto* native = HeadlessWindowOf(w.GetHWND());
  ASSERT_NE(native, nullptr);
  Log texts;
  for (const DrawOp& op : native->ops()) {
    if (op.kind == DrawOp::kText)
      texts.push_back(op.text);
  }
  EXPECT_EQ(texts, (Log{"ab中", "****", "hall"}));
}

TEST(SkinuiControls, ListRowsSelectOnPressAndReportClicksToTheListToo) {
  SkinTestWindow w("<VerticalLayout><List name=\"plan_list\"/></VerticalLayout>");
  w.Open();
  auto* list = static_cast<CListUI*>(TestDriver::Find(w, "plan_list"));
  for (int i = 0; i < 3; ++i) {
    auto* row = new CListContainerElementUI;
    row->SetFixedHeight(30);
    row->SetName(("row" + std::to_string(i)).c_str());
    auto* label = new CLabelUI;
    label->SetText("label");
    row->Add(label);
    list->Add(row);
  }
  Log seen_by_list;
  list->OnNotify += MakeDelegate(std::function<bool(void*)>([&](void* p) {
    auto* m = static_cast<TNotifyUI*>(p);
    seen_by_list.push_back(m->sType + ":" + m->pSender->GetName());
    return true;
  }));
  TestDriver d;
  ASSERT_TRUE(d.Click(w, "row1"));  // lands on the label inside the row
  EXPECT_EQ(list->GetCurSel(), 1);
  // The list's own handler sees itemselect sent by the list, then itemclick sent by the row. The
  // window's log also ends with that itemclick.
  EXPECT_EQ(seen_by_list, (Log{"itemselect:plan_list", "itemclick:row1"}));
  EXPECT_EQ(w.log.back(), "itemclick:row1");
  // Removing a row before the selection keeps the same row selected.
  list->RemoveAt(0);
  EXPECT_EQ(list->GetCurSel(), 0);
  EXPECT_EQ(list->GetItemAt(0)->GetName(), "row1");
  // Removing the selected row itself leaves no selection, which reads as -1.
  list->RemoveAt(0);
  EXPECT_EQ(list->GetCurSel(), -1);
}

TEST(SkinuiControls, DropListOpensShowsItsRowsAndSelectsOne) {
  SkinTestWindow w(
      "<VerticalLayout><Combo name=\"Account\" height=\"30\"/><Control/>"
      "<Button name=\"below\" height=\"30\"/></VerticalLayout>");
  w.Open(300, 300);
  auto* combo = static_cast<CComboUI*>(TestDriver::Find(w, "Account"));
  for (const char* name : {"alice01", "bob0002"}) {
    auto* row = new CListContainerElementUI;
    row->SetFixedHeight(30);
    row->SetText(name);
    row->SetName(name);
    combo->Add(row);
  }
  TestDriver d;
  // Clicking the combo opens its drop list. Clicking a row in it closes the list, selects index 1
  // and copies that row's text into the combo.
  ASSERT_TRUE(d.Click(w, "Account"));
  ASSERT_TRUE(combo->IsDropped());
  ASSERT_TRUE(d.Click(w, "bob0002"));
  EXPECT_FALSE(combo->IsDropped());
  EXPECT_EQ(combo->GetCurSel(), 1);
  EXPECT_EQ(combo->GetText(), "bob0002");
  EXPECT_NE(std::find(w.log.begin(), w.log.end(), "itemselect:Account"), w.log.end());
  // A click outside an open drop list closes it and still reaches what was clicked.
  d.Click(w, "Account");
  ASSERT_TRUE(combo->IsDropped());
  d.Click(w, "below");
  EXPECT_FALSE(combo->IsDropped());
  // Clicks on the combo never reach OnClick, so only "below" is recorded.
  EXPECT_EQ(w.clicks, Log{"below"});
}

TEST(SkinuiControls, ProgressKeepsItsValueInRangeAndFillsInProportion) {
  CProgressUI p;
  p.SetPos(RECT{0, 0, 200, 10});
  p.SetMaxValue(8);
  p.SetValue(2);
  // A value of 2 out of a maximum of 8, on a bar 200 pixels wide, fills 2 * 200 / 8 = 50 pixels.
  EXPECT_EQ(p.GetFillRect().right, 50);
  // 20 is above the maximum, so the value is held at 8.
  p.SetValue(20);
  EXPECT_EQ(p.GetValue(), 8);
  p.SetMaxValue(0);  // empty range: nothing filled, no division by zero
  EXPECT_EQ(p.GetFillRect().right, 0);
}

TEST(SkinuiControls, RemovingTheFocusedOrHotControlLeavesNoDanglingPointer) {
  SkinTestWindow w(
      "<VerticalLayout name=\"root\"><Edit name=\"e\" height=\"30\"/></VerticalLayout>");
  w.Open();
  TestDriver d;
  ASSERT_TRUE(d.Type(w, "e", "x"));
  auto* root = static_cast<CContainerUI*>(TestDriver::Find(w, "root"));
  // Removing the focused edit must clear the manager's focus and hot pointers and its name entry.
  // The char and mouse move posted afterwards then reach no removed control.
  root->RemoveAt(0);
  EXPECT_EQ(w.GetPaintManager().GetFocus(), nullptr);
  EXPECT_EQ(w.GetPaintManager().GetHot(), nullptr);
  EXPECT_EQ(TestDriver::Find(w, "e"), nullptr);
  PostMessage(w.GetHWND(), WM_CHAR, 'y', 0);  // ASan would catch a stale focus
  PostMessage(w.GetHWND(), WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
  d.RunUntilIdle();
}

TEST(SkinuiControls, AWindowUnderAModalChildTakesNoInput) {
  SkinTestWindow owner(kButtons);
  owner.Open();
  TestDriver d;
  // This callback runs while the dialog's modal loop is active. A click on the owner must not
  // register then, and Close(5) ends the loop so that ShowModal returns 5.
  TestDriver::AnswerNextModal([&](WindowImplBase& dialog) {
    d.Click(owner, "plain");  // the owner is disabled while the dialog runs
    dialog.Close(5);
  });
  SkinTestWindow dialog("<VerticalLayout/>");
  dialog.Create(owner.GetHWND(), "dialog", 0, 0, 0, 0, 100, 100);
  EXPECT_EQ(dialog.ShowModal(), 5u);
  EXPECT_TRUE(owner.clicks.empty());
  // Once the modal loop has ended, the owner takes clicks again.
  d.Click(owner, "plain");
  EXPECT_EQ(owner.clicks, Log{"plain"});
}

}  // namespace
}  // namespace skinui

namespace skinui {
namespace {

TEST(SkinuiNotify, ASenderDestroyedByItsOwnHandlerIsNotHandedOn) {
  // A sign-up button's handler runs a dialog during which the list is rebuilt: the button is gone
  // when the handler returns.
  SkinTestWindow w("<VerticalLayout><List name=\"hot\"/></VerticalLayout>");
  w.Open();
  auto* list = static_cast<CListUI*>(TestDriver::Find(w, "hot"));
  auto* row = new CListContainerElementUI;
  row->SetFixedHeight(30);
  auto* join = new CButtonUI;
  join->SetName("button_join");
  row->Add(join);
  list->Add(row);
  // On a click, the handler removes every row, which destroys join, the sender, while its own
  // notification is still being dispatched.
  join->OnNotify += MakeDelegate(std::function<bool(void*)>([&](void* p) {
    if (static_cast<TNotifyUI*>(p)->sType == kNotifyClick)
      list->RemoveAll();
    return true;
  }));
  TestDriver d;
  ASSERT_TRUE(d.Click(w, "button_join"));
  EXPECT_EQ(list->GetCount(), 0);
  EXPECT_TRUE(w.clicks.empty());  // the window never saw the dead sender
  EXPECT_EQ(std::count(w.log.begin(), w.log.end(), "click:button_join"), 0);
}

TEST(SkinuiControls, FindControlGivesTheFirstOfANameStillInTheWindow) {
  SkinTestWindow w("<VerticalLayout><List name=\"list\"/></VerticalLayout>");
  w.Open(200, 100);
  CPaintManagerUI& pm = w.GetPaintManager();
  auto* list = static_cast<CListUI*>(pm.FindControl("list"));
  std::vector<CControlUI*> rows;
  for (int i = 0; i < 3; ++i) {
    auto* row = new CListContainerElementUI;
    row->SetName("row");
    list->AddAt(row, 0);  // each above the ones before: the window's order is not the list's
    rows.push_back(row);
  }
  // rows[0] was registered first, so FindControl returns it even though it now sits last in the
  // list.
  EXPECT_EQ(pm.FindControl("row"), rows[0]);
  list->Remove(rows[0]);
  // After rows[0] is removed, the next one registered, rows[1], is found. Renaming it then moves
  // it under "other".
  EXPECT_EQ(pm.FindControl("row"), rows[1]);
  rows[1]->SetName("other");
  EXPECT_EQ(pm.FindControl("row"), rows[2]);
  EXPECT_EQ(pm.FindControl("other"), rows[1]);
  // Taken out and put back: one entry, now after the others.
  list->Remove(rows[2], true);
  EXPECT_EQ(pm.FindControl("row"), nullptr);
  list->Add(rows[2]);
  rows[2]->SetManager(&pm, list);  // attached again to the same window: still one entry
  EXPECT_EQ(pm.FindControl("row"), rows[2]);
  list->Remove(rows[2]);
  EXPECT_EQ(pm.FindControl("row"), nullptr);
  // With every row gone, neither name resolves any more.
  list->Remove(rows[1]);
  EXPECT_EQ(pm.FindControl("other"), nullptr);
}

}  // namespace
}  // namespace skinui
