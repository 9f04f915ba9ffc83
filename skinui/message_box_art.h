// The images of the library's own message box, compiled into the library: drawn by
// art/message_box.py (in the hall's palette) and embedded at build time by art/embed_images.cmake.
// The box registers them with its window under these skin names before it is first painted.
#pragma once

#include <cstddef>

#include "skinui/embedded_image.h"

namespace skinui {

extern const EmbeddedImage kMessageBoxImages[];
extern const size_t kMessageBoxImagesCount;

inline constexpr char kMessageBoxInformationImage[] = "skinui/message_box/information.png";
inline constexpr char kMessageBoxWarningImage[] = "skinui/message_box/warning.png";
inline constexpr char kMessageBoxErrorImage[] = "skinui/message_box/error.png";
inline constexpr char kMessageBoxQuestionImage[] = "skinui/message_box/question.png";
inline constexpr char kMessageBoxTitleImage[] = "skinui/message_box/title.png";
// Four faces side by side (normal, hot, pushed, disabled), each kMessageBoxButtonWidth wide.
inline constexpr char kMessageBoxOkButtonImage[] = "skinui/message_box/button_ok.png";
inline constexpr char kMessageBoxNoButtonImage[] = "skinui/message_box/button_no.png";
inline constexpr int kMessageBoxButtonWidth = 88;
inline constexpr int kMessageBoxButtonHeight = 30;
inline constexpr int kMessageBoxIconSide = 36;

}  // namespace skinui
