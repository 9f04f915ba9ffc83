// A scrolling list as a person uses it, through the real message path: the thumb dragged, the
// track pressed and held (the library clock stepped by hand), the wheel, the navigation keys with
// the keys in the list or the pointer over it, and rows coming and going under the view.
#include "skinui/scroll_bar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "skinui/button.h"
#include "skinui/label.h"
#include "skinui/list.h"
#include "skinui/message_queue.h"
#include "skinui/test_driver.h"
#include "skinui/test_window.h"

namespace skinui {
namespace {

constexpr int kRow = 30;
constexpr int kRows = 100;
// The window is 200 x 360: an edit and a button of 30 each above the list, whose view is 300
// high from y 60: 3000 of rows in 300, the thumb 30 long (300 * 300 / 3000) on a track of 300.
constexpr int kTop = 60;
constexpr int kView = 300;
constexpr int kRange = kRows * kRow - kView;
constexpr int kBarX = 200 - kScrollBarWidth / 2;

LPARAM At(int x, int y) {
  return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
}

class ScrollBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.Create(nullptr, "scroll", 0, 0, 0, 0, 200, kTop + kView);
    window_.ShowWindow();
    list_ = static_cast<CListUI*>(window_.GetPaintManager().FindControl("list"));
    ASSERT_NE(list_, nullptr);
    for (int i = 0; i < kRows; ++i)
      list_->Add(MakeRow(i));
    driver_.RunUntilIdle();
    ASSERT_EQ(list_->GetScrollRange(), kRange);
  }
  void TearDown() override { window_.DestroyWindow(); }

  // A row with a label and a button named after it.
  static CListContainerElementUI* MakeRow(int n) {
    auto* row = new CListContainerElementUI;
    row->SetFixedHeight(kRow);
    row->SetName(("row" + std::to_string(n)).c_str());
    auto* label = new CLabelUI;
    label->SetName(("label" + std::to_string(n)).c_str());
    auto* button = new CButtonUI;
    button->SetName(("button" + std::to_string(n)).c_str());
    button->SetFixedWidth(40);
    row->Add(label);
    row->Add(button);
    return row;
  }

  CScrollBarUI& bar() { return *list_->GetScrollBar(); }
  void Post(UINT message, int x, int y) {
    PostMessage(window_.GetHWND(), message, 0, At(x, y));
    driver_.RunUntilIdle();
  }
  void ScrollTo(int position) {
    list_->SetScrollPos(position);
    driver_.RunUntilIdle();
  }
  // The view's top on the screen: the row at it and how far it is cut off.
  int RowAtTop() {
    CControlUI* c = window_.GetPaintManager().FindControl(POINT{10, kTop});
    while (c != nullptr && c->GetParent() != list_)
      c = c->GetParent();
    return c != nullptr ? list_->GetItemIndex(c) : -1;
  }

  platform::ManualClock clock_;
  TestDriver driver_{&clock_};
  SkinTestWindow window_{
      "<VerticalLayout><Edit name=\"edit\" height=\"30\"/>"
      "<Button name=\"outside\" height=\"30\"/><List name=\"list\"/></VerticalLayout>"};
  CListUI* list_ = nullptr;
};

TEST_F(ScrollBarTest, TheBarStandsBesideTheRowsOnlyWhileTheyDoNotFit) {
  const RECT bar_rect = bar().GetPos();
  EXPECT_EQ(bar_rect, (RECT{200 - kScrollBarWidth, kTop, 200, kTop + kView}));
  EXPECT_EQ(list_->GetItemAt(0)->GetPos().right, 200 - kScrollBarWidth) << "rows beside the bar";
  EXPECT_EQ(window_.GetPaintManager().FindControl(POINT{kBarX, kTop + 100}), &bar());
  // Down to rows that fit, the bar goes and the rows take the whole width.
  while (list_->GetCount() > 5)
    list_->RemoveAt(list_->GetCount() - 1);
  driver_.RunUntilIdle();
  EXPECT_FALSE(list_->IsScrollBarShown());
  EXPECT_EQ(list_->GetItemAt(0)->GetPos().right, 200);
  EXPECT_NE(window_.GetPaintManager().FindControl(POINT{kBarX, kTop + 10}), &bar());
  // With its room kept, the rows that fit stay beside the bar's track, which does nothing.
  list_->SetAttribute("scrollbarroom", "true");
  driver_.RunUntilIdle();
  EXPECT_FALSE(list_->IsScrollBarShown());
  EXPECT_EQ(list_->GetItemAt(0)->GetPos().right, 200 - kScrollBarWidth);
  EXPECT_EQ(bar().GetPos(), bar_rect);
  Post(WM_LBUTTONDOWN, kBarX, kTop + 200);
  Post(WM_LBUTTONUP, kBarX, kTop + 200);
  EXPECT_EQ(list_->GetScrollPos(), 0);
  EXPECT_FALSE(bar().IsDragging());
}

