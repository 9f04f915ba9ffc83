// The catalogue views drawn for real (SDL offscreen, or a display the run chose), driven through
// the real event path: the wheel, the scroll bar, a type's fold button and a row's sign-up button.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "games/hall/app/plan_row_text.h"
#include "games/hall/app/testing/plan_views_fixture.h"
#include "games/hall/ui/testing/screenshot.h"
#include "skinui/scroll_bar.h"
#include "skinui/scroll_bar_art.h"
#include "skinui/sdl/sdl_backend.h"

namespace hall {
namespace {

using testing::PlanViewsTest;
using testing::Screenshot;

// Pixels of `r` that differ from its top-left pixel.
int InkIn(const Screenshot& shot, const RECT& r) {
  return shot.Ink(r, shot.At(r.left, r.top));
}

// Which of red, green and blue is strongest at a pixel.
char Hue(uint32_t argb) {
  const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  if (r > g && r > b)
    return 'r';
  return g > b ? 'g' : 'b';
}

class PlanViewsWindowTest : public PlanViewsTest {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    static skinui::SdlBackend* backend = new skinui::SdlBackend;  // SDL stays up for the process
    ASSERT_TRUE(backend->ok()) << backend->error();
    skinui::SetBackend(backend);
  }
  void TearDown() override {
    if (host_ != nullptr && host_->GetHWND() != nullptr)
      host_->DestroyWindow();
    host_ = nullptr;
    skinui::SetBackend(nullptr);
  }
  std::string Shot(const std::string& name) {
    const std::string png = ::testing::TempDir() + name;
    EXPECT_TRUE(skinui::TestDriver::SaveScreenshot(*host_, png));
    return png;
  }
  // The sample hall: three games of 120 plans each (or `games` of `plans`), the first one shown.
  void OpenSampleHall(const std::string& skin = PLAN_VIEWS_HOST_SKIN, int games = 3,
                      int plans = 120) {
    testing::FillSampleHall(fixture_, games, plans, testing::kTestToday);
    host_ = std::make_unique<testing::PlanViewsHost>(Links(), skin);
    host_->Open();
    driver_.RunUntilIdle();
    ASSERT_NE(host_->bar(), nullptr);
    host_->bar()->Rebuild();
    host_->hot()->Refresh();
    driver_.RunUntilIdle();
  }
  PlanTreeNode* FirstType() { return tree().root().children().front().get(); }
};

TEST_F(PlanViewsWindowTest, TheWheelScrollsTheTreeAndTheRowsMoveUp) {
  OpenSampleHall();
  const std::string before = Shot("plan_views_tree.png");
  const RECT area = tree().GetPos();
  const POINT probe{area.left + 60, area.top + 40};
  skinui::CControlUI* top_row = host_->GetPaintManager().FindControl(probe);
  for (int i = 0; i < 10; ++i) {
    skinui::PostMessage(host_->GetHWND(), WM_MOUSEWHEEL,
                        static_cast<WPARAM>(MAKELPARAM(0, static_cast<WORD>(-120))),
                        MAKELPARAM(static_cast<WORD>(probe.x), static_cast<WORD>(probe.y)));
  }
  driver_.RunUntilIdle();
  // Three rows a notch.
  EXPECT_EQ(tree().GetScrollPos(),
            std::min(10 * skinui::kWheelRows * UIPlanList::kRowHeight, tree().GetScrollRange()));
  skinui::CControlUI* now = host_->GetPaintManager().FindControl(probe);
  EXPECT_NE(now, top_row);
  const std::string after = Shot("plan_views_tree_scrolled.png");
  Screenshot a(before), b(after);
  ASSERT_TRUE(a.ok() && b.ok());
  int changed = 0;
  for (int y = area.top; y < area.bottom; y += 2) {
    for (int x = area.left; x < area.right; x += 2)
      changed += a.At(x, y) != b.At(x, y);
  }
  EXPECT_GT(changed, 1000) << "the tree was drawn again, scrolled";
}

// Brightness of a pixel (0..765).
int Light(uint32_t argb) {
  return static_cast<int>(((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF));
}

TEST_F(PlanViewsWindowTest, TheScrollBarShowsItsThumbNormalHotAndPressed) {
  OpenSampleHall();
  skinui::CScrollBarUI* bar = tree().GetScrollBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(tree().IsScrollBarShown());
  const RECT track = bar->GetPos();
  EXPECT_EQ(track.right - track.left, skinui::kScrollBarWidth);
  const int x = (track.left + track.right) / 2;
  const int thumb_y = track.top + tree().GetScrollGeometry().ThumbLength() / 2;
  const int track_y = track.bottom - 10;
  const auto at = [](int px, int py) {
    return MAKELPARAM(static_cast<WORD>(px), static_cast<WORD>(py));
  };
  const HWND h = host_->GetHWND();
  struct Look {
    const char* name;
    uint32_t thumb;
    uint32_t track;
  };
  std::vector<Look> looks;
  const auto shoot = [&](const char* name) {
    const Screenshot shot(Shot(std::string("plan_views_bar_") + name + ".png"));
    EXPECT_TRUE(shot.ok());
    looks.push_back(Look{name, shot.At(x, thumb_y), shot.At(x, track_y)});
  };
  skinui::PostMessage(h, WM_MOUSEMOVE, 0, at(x - 100, thumb_y));
  driver_.RunUntilIdle();
  shoot("normal");
  skinui::PostMessage(h, WM_MOUSEMOVE, 0, at(x, thumb_y));
  driver_.RunUntilIdle();
  ASSERT_TRUE(bar->IsHot());
  shoot("hot");
  skinui::PostMessage(h, WM_LBUTTONDOWN, 0, at(x, thumb_y));
  driver_.RunUntilIdle();
  ASSERT_TRUE(bar->IsDragging());
  shoot("pressed");
  skinui::PostMessage(h, WM_LBUTTONUP, 0, at(x, thumb_y));
  driver_.RunUntilIdle();
  for (const Look& look : looks) {
    SCOPED_TRACE(look.name);
    EXPECT_EQ(Hue(look.thumb), 'b') << "the thumb in the hall's blues";
    EXPECT_LT(Light(look.thumb), Light(look.track) - 60) << "the thumb stands out of the track";
    EXPECT_EQ(look.track, looks.front().track) << "the track keeps its look";
  }
  // Each look darker than the one before: hot under the pointer, the hall's blue when pressed.
  EXPECT_LT(Light(looks[1].thumb), Light(looks[0].thumb));
  EXPECT_LT(Light(looks[2].thumb), Light(looks[1].thumb));
}

// Whether a pixel is the thumb's, in any of its looks: one of the hall's blues, well darker than
// the groove it runs in.
bool ThumbPixel(uint32_t argb) {
  return Hue(argb) == 'b' && Light(argb) < 620;
}

// The bar as a player sees it over catalogues of every length: with a few rows only the room it
// keeps; with 300 plans a groove down the bar and a thumb filling most of its width; with 10,000 a
// thumb of the least length, whole; and a held press on the track shows on the part of the groove
// it pages over, the other part keeping its look.
TEST_F(PlanViewsWindowTest, TheScrollBarReadsAsABarOverCataloguesOfEveryLength) {
  platform::ManualClock ui_clock;  // a held press repeats only when the test moves the clock
  skinui::TestDriver held(&ui_clock);
  struct Case {
    int plans;
    bool bar;
  };
  for (const Case& c : {Case{4, false}, Case{300, true}, Case{10000, true}}) {
    SCOPED_TRACE(c.plans);
    OpenSampleHall(PLAN_VIEWS_HOST_SKIN, 1, c.plans);
    const RECT bar = tree().GetScrollBar()->GetPos();
    ASSERT_EQ(bar.right - bar.left, skinui::kScrollBarWidth);
    const int x = (bar.left + bar.right) / 2;
    const std::string name = "plan_views_bar_" + std::to_string(c.plans);
    const Screenshot shot(Shot(name + ".png"));
    ASSERT_TRUE(shot.ok());
    const uint32_t room = shot.At(bar.right - 1, bar.bottom - 1);
    ASSERT_EQ(tree().IsScrollBarShown(), c.bar);
    if (!c.bar) {
      EXPECT_EQ(shot.Ink(RECT{bar.left + 1, bar.top, bar.right, bar.bottom}, room), 0)
          << "no groove and no thumb in the room kept for the bar";
      host_->DestroyWindow();
      continue;
    }
    const skinui::ScrollGeometry geometry = tree().GetScrollGeometry();
    if (c.plans == 10000) {
      EXPECT_EQ(geometry.ThumbLength(), skinui::kMinThumbLength);
    }
    const int thumb_top = bar.top + geometry.ThumbTop(tree().GetScrollPos());
    const int thumb_bottom = thumb_top + geometry.ThumbLength();
    int across = 0;
    for (int px = bar.left; px < bar.right; ++px)
      across += ThumbPixel(shot.At(px, (thumb_top + thumb_bottom) / 2));
    EXPECT_GE(across, skinui::kScrollBarWidth * 2 / 3) << "the thumb fills most of the bar";
    int along = 0;
    for (int py = bar.top; py < bar.bottom; ++py)
      along += ThumbPixel(shot.At(x, py));
    EXPECT_LE(along, geometry.ThumbLength());
    EXPECT_GE(along, geometry.ThumbLength() - 4) << "the whole thumb, caps and all";
    // Below the thumb: the groove, darker than the room and lighter than the thumb.
    const int below = (thumb_bottom + bar.bottom) / 2;
    const uint32_t groove = shot.At(x, below);
    EXPECT_FALSE(ThumbPixel(groove));
    EXPECT_LT(Light(groove), Light(room) - 40) << "the groove shows";
    EXPECT_GE(shot.Ink(RECT{bar.left, below, bar.right, below + 1}, room),
              skinui::kScrollBarWidth - 2)
        << "the groove runs across the bar";

    // The track pressed below the thumb and held: pressed from the thumb down, not above it.
    const LPARAM at = MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(bar.bottom - 4));
    skinui::PostMessage(host_->GetHWND(), WM_LBUTTONDOWN, 0, at);
    held.RunUntilIdle();
    ASSERT_EQ(tree().GetScrollPos(), geometry.view()) << "the press paged down";
    const Screenshot pressed(Shot(name + "_held.png"));
    ASSERT_TRUE(pressed.ok());
    const uint32_t paged = pressed.At(x, bar.bottom - 12);
    EXPECT_FALSE(ThumbPixel(paged));
    EXPECT_NE(paged, groove) << "the part paged over looks pressed";
    const int top = bar.top + geometry.ThumbTop(tree().GetScrollPos());
    if (top > bar.top + 2 * skinui::kScrollThumbCap) {
      EXPECT_EQ(pressed.At(x, (bar.top + top) / 2), groove) << "the other part does not";
    }
    skinui::PostMessage(host_->GetHWND(), WM_LBUTTONUP, 0, at);
    held.RunUntilIdle();
    const Screenshot released(Shot(name + "_let_go.png"));
    EXPECT_EQ(released.At(x, bar.bottom - 12), groove) << "let go, the groove as before";
    host_->DestroyWindow();
  }
}

TEST_F(PlanViewsWindowTest, TheFoldButtonFoldsATypeAndTheNextTypeMovesUnderIt) {
  OpenSampleHall();
  PlanTreeNode* first = FirstType();
  PlanTreeNode* second = tree().root().children().at(1).get();
  const RECT first_row = first->data().row->GetPos();
  ASSERT_GT(second->data().row->GetPos().top, first_row.bottom + 5 * UIPlanList::kRowHeight);
  ASSERT_TRUE(driver_.Click(*host_, "btn_pl_type_fold"));
  EXPECT_FALSE(first->data().expanded);
  driver_.RunUntilIdle();
  EXPECT_EQ(second->data().row->GetPos().top, first_row.bottom);
  const Screenshot shot(Shot("plan_views_folded.png"));
  ASSERT_TRUE(shot.ok());
  EXPECT_GT(InkIn(shot, first->data().row->FindByName("btn_pl_type_expand")->GetPos()), 10)
      << "the unfold triangle is drawn";
}

TEST_F(PlanViewsWindowTest, ASignupButtonStartsTheFlowWithItsPlanAndShowsItsState) {
  OpenSampleHall();
  // The first type's rows, top to bottom: find one of each look.
  PlanTreeNode* first = FirstType();
  ASSERT_FALSE(first->children().empty());
  PlanTreeNode* item = first->children().back().get();  // the top row under the type
  const auto plan = static_cast<uint32_t>(item->data().id);
  ASSERT_NE(item->data().signup_button, nullptr);
  ASSERT_TRUE(item->data().signup_button->IsVisible());
  ASSERT_TRUE(driver_.ClickControl(*host_, item->data().signup_button));
  EXPECT_EQ(signups_, (std::vector<uint32_t>{plan}));

  // The colour of each state's button as drawn: blue, green (free), red (withdraw). The tree is
  // scrolled to where the first type's free plans end and the next type's begin.
  PlanTreeNode* second = tree().root().children().at(1).get();
  for (const PlanTreeNode* row :
       {first->children().front().get(), second->children().back().get()}) {
    Join(static_cast<uint32_t>(row->data().id));
    tree().RefreshPlanRow(static_cast<uint32_t>(row->data().id));
  }
  tree().SetScrollPos(second->data().row->GetPos().top - tree().GetPos().top - 150);
  driver_.RunUntilIdle();
  const Screenshot shot(Shot("plan_views_buttons.png"));
  ASSERT_TRUE(shot.ok());
  std::string hues;
  for (const auto& type : tree().root().children()) {
    for (const auto& node : type->children()) {
      skinui::CButtonUI* button = node->data().signup_button;
      const RECT area = tree().GetPos();
      if (button == nullptr || !button->IsVisible() || button->GetPos().top < area.top ||
          button->GetPos().bottom > area.bottom)
        continue;
      const RECT r = button->GetPos();
      const char hue = Hue(shot.At(r.left + 4, (r.top + r.bottom) / 2));
      const std::string& image = button->GetButtonImage();
      SCOPED_TRACE(image);
      EXPECT_EQ(hue, image == kWithdrawImage ? 'r' : image == kFreeSignupImage ? 'g' : 'b');
      if (hues.find(hue) == std::string::npos)
        hues += hue;
    }
  }
  std::sort(hues.begin(), hues.end());
  EXPECT_EQ(hues, "bgr") << "each look was on show";
}

TEST_F(PlanViewsWindowTest, TheMainWindowsSkinHoldsTheViewsAndTheBarsTemplate) {
  OpenSampleHall("main_frame.xml");
  EXPECT_EQ(host_->bar()->options().size(), 3u);
  EXPECT_EQ(host_->bar()->SelectedGroup(), 1u);
  EXPECT_FALSE(tree().root().children().empty());
  EXPECT_EQ(host_->hot()->rows().size(), HotMatchList::kMaxRows);
  const Screenshot shot(Shot("plan_views_main_frame.png"));
  ASSERT_TRUE(shot.ok());
  EXPECT_GT(InkIn(shot, host_->hot()->rows().front().name->GetPos()), 100);
  EXPECT_GT(InkIn(shot, host_->bar()->options().front()->GetPos()), 100);
}

}  // namespace
}  // namespace hall
