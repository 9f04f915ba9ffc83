// Text at the window boundary. The window library holds, measures and draws UTF-8, as the hall's
// own texts are: they go in as they are. What the hall keeps in the ANSI code page (code_page.h:
// account names as typed, saved passwords, file names) is converted here, where it meets the
// window library, and nowhere else.
#pragma once

#include <string>
#include <string_view>

namespace skinui {
class CControlUI;
}

namespace hall {

// Characters a control text may hold (in UTF-16 units); longer texts are cut at a whole
// character.
inline constexpr int kControlTextMaxUnits = 1023;

// Sets `utf8` as the control's text; null sets the empty text. A null control (a skin without
// it) is reported and skipped.
void SetControlTextUtf8(skinui::CControlUI* control, const char* utf8);

// Sets `ansi`, a text in the ANSI code page, as the control's text, as SetControlTextUtf8 does.
void SetControlTextAnsi(skinui::CControlUI* control, std::string_view ansi);

// The control's text as the window library holds it (UTF-8); empty for a null control.
std::string ControlTextUtf8(const skinui::CControlUI* control);

// The control's text in the ANSI code page (a character the code page lacks becomes '?'), as the
// hall reads what the user typed; empty for a null control.
std::string ControlTextAnsi(const skinui::CControlUI* control);

// `ansi` as the window library takes text: for an ANSI text that becomes part of a longer one
// (a file name inside a box's message).
std::string WindowTextOfAnsi(std::string_view ansi);

}  // namespace hall