TEST_F(ScrollBarTest, TheDraggedThumbTakesTheViewWithThePointerAndShowsPressed) {
  // Grabbed 10 pixels into the thumb and moved down half the travel: half the range.
  Post(WM_MOUSEMOVE, kBarX, kTop + 10);
  EXPECT_TRUE(bar().IsHot()) << "hot under the pointer";
  Post(WM_LBUTTONDOWN, kBarX, kTop + 10);
  EXPECT_TRUE(bar().IsDragging()) << "pressed while held";
  Post(WM_MOUSEMOVE, kBarX, kTop + 10 + 135);
  EXPECT_EQ(list_->GetScrollPos(), kRange / 2);
  EXPECT_EQ(RowAtTop(), kRange / 2 / kRow);
  // Past the window's bottom: the end, the last row at the view's bottom.
  Post(WM_MOUSEMOVE, kBarX + 50, kTop + kView + 80);
  EXPECT_EQ(list_->GetScrollPos(), kRange);
  EXPECT_EQ(list_->GetItemAt(kRows - 1)->GetPos().bottom, kTop + kView);
  // Back above the top: the first row.
  Post(WM_MOUSEMOVE, kBarX, -40);
  EXPECT_EQ(list_->GetScrollPos(), 0);
  Post(WM_LBUTTONUP, kBarX, -40);
  EXPECT_FALSE(bar().IsDragging());
  EXPECT_EQ(list_->GetCurSel(), -1) << "the bar selects no row";
  Post(WM_MOUSEMOVE, 50, kTop + 100);
  EXPECT_FALSE(bar().IsHot());
  // The driver's drag in steps, as the benchmark makes it: down the whole track.
  driver_.Drag(window_, POINT{kBarX, kTop + 5}, 0, kView, 10);
  EXPECT_EQ(list_->GetScrollPos(), kRange);
}

TEST_F(ScrollBarTest, AHeldTrackPressPagesTowardThePointerUntilTheThumbReachesIt) {
  // Below the thumb (0..30): a page at once.
  Post(WM_LBUTTONDOWN, kBarX, kTop + 250);
  EXPECT_EQ(list_->GetScrollPos(), kView);
  EXPECT_FALSE(bar().IsDragging());
  driver_.Advance(kTrackRepeatDelayMs - 1);
  EXPECT_EQ(list_->GetScrollPos(), kView) << "no repeat before the delay";
  driver_.Advance(1);
  EXPECT_EQ(list_->GetScrollPos(), 2 * kView);
  // Then every kTrackRepeatMs, until the thumb (top = position / 10) covers the pointer at 250.
  for (int i = 0; i < 20; ++i)
    driver_.Advance(kTrackRepeatMs);
  EXPECT_EQ(list_->GetScrollPos(), 8 * kView);
  const ScrollGeometry g = list_->GetScrollGeometry();
  EXPECT_EQ(g.PartAt(list_->GetScrollPos(), 250), ScrollGeometry::Part::kThumb);
  // Moved on down the track while held, the pointer draws the thumb on to the end.
  Post(WM_MOUSEMOVE, kBarX, kTop + 295);
  driver_.Advance(kTrackRepeatMs);
  EXPECT_EQ(list_->GetScrollPos(), kRange);
  Post(WM_LBUTTONUP, kBarX, kTop + 295);
  // Let go, nothing repeats: a press above pages up once.
  Post(WM_LBUTTONDOWN, kBarX, kTop + 10);
  Post(WM_LBUTTONUP, kBarX, kTop + 10);
  driver_.Advance(10 * kTrackRepeatDelayMs);
  EXPECT_EQ(list_->GetScrollPos(), kRange - kView);
}

