/*
 * Builds and runs the hall's modal message box from its skin and turns button clicks into results.
 * InitWindow finds button_1 to button_3, tags each with its slot number and wires its
 * notifications. It then shows one or two buttons, fills the texts and takes the highest visible
 * button as the dismiss result. A click closes the window with the sender's tag, which
 * ShowSkinDialog returns. The dialog is created with new and deletes itself in OnFinalMessage, so
 * callers never free it.
 */
#include "games/hall/ui/message_dialog.h"

#include <cstdio>

#include "games/hall/ui/control_text.h"
#include "skinui/control.h"

namespace hall {
namespace {

constexpr int kButtonSlots = 3;

// Set by SetDialogOwnerWindow and read only through DialogOwnerWindow, which gives null once it is
// no longer a window.
HWND g_owner = nullptr;

}  // namespace

void SetDialogOwnerWindow(HWND owner) {
  g_owner = owner;
}
HWND DialogOwnerWindow() {
  return skinui::IsWindow(g_owner) ? g_owner : nullptr;
}

MessageDialog::MessageDialog(int button_count, std::string content, std::string title,
                             std::string first, std::string second)
    : button_count_(button_count),
      title_(std::move(title)),
      content_(std::move(content)),
      first_button_(std::move(first)),
      second_button_(std::move(second)) {}

void MessageDialog::InitWindow() {
  // Index 0 stays unused so slot numbers match the tags 1..3.
  skinui::CControlUI* buttons[kButtonSlots + 1] = {};
  for (int n = 1; n <= kButtonSlots; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "button_%d", n);
    buttons[n] = FindControl(name);
    if (buttons[n] == nullptr)
      continue;
    buttons[n]->SetTag(static_cast<UINT_PTR>(n));
    buttons[n]->OnNotify += skinui::MakeDelegate(this, &MessageDialog::OnButtonNotify);
  }
  auto show = [&](int n, bool visible) {
    if (buttons[n] != nullptr)
      buttons[n]->SetVisible(visible);
  };
  // Any other button count leaves all three buttons as the skin shows them.
  if (button_count_ == 1) {
    show(1, false);
    show(3, false);
    // A single button uses the middle slot, with first_button_ as its text.
    SetControlTextUtf8(buttons[2], first_button_.c_str());
  } else if (button_count_ == 2) {
    SetControlTextUtf8(buttons[1], first_button_.c_str());
    SetControlTextUtf8(buttons[3], second_button_.c_str());
    show(2, false);
  }
  // Scanning down from slot 3 picks the last visible button: 3 of two, 2 of one; with none visible
  // the result stays IDCANCEL.
  for (int n = kButtonSlots; n >= 1; --n) {
    if (buttons[n] != nullptr && buttons[n]->IsVisible()) {
      dismiss_result_ = static_cast<UINT>(n);
      break;
    }
  }
  SetControlTextUtf8(FindControl("content"), content_.c_str());
  SetControlTextUtf8(FindControl("title"), title_.c_str());
  // The detail row is shown only when a detail was set before the window was made.
  if (!detail_.empty()) {
    SetControlTextUtf8(FindControl("detail"), detail_.c_str());
    if (skinui::CControlUI* row = FindControl("detail_row"))
      row->SetVisible(true);
  }
}

bool MessageDialog::OnButtonNotify(void* param) {
  auto* msg = static_cast<skinui::TNotifyUI*>(param);
  // Only a click answers: focus and hover notifications of a button must not.
  if (msg->sType == skinui::kNotifyClick && msg->pSender != nullptr) {
    Close(static_cast<UINT>(msg->pSender->GetTag()));
  }
  return true;
}

LRESULT MessageDialog::HandleCustomMessage(UINT message, WPARAM, LPARAM, BOOL& handled) {
  // Timer messages are claimed; every other message is left unhandled.
  handled = message == WM_TIMER ? TRUE : FALSE;
  return 0;
}

const skinui::NotifyMapEntry* MessageDialog::GetMessageMap() const {
  static const skinui::NotifyMapEntry kEmpty[] = {{nullptr, nullptr, nullptr}};
  return kEmpty;
}

void MessageDialog::OnFinalMessage(HWND hwnd) {
  WindowImplBase::OnFinalMessage(hwnd);
  // The base class's final handling runs before the object is freed.
  delete this;
}

UINT MessageDialog::GetDismissResult() const {
  return dismiss_result_;
}

namespace {

// Shows `dialog`, which deletes itself when its window ends.
int RunMessageDialog(MessageDialog* dialog, HWND owner) {
  const std::optional<UINT> result = ShowSkinDialog(*dialog, owner);
  // No result means the window could not be made; kMessageNotShown is no button's tag.
  return result ? static_cast<int>(*result) : kMessageNotShown;
}

}  // namespace

int ShowMessageDialog(int button_count, const std::string& content, const std::string& title,
                      const std::string& first_button, const std::string& second_button) {
  return RunMessageDialog(
      new MessageDialog(button_count, content, title, first_button, second_button),
      DialogOwnerWindow());
}

int ShowMessageDialogWithDetail(HWND owner, const std::string& content, const std::string& title,
                                const std::string& detail, const std::string& button) {
  auto* dialog = new MessageDialog(1, content, title, button, "");
  dialog->SetDetail(detail);
  // An owner that is not a window falls back to the hall's owner window, or to null.
  return RunMessageDialog(dialog, skinui::IsWindow(owner) ? owner : DialogOwnerWindow());
}

}  // namespace hall
