// The mark of the control that has the keys, for the controls that show no caret or frame of their
// own (buttons, check boxes, links; an edit frames itself): a rounded ring, the hall's dark blue
// outside and white inside, so that it shows on the light panels and on the blue and orange button
// faces alike. Its picture (focus_mark_art.h) is drawn by art/focus_mark.py and compiled into the
// library.
#pragma once

#include "platform/win_types.h"

namespace skinui {

class CPaintManagerUI;
class RenderTarget;

// A plain frame in this colour stands in when the picture cannot be had.
inline constexpr DWORD kFocusMarkColour = 0xFF2C5C96;

// Registers the picture with a window under kFocusMarkImage (every window's paint manager does
// so as it takes its tree).
void AddFocusMarkImage(CPaintManagerUI& manager);

// Draws the mark just inside `rect` (a layout clips what spills out of a control). The corners
// shrink for a rectangle smaller than two of them.
void PaintFocusMark(RenderTarget& hdc, CPaintManagerUI& manager, const RECT& rect);

}  // namespace skinui
