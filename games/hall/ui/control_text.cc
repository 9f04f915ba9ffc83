/*
 * Moves text between the hall's strings and skin controls, converting the ANSI code page only at
 * this boundary.
 */
#include "games/hall/ui/control_text.h"

#include "games/hall/text/text_convert.h"
#include "games/hall/text/utf.h"
#include "skinui/control.h"
#include "skinui/ui_log.h"

namespace hall {

void SetControlTextUtf8(skinui::CControlUI* control, const char* utf8) {
  if (control == nullptr) {
    // The first 60 bytes of the text are logged so the missing control can be found.
    skinui::UiLog("text for a control the skin does not have: " +
                  std::string(utf8 != nullptr ? utf8 : "").substr(0, 60));
    return;
  }
  char16_t wide[kControlTextMaxUnits + 1];
  // Passing through UTF-16 cuts the text at whole characters within 1023 units, so 1100 three-byte
  // characters come out as 1023 of them.
  CopyUtf16(Utf8ToUtf16(utf8 != nullptr ? utf8 : ""), wide, kControlTextMaxUnits + 1);
  control->SetText(Utf16ToUtf8(wide).c_str());
}

void SetControlTextAnsi(skinui::CControlUI* control, std::string_view ansi) {
  SetControlTextUtf8(control, WindowTextOfAnsi(ansi).c_str());
}

std::string ControlTextUtf8(const skinui::CControlUI* control) {
  return control != nullptr ? std::string(control->GetText()) : std::string();
}

std::string ControlTextAnsi(const skinui::CControlUI* control) {
  return control != nullptr ? Utf8ToAnsi(std::string_view(control->GetText())) : std::string();
}

std::string WindowTextOfAnsi(std::string_view ansi) {
  return AnsiToUtf8(ansi);
}

}  // namespace hall
