/*
 * Tests ShowSkinDialog with NotingDialog, a window that logs its end and, when made on the heap,
 * deletes itself in OnFinalMessage. Comparing the shared log with the expected order shows that
 * the hook ran before the loop, the loop before the end, and that nothing came after deletion.
 * OwnerWindow, made at 600 by 800, gives a known centre for the centring checks. A WM_CREATE that
 * fails shows that an unmade window skips the hook.
 */
#include "games/hall/ui/skin_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skinui/message_queue.h"
#include "skinui/test_driver.h"
#include "skinui/window_impl_base.h"

namespace hall {
namespace {

using skinui::TestDriver;

// A dialog that notes what happens to it; `fail_create` makes its WM_CREATE refuse the window.
class NotingDialog : public skinui::WindowImplBase {
 public:
  NotingDialog(std::vector<std::string>* events, bool on_heap, bool fail_create = false)
      : events_(events), on_heap_(on_heap), fail_create_(fail_create) {}
  // The "deleted" entry tracks the object's lifetime, apart from its window's.
  ~NotingDialog() override { events_->push_back("deleted"); }

  const char* GetWindowClassName() const override { return "NotingDialog"; }
  skinui::CDuiString GetSkinFile() override {
    return "<Window size=\"200,100\"><VerticalLayout/></Window>";
  }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Returning -1 from WM_CREATE refuses the window, so Create yields a null handle.
    if (message == WM_CREATE && fail_create_)
      return -1;
    return WindowImplBase::HandleMessage(message, wParam, lParam);
  }

 protected:
  void OnFinalMessage(HWND hwnd) override {
    events_->push_back("ended");
    WindowImplBase::OnFinalMessage(hwnd);
    // The deletion comes last, after the base class's final handling, so no member is touched
    // after it.
    if (on_heap_)
      delete this;
  }

 private:
  std::vector<std::string>* events_;
  bool on_heap_;
  bool fail_create_;
};

class OwnerWindow : public skinui::WindowImplBase {
 public:
  const char* GetWindowClassName() const override { return "OwnerWindow"; }
  skinui::CDuiString GetSkinFile() override { return "<VerticalLayout/>"; }
};

TEST(SkinDialogTest, RunsTheDialogModallyOverItsOwnerWhateverItsLifetime) {
  OwnerWindow owner;
  ASSERT_NE(owner.Create(nullptr, "owner", 0, 0, 0, 0, 600, 800), nullptr);
  for (const bool on_heap : {false, true}) {
    std::vector<std::string> events;
    NotingDialog stack_dialog(&events, false);
    // Both lifetimes go through one reference. The test never deletes the heap dialog, which
    // deletes itself when its window ends.
    NotingDialog& dialog = on_heap ? *new NotingDialog(&events, true) : stack_dialog;
    HWND seen = nullptr;
    TestDriver::AnswerNextModal([&](skinui::WindowImplBase& shown) {
      // The hook stores the handle before the loop starts, so by the time the answer runs, `seen`
      // must be the shown window's handle.
      EXPECT_EQ(shown.GetHWND(), seen);
      EXPECT_EQ(shown.GetOwner(), owner.GetHWND());
      EXPECT_FALSE(owner.IsWindowEnabled());
      EXPECT_TRUE(shown.IsVisible());
      events.push_back("modal");
      shown.Close(7);
    });
    const std::optional<UINT> result = ShowSkinDialog(dialog, owner.GetHWND(), {}, [&](HWND h) {
      seen = h;
      // Centred on the owner before the loop starts.
      const RECT r = dialog.GetWindowRect();
      // The owner spans (0, 0) to (600, 800), so its centre is (300, 400).
      EXPECT_EQ((r.left + r.right) / 2, 300) << on_heap;
      EXPECT_EQ((r.top + r.bottom) / 2, 400) << on_heap;
      events.push_back("before loop");
    });
    // A heap dialog is gone now; ASan reports any use of it by the helper.
    EXPECT_EQ(result, std::optional<UINT>(7)) << on_heap;
    EXPECT_NE(seen, nullptr);
    // After the loop, the handle no longer names a window and the owner is enabled again.
    EXPECT_FALSE(skinui::IsWindow(seen));
    EXPECT_TRUE(owner.IsWindowEnabled());
    const std::vector<std::string> want =
        on_heap ? std::vector<std::string>{"before loop", "modal", "ended", "deleted"}
                : std::vector<std::string>{"before loop", "modal", "ended"};
    EXPECT_EQ(events, want) << on_heap;
  }
  owner.DestroyWindow();
}

TEST(SkinDialogTest, MakesTheWindowWithTheFrameGiven) {
  std::vector<std::string> events;
  NotingDialog dialog(&events, false);
  TestDriver::AnswerNextModal([](skinui::WindowImplBase& shown) {
    EXPECT_EQ(shown.GetTitle(), "Update");
    EXPECT_EQ(shown.GetClientSize().cx, 300);
    EXPECT_EQ(shown.GetClientSize().cy, 80);
    EXPECT_EQ(shown.GetOwner(), nullptr);
    shown.Close(1);
  });
  // The style and ex_style left out keep their defaults, kDialogStyle and 0.
  EXPECT_EQ(ShowSkinDialog(dialog, nullptr, {.title = "Update", .width = 300, .height = 80}),
            std::optional<UINT>(1));

  // Without a size the skin's own is taken.
  NotingDialog sized_by_skin(&events, false);
  TestDriver::AnswerNextModal([](skinui::WindowImplBase& shown) {
    // With width and height at 0, the skin's own 200 by 100 is used.
    EXPECT_EQ(shown.GetClientSize().cx, 200);
    EXPECT_EQ(shown.GetClientSize().cy, 100);
    EXPECT_EQ(shown.GetTitle(), "");
    shown.Close(2);
  });
  EXPECT_EQ(ShowSkinDialog(sized_by_skin, nullptr), std::optional<UINT>(2));
}

TEST(SkinDialogTest, AWindowThatCannotBeMadeIsNotShownNorTouchedAgain) {
  for (const bool on_heap : {false, true}) {
    std::vector<std::string> events;
    NotingDialog stack_dialog(&events, false, true);
    NotingDialog& dialog = on_heap ? *new NotingDialog(&events, true, true) : stack_dialog;
    bool before_loop = false;
    EXPECT_EQ(ShowSkinDialog(dialog, nullptr, {}, [&](HWND) { before_loop = true; }), std::nullopt)
        << on_heap;
    EXPECT_FALSE(before_loop);
    const std::vector<std::string> want =
        on_heap ? std::vector<std::string>{"ended", "deleted"} : std::vector<std::string>{"ended"};
    EXPECT_EQ(events, want) << on_heap;
  }
  // Every answer armed in these tests was taken, so none is left to answer a later dialog.
  EXPECT_EQ(skinui::internal::PendingModalAnswers(), 0u);
}

}  // namespace
}  // namespace hall
