// What the keyboard and the mouse do to a message box's buttons, numbered left to right as in
// BoxLayout: the first is the default one (OK, Yes), the last the answer of Escape and of the
// window's close (OK, No).
//
// The focus starts on the default button, so Enter alone chooses it; Tab, Shift+Tab and the
// arrow keys move the focus round the buttons, and Enter or Space choose the focused one. A click
// chooses the button that the pointer pressed and was released over.
#pragma once

namespace platform {

enum class BoxKey { kEnter, kSpace, kEscape, kTab, kBackTab, kLeft, kRight, kOther };

class BoxButtonsInput {
 public:
  static constexpr int kNone = -1;

  // REQUIRES: count >= 1.
  explicit BoxButtonsInput(int count) : count_(count) {}

  // The button chosen, or kNone while the box stays open.
  int OnKey(BoxKey key);
  // `button`: the one under the pointer, kNone for none.
  void OnPress(int button);
  int OnRelease(int button);
  int OnClose() const { return count_ - 1; }

  int focus() const { return focus_; }
  // The button held down by the pointer, kNone for none.
  int pressed() const { return pressed_; }

 private:
  const int count_;
  int focus_ = 0;
  int pressed_ = kNone;
};

}  // namespace platform