TEST_F(ScrollBarTest, TheWheelAndTheKeysScrollTheViewTheyAreMeantFor) {
  enum class Focus { kNone, kRowButton, kOutsideButton, kEdit };
  struct Case {
    const char* what;
    Focus focus;
    POINT pointer;
    UINT message;  // WM_MOUSEWHEEL (key: 1 down, 0 up) or WM_KEYDOWN
    WPARAM key;
    int from;
    int to;
  };
  const POINT over_rows{50, kTop + 100};
  const POINT over_bar{kBarX, kTop + 200};
  const POINT elsewhere{50, 45};  // the button above the list
  const Case cases[] = {
      {"a notch down over the rows: three rows", Focus::kNone, over_rows, WM_MOUSEWHEEL, 1, 1000,
       1000 + kWheelRows * kRow},
      {"a notch up over the bar", Focus::kNone, over_bar, WM_MOUSEWHEEL, 0, 1000,
       1000 - kWheelRows * kRow},
      {"a notch up at the top stays", Focus::kNone, over_rows, WM_MOUSEWHEEL, 0, 0, 0},
      {"Down: a row", Focus::kNone, over_rows, WM_KEYDOWN, VK_DOWN, 1000, 1000 + kRow},
      {"Up: a row", Focus::kNone, over_rows, WM_KEYDOWN, VK_UP, 1000, 1000 - kRow},
      {"Page Down: a view", Focus::kNone, over_rows, WM_KEYDOWN, VK_NEXT, 1000, 1000 + kView},
      {"Page Up: a view", Focus::kNone, over_bar, WM_KEYDOWN, VK_PRIOR, 1000, 1000 - kView},
      {"Page Up near the top stops there", Focus::kNone, over_rows, WM_KEYDOWN, VK_PRIOR, 100, 0},
      {"End", Focus::kNone, over_rows, WM_KEYDOWN, VK_END, 1000, kRange},
      {"Home", Focus::kNone, over_rows, WM_KEYDOWN, VK_HOME, 1000, 0},
      {"the keys in a row's button, the pointer away", Focus::kRowButton, elsewhere, WM_KEYDOWN,
       VK_END, 1000, kRange},
      {"the keys in a button outside, the pointer over the rows", Focus::kOutsideButton, over_rows,
       WM_KEYDOWN, VK_HOME, 1000, 0},
      {"the keys in an edit keep Home for its caret", Focus::kEdit, over_rows, WM_KEYDOWN, VK_HOME,
       1000, 1000},
      {"no keys in the list and the pointer away", Focus::kNone, elsewhere, WM_KEYDOWN, VK_END,
       1000, 1000},
      {"other keys do not scroll", Focus::kNone, over_rows, WM_KEYDOWN, VK_RIGHT, 1000, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScrollTo(c.from);
    CPaintManagerUI& pm = window_.GetPaintManager();
    switch (c.focus) {
      case Focus::kNone:
        pm.SetFocus(nullptr);
        break;
      case Focus::kRowButton:
        pm.SetFocus(pm.FindControl(("button" + std::to_string(c.from / kRow + 1)).c_str()));
        break;
      case Focus::kOutsideButton:
        pm.SetFocus(pm.FindControl("outside"));
        break;
      case Focus::kEdit:
        pm.SetFocus(pm.FindControl("edit"));
        break;
    }
    ASSERT_EQ(pm.GetFocus() == nullptr, c.focus == Focus::kNone);
    Post(WM_MOUSEMOVE, c.pointer.x, c.pointer.y);
    const WPARAM w =
        c.message == WM_MOUSEWHEEL ? MAKELPARAM(0, static_cast<WORD>(c.key == 1 ? -120 : 120))
                                   : c.key;
    PostMessage(window_.GetHWND(), c.message, w,
                c.message == WM_MOUSEWHEEL ? At(c.pointer.x, c.pointer.y) : 0);
    driver_.RunUntilIdle();
    EXPECT_EQ(list_->GetScrollPos(), c.to);
    EXPECT_EQ(list_->GetCurSel(), -1) << "scrolling selects no row";
  }
}

TEST_F(ScrollBarTest, TheRowsOnShowStayWhenRowsComeAndGo) {
  struct Case {
    const char* what;
    int from;
    int insert_at;  // -1: none
    int remove_at;  // -1: none
    int to;         // the position after
    int top_row;    // the row at the view's top after (by the number it was made with)
  };
  const Case cases[] = {
      {"a row added above", 600, 5, -1, 600 + kRow, 20},
      {"a row removed above", 600, -1, 5, 600 - kRow, 20},
      {"a row added below", 600, 50, -1, 600, 20},
      {"a row cut off at the top keeps its offset", 615, 5, -1, 615 + kRow, 20},
      {"one added and one removed above", 600, 3, 10, 600, 20},
      {"at the top a new first row shows", 0, 0, -1, 0, 1000},
      {"the row at the top removed: the next takes its place", 600, -1, 20, 600, 21},
      {"at the end, rows above going keep the last rows", kRange, -1, 0, kRange - kRow, 90},
  };
  int made = 1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh list of rows 0..99.
    list_->RemoveAll();
    for (int i = 0; i < kRows; ++i)
      list_->Add(MakeRow(i));
    driver_.RunUntilIdle();
    ScrollTo(c.from);
    CControlUI* new_row = nullptr;
    if (c.insert_at >= 0) {
      new_row = MakeRow(made);
      list_->AddAt(new_row, c.insert_at);
    }
    if (c.remove_at >= 0)
      list_->RemoveAt(c.remove_at + (c.insert_at >= 0 && c.insert_at <= c.remove_at ? 1 : 0));
    driver_.RunUntilIdle();
    EXPECT_EQ(list_->GetScrollPos(), c.to);
    const std::string top_name = "row" + std::to_string(c.top_row == 1000 ? made : c.top_row);
    ASSERT_GE(RowAtTop(), 0);
    EXPECT_EQ(std::string(list_->GetItemAt(RowAtTop())->GetName()), top_name);
    // The thumb follows the new length.
    EXPECT_EQ(list_->GetScrollGeometry().Range(), list_->GetScrollRange());
    ++made;
  }
}

