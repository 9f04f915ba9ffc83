// The focus mark: drawn on the control with the keys only, around a button's face and around the
// words of a link or a check box, in nine pieces of the library's own ring picture.
#include "skinui/focus_mark.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "skinui/focus_mark_art.h"
#include "skinui/headless_backend.h"
#include "skinui/test_driver.h"
#include "skinui/test_window.h"

namespace skinui {
namespace {

// The skin draws no picture of its own (the box's picture is missing), so every picture of a
// paint is a piece of the ring. The default font is 12 pixels: the headless backend measures a
// Chinese character 12 wide and a line 14 high.
const char kSkin[] =
    "<Window size=\"300,200\"><VerticalLayout>"
    "<Button name=\"ok\" height=\"30\" text=\"确定\" bkcolor=\"#FF3A73B8\"/>"
    "<Button name=\"help\" height=\"30\" text=\"帮助\"/>"
    "<Option name=\"remember\" height=\"22\" text=\"记住\" align=\"left\""
    " textpadding=\"22,0,0,0\" normalimage=\"file='missing.png' dest='0,3,16,19'\"/>"
    "<Button name=\"tiny\" width=\"6\" height=\"6\" bkcolor=\"#FF3A73B8\"/>"
    "<Edit name=\"field\" height=\"30\" focusbordercolor=\"#FF3A73B8\"/>"
    "</VerticalLayout></Window>";

std::vector<RECT> RingPieces(SkinTestWindow& w) {
  w.GetPaintManager().Paint();
  std::vector<RECT> pieces;
  for (const DrawOp& op : HeadlessWindowOf(w.GetHWND())->ops()) {
    if (op.kind == DrawOp::kImage)
      pieces.push_back(op.rect);
  }
  return pieces;
}

RECT Bounds(const std::vector<RECT>& rects) {
  RECT b = rects.front();
  for (const RECT& r : rects) {
    b = RECT{std::min(b.left, r.left), std::min(b.top, r.top), std::max(b.right, r.right),
             std::max(b.bottom, r.bottom)};
  }
  return b;
}

TEST(FocusMarkTest, TheControlWithTheKeysIsMarkedAroundWhatItShows) {
  SkinTestWindow w(kSkin);
  w.Open(300, 200);
  TestDriver d;
  d.RunUntilIdle();
  EXPECT_TRUE(RingPieces(w).empty()) << "nothing has the keys";
  const struct {
    const char* focus;
    RECT mark;     // empty: no mark
    size_t pieces;
  } cases[] = {
      {"ok", RECT{0, 0, 300, 30}, 8},  // the whole face
      // The words, 24 x 14 centred in 300 x 30 at the top 30, and 5 and 3 pixels around them.
      {"help", RECT{133, 35, 167, 55}, 8},
      // The words from 22, 4 pixels down in 22, and the same room around them (not the box).
      {"remember", RECT{17, 61, 51, 81}, 8},
      // Corners of 3 where 5 do not fit; no room is left for the edges.
      {"tiny", RECT{0, 82, 6, 88}, 4},
      // An edit shows the keys with its own frame and caret.
      {"field", RECT{}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.focus);
    w.GetPaintManager().SetFocus(TestDriver::Find(w, c.focus));
    const std::vector<RECT> pieces = RingPieces(w);
    ASSERT_EQ(pieces.size(), c.pieces);
    if (pieces.empty())
      continue;
    EXPECT_EQ(Bounds(pieces), c.mark);
    // The top-left corner is drawn at its own size.
    const LONG corner = std::min<LONG>(kFocusMarkCorner, (c.mark.right - c.mark.left) / 2);
    EXPECT_EQ(pieces.front(),
              (RECT{c.mark.left, c.mark.top, c.mark.left + corner, c.mark.top + corner}));
  }
}

// While a modal dialog over it has the keys, the owner's control that had them shows nothing of it:
// neither a button's mark nor an edit's frame and caret, so that only one control on the screen
// shows the keys. Both come back with the keys when the dialog closes.
TEST(FocusMarkTest, AWindowUnderAModalDialogShowsNoMarkUntilItClosed) {
  SkinTestWindow owner(kSkin);
  owner.Open(300, 200);
  TestDriver d;
  d.RunUntilIdle();
  // An edit shows the keys with a frame in its focus colour and its caret, a one-pixel fill.
  auto edit_shows_keys = [&] {
    owner.GetPaintManager().Paint();
    for (const DrawOp& op : HeadlessWindowOf(owner.GetHWND())->ops()) {
      if ((op.kind == DrawOp::kBorder && op.colour == 0xFF3A73B8) ||
          (op.kind == DrawOp::kFill && op.rect.right - op.rect.left == 1))
        return true;
    }
    return false;
  };
  struct Case {
    const char* focus;
    std::function<bool()> shows_keys;
  } cases[] = {
      {"ok", [&] { return !RingPieces(owner).empty(); }},
      {"field", edit_shows_keys},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.focus);
    CControlUI* control = TestDriver::Find(owner, c.focus);
    ASSERT_NE(control, nullptr);
    owner.GetPaintManager().SetFocus(control);
    ASSERT_TRUE(c.shows_keys());
    SkinTestWindow dialog(kSkin);
    dialog.Create(owner.GetHWND(), "", WS_VISIBLE, 0, 0, 0, 300, 200);
    bool shown_beneath = true;
    TestDriver::AnswerNextModal([&](WindowImplBase& w) {
      shown_beneath = c.shows_keys();
      w.Close(IDOK);
    });
    dialog.ShowModal();
    EXPECT_FALSE(shown_beneath);
    EXPECT_EQ(owner.GetPaintManager().GetFocus(), control) << "the keys stay where they were";
    EXPECT_TRUE(c.shows_keys());
  }
}

}  // namespace
}  // namespace skinui
