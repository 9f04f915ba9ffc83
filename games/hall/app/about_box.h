// The About box (skin "about.xml"): the program's name and version, and one button that closes
// it. Shown modally from the main window.
#pragma once

#include "games/hall/ui/skin_dialog.h"
#include "skinui/window_impl_base.h"

namespace hall {

class AboutBox : public skinui::WindowImplBase {
 public:
  const char* GetWindowClassName() const override { return "TarvixAboutBox"; }
  skinui::CDuiString GetSkinFolder() override { return kSkinFolder; }
  skinui::CDuiString GetSkinFile() override { return "about.xml"; }
  void OnClick(skinui::TNotifyUI& msg) override;
  LRESULT ResponseDefaultKeyEvent(WPARAM key) override;

 protected:
  UINT GetDismissResult() const override { return IDOK; }
};

// The About box's window: a visible popup without a caption (the skin draws its own).
inline constexpr DWORD kAboutBoxStyle = WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

// Shows the About box modally, owned by `owner`; returns when it is closed.
void ShowAboutBox(HWND owner);

}  // namespace hall