TEST_F(ScrollBarTest, UnderADragTheThumbStaysWithThePointerWhenRowsComeAndGo) {
  Post(WM_LBUTTONDOWN, kBarX, kTop + 10);
  Post(WM_MOUSEMOVE, kBarX, kTop + 110);
  ASSERT_EQ(list_->GetScrollPos(), 100 * kRange / 270);
  // Half the rows go, then twice as many come, while the button is held.
  for (int rows : {kRows / 2, 2 * kRows}) {
    SCOPED_TRACE(rows);
    while (list_->GetCount() > rows)
      list_->RemoveAt(0);
    while (list_->GetCount() < rows)
      list_->AddAt(MakeRow(list_->GetCount()), 0);
    driver_.RunUntilIdle();
    const ScrollGeometry g = list_->GetScrollGeometry();
    EXPECT_EQ(g.Range(), rows * kRow - kView);
    // Grabbed 10 pixels into the thumb, the pointer at 110: the thumb's top at 100.
    EXPECT_EQ(g.ThumbTop(list_->GetScrollPos()), 100);
  }
  Post(WM_LBUTTONUP, kBarX, kTop + 110);
}

TEST_F(ScrollBarTest, TheBarsTimerEndsWithTheBar) {
  Post(WM_LBUTTONDOWN, kBarX, kTop + 250);
  ASSERT_EQ(list_->GetScrollPos(), kView);
  // The list goes while the press is held: its bar's timer with it.
  auto* root = static_cast<CContainerUI*>(window_.GetPaintManager().GetRoot());
  ASSERT_TRUE(root->Remove(list_));
  list_ = nullptr;
  driver_.Advance(kTrackRepeatDelayMs);
  driver_.Advance(kTrackRepeatMs);
  Post(WM_LBUTTONUP, kBarX, kTop + 250);
  EXPECT_EQ(MillisecondsToNextTimer(), -1);
}

}  // namespace
}  // namespace skinui
