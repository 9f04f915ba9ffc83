// The hall's own modal question box: a title, a text and one or two buttons, drawn from the skin
// "MessageDialog.xml". Its buttons "button_1" .. "button_3" carry the tags 1 .. 3 and a click on
// one closes the dialog with that tag as the result: one button shows as button 2 (result 2), two
// show as buttons 1 and 3 (results 1 and 3). Below the text it may show a detail (an address, a
// path) in a read-only field "detail", where the user can select it and copy it.
#pragma once

#include <cstdint>
#include <string>

#include "games/hall/ui/skin_dialog.h"
#include "skinui/window_impl_base.h"

namespace hall {

// ShowMessageDialog's results: the tag of the button pressed. One button shows as button 2, two
// show as buttons 1 and 3.
inline constexpr int kMessageFirstButton = 1;
inline constexpr int kMessageOnlyButton = 2;
inline constexpr int kMessageSecondButton = 3;
// The dialog's window could not be made: no button was pressed.
inline constexpr int kMessageNotShown = 0;

// The window that owns the hall's dialogs (the main window once it exists); null before.
void SetDialogOwnerWindow(HWND owner);
HWND DialogOwnerWindow();

class MessageDialog : public skinui::WindowImplBase {
 public:
  // The content before the title, as ShowMessageDialog takes them.
  MessageDialog(int button_count, std::string content, std::string title, std::string first,
                std::string second);

  // Shows `detail` (UTF-8) in the read-only field; set before the window is made. Empty: no field.
  void SetDetail(std::string detail) { detail_ = std::move(detail); }

  const char* GetWindowClassName() const override { return "MessageDialog"; }
  skinui::CDuiString GetSkinFolder() override { return kSkinFolder; }
  skinui::CDuiString GetSkinFile() override { return "MessageDialog.xml"; }
  void InitWindow() override;
  LRESULT HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
  const skinui::NotifyMapEntry* GetMessageMap() const override;

 protected:
  // The dialog lives on the heap and ends with its window.
  void OnFinalMessage(HWND hwnd) override;
  // Closing through the window manager answers like the last button shown (the one that does
  // not go ahead: "取消" of two, the only one of one), never with a result no button has.
  UINT GetDismissResult() const override;

 private:
  bool OnButtonNotify(void* param);

  int32_t button_count_;
  std::string title_;
  std::string content_;
  std::string first_button_;
  std::string second_button_;
  std::string detail_;
  UINT dismiss_result_ = IDCANCEL;
};

// Shows a new MessageDialog modally (owned by DialogOwnerWindow) and returns the tag of the button
// pressed (kMessageFirstButton, kMessageOnlyButton, kMessageSecondButton), or kMessageNotShown.
int ShowMessageDialog(int button_count, const std::string& content, const std::string& title,
                      const std::string& first_button, const std::string& second_button);

// A box of one button, as ShowMessageDialog(1, ...), that shows `detail` below the content for the
// user to select and copy. Owned by `owner` when that is a window, else by DialogOwnerWindow().
int ShowMessageDialogWithDetail(HWND owner, const std::string& content, const std::string& title,
                                const std::string& detail, const std::string& button);

}  // namespace hall
