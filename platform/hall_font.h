// The font every text of the hall and its programs is drawn in: WenQuanYi Micro Hei, a CJK font
// Debian installs with fonts-wqy-microhei. One definition for the hall's windows and the
// applier's message boxes, which share no window library.
#pragma once

namespace platform {

inline constexpr char kHallFontFile[] = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

}  // namespace platform
