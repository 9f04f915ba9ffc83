/*
 * Checks the button input in four ways: key sequences against the button they choose, press and
 * release pairs against the choice and the held button, a press moving the focus, and closing the
 * window answering the last button. Each table case starts from a fresh BoxButtonsInput, so no
 * focus or press carries over between cases.
 */
#include "platform/message_box_input.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

constexpr int kNone = BoxButtonsInput::kNone;

TEST(BoxButtonsInputTest, KeysMoveTheFocusAndChooseAButton) {
  using enum BoxKey;
  struct Case {
    const char* name;
    int buttons;
    std::vector<BoxKey> keys;  // the last one chooses
    int chosen;
  };
  const Case cases[] = {
      {"message: Enter", 1, {kEnter}, 0},
      {"message: Escape", 1, {kEscape}, 0},
      {"message: Space", 1, {kSpace}, 0},
      {"message: Tab stays on its one button", 1, {kTab, kRight, kEnter}, 0},
      {"question: Enter is Yes", 2, {kEnter}, 0},
      {"question: Escape is No", 2, {kEscape}, 1},
      {"question: other keys change nothing", 2, {kOther, kOther, kEnter}, 0},
      {"question: Tab to No, Enter", 2, {kTab, kEnter}, 1},
      {"question: Right to No, Space", 2, {kRight, kSpace}, 1},
      {"question: Tab goes round", 2, {kTab, kTab, kEnter}, 0},
      {"question: Shift+Tab goes round backwards", 2, {kBackTab, kEnter}, 1},
      {"question: Left goes round backwards", 2, {kLeft, kLeft, kEnter}, 0},
      {"question: Escape is No wherever the focus is", 2, {kTab, kTab, kEscape}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoxButtonsInput input(c.buttons);
    EXPECT_EQ(input.focus(), 0) << "the default button first";
    // Every key but the last must leave the box open by returning kNone, so a case stops at the
    // first key that chooses too early.
    for (size_t i = 0; i + 1 < c.keys.size(); ++i)
      ASSERT_EQ(input.OnKey(c.keys[i]), kNone) << "key " << i << " closed the box";
    EXPECT_EQ(input.OnKey(c.keys.back()), c.chosen);
  }
}

TEST(BoxButtonsInputTest, AClickChoosesTheButtonPressedAndReleasedOver) {
  struct Case {
    const char* name;
    int pressed_on;
    int released_on;
    int chosen;
  };
  const Case cases[] = {
      {"on Yes", 0, 0, 0},
      {"on No", 1, 1, 1},
      {"pressed on No, released on Yes", 1, 0, kNone},
      {"pressed on No, released outside", 1, kNone, kNone},
      {"pressed outside, released on Yes", kNone, 0, kNone},
      {"pressed beyond the last button", 2, 2, kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoxButtonsInput input(2);
    input.OnPress(c.pressed_on);
    // A press on 2, beyond the two buttons, is held as kNone rather than kept as 2.
    EXPECT_EQ(input.pressed(), c.pressed_on == 2 ? kNone : c.pressed_on);
    EXPECT_EQ(input.OnRelease(c.released_on), c.chosen);
    // Every release clears the held button, whether or not it chose one.
    EXPECT_EQ(input.pressed(), kNone);
  }
}

TEST(BoxButtonsInputTest, APressMovesTheFocusAndAReleaseAloneChoosesNothing) {
  BoxButtonsInput input(2);
  // With no press before it, this release chooses nothing, even over a button.
  EXPECT_EQ(input.OnRelease(1), kNone);
  input.OnPress(1);
  // The press alone moves the focus, before any release.
  EXPECT_EQ(input.focus(), 1);
  EXPECT_EQ(input.OnRelease(kNone), kNone);
  // Dragged off No: the focus stays there, so Enter answers No.
  EXPECT_EQ(input.OnKey(BoxKey::kEnter), 1);
}

TEST(BoxButtonsInputTest, ClosingTheWindowChoosesTheLastButton) {
  EXPECT_EQ(BoxButtonsInput(1).OnClose(), 0);
  BoxButtonsInput question(2);
  // Two Tabs bring the focus from 0 to 1 and back to 0, so the close answer here does not come
  // from the focus.
  question.OnKey(BoxKey::kTab);
  question.OnKey(BoxKey::kTab);
  EXPECT_EQ(question.OnClose(), 1);
}

}  // namespace
}  // namespace platform
