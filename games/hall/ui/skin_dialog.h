// What the hall's skin windows share: the folder their skins sit in, the window style of their
// dialogs, and the one way a dialog is shown (made, centred, run modally).
//
// ShowSkinDialog serves dialogs of both lifetimes: one on the caller's stack, and one on the heap
// that deletes itself when its window ends (OnFinalMessage). It never touches the dialog once its
// window has ended, neither after a failed Create nor after the modal loop.
#pragma once

#include <functional>
#include <optional>

#include "skinui/window_wnd.h"

namespace hall {

// The folder of every hall skin, below the program folder.
inline constexpr char kSkinFolder[] = "tarvixresource\\";

// The style of every hall dialog: a visible popup with caption, border and system menu.
inline constexpr DWORD kDialogStyle =
    WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU;
static_assert(kDialogStyle == 0x96C80000);

// How a dialog's window is made, all but its owner: Create's title, styles and size. A size of
// 0 x 0 leaves it to the skin.
struct DialogFrame {
  const char* title = "";
  DWORD style = kDialogStyle;
  DWORD ex_style = 0;
  int width = 0;
  int height = 0;
};

// Makes `dialog`'s window owned by `owner` (as given: the caller decides what a gone or missing
// owner means), centres it on its owner (or on the screen without one), runs `before_loop` with
// its handle, then runs it modally until it closes. Returns the value it closed with, or nullopt
// when the window could not be made (`before_loop` is not run then).
// REQUIRES: the window thread; `dialog` has no window yet.
std::optional<UINT> ShowSkinDialog(skinui::CWindowWnd& dialog, HWND owner,
                                   const DialogFrame& frame = {},
                                   const std::function<void(HWND)>& before_loop = {});

}  // namespace hall
