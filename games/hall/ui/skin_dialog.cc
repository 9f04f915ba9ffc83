/*
 * Creates the dialog's window with the frame's title, styles and size, centres it, runs the
 * optional hook with the handle, and returns the value the modal loop closed with.
 */
#include "games/hall/ui/skin_dialog.h"

namespace hall {

std::optional<UINT> ShowSkinDialog(skinui::CWindowWnd& dialog, HWND owner, const DialogFrame& frame,
                                   const std::function<void(HWND)>& before_loop) {
  const HWND window = dialog.Create(owner, frame.title, frame.style, frame.ex_style, 0, 0,
                                    frame.width, frame.height);
  if (window == nullptr)
    return std::nullopt;  // a dialog that deletes itself is gone already
  dialog.CenterWindow();
  if (before_loop)
    before_loop(window);
  return dialog.ShowModal();
}

}  // namespace hall
