// The order in which Tab and Shift+Tab move the keyboard focus through a window: the order in
// which a person fills a form. First the fields (edits, and the other controls that take typing or
// pick a value) in their order on the screen, then the check boxes, then the default button, the
// other buttons and last the links (TabGroup, control.h), each group in its order on the screen.
//
// Only controls that take the focus count, while they are shown and enabled (a hidden or disabled
// container hides its children too). Left out as well: the rows of a drop list, which show only
// while it is open, and the buttons in the window's caption band (close, maximise), which stand
// for a title bar's own buttons that a desktop's Tab leaves out.
//
// The order on the screen is reading order: rows from the top, each row from the left. A control
// shares a row with the row's first (topmost) control when their tops are level or its vertical
// middle lies above that control's bottom. Controls at one place (not laid out yet) keep the order
// of the skin.
#pragma once

#include <vector>

#include "platform/win_types.h"

namespace skinui {

class CControlUI;

// The Tab order of the tree under `root`. `default_button` (may be null) comes first among the
// buttons; `caption_band` is the window's caption in client coordinates (empty: none).
std::vector<CControlUI*> TabOrder(CControlUI* root, const CControlUI* default_button,
                                  const RECT& caption_band);

// `controls` (in skin order) put in reading order, as TabOrder orders each group.
void SortInReadingOrder(std::vector<CControlUI*>& controls);

}  // namespace skinui
