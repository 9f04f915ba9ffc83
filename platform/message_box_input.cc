/*
 * Turns key presses and pointer presses into the index of a chosen button or kNone. It keeps the
 * focused button and the button under a held press between calls.
 */
#include "platform/message_box_input.h"

namespace platform {

int BoxButtonsInput::OnKey(BoxKey key) {
  switch (key) {
    case BoxKey::kEnter:
    case BoxKey::kSpace:
      return focus_;
    case BoxKey::kEscape:
      return OnClose();
    case BoxKey::kTab:
    case BoxKey::kRight:
      focus_ = (focus_ + 1) % count_;
      return kNone;
    case BoxKey::kBackTab:
    case BoxKey::kLeft:
      // Adding count_ first keeps the left side non-negative: focus 0 of 2 buttons gives (0 + 2 -
      // 1) % 2 = 1.
      focus_ = (focus_ + count_ - 1) % count_;
      return kNone;
    case BoxKey::kOther:
      return kNone;
  }
  return kNone;
}

void BoxButtonsInput::OnPress(int button) {
  // A press outside the buttons is held as kNone, so its release chooses nothing.
  pressed_ = button >= 0 && button < count_ ? button : kNone;
  if (pressed_ != kNone)
    focus_ = pressed_;
}

int BoxButtonsInput::OnRelease(int button) {
  const int chosen = pressed_ != kNone && button == pressed_ ? pressed_ : kNone;
  pressed_ = kNone;
  return chosen;
}

}  // namespace platform
