// UTF-8 in the controls, which hold and draw it: the project's decoder (platform/utf8.h), and the
// caret's walk over the text. The walk steps from one byte that begins a sequence to the next, so
// a caret never stands inside a character; in a malformed text a stray continuation byte goes
// with the character before it, where the decoder reads it as a U+FFFD of its own (texts set
// through the hall's control text helper are always well formed).
#pragma once

#include <string>
#include <string_view>

#include "platform/utf8.h"

namespace skinui {

using platform::DecodeUtf8;

// Length of `text` without its last character (0 for an empty text).
size_t DropLastCharacter(std::string_view text);
// The character boundaries after and before byte offset `at` (a boundary itself): a boundary is
// any byte that does not continue a sequence, so a malformed text is still walked and never split
// inside a sequence. Both stay within 0..text.size().
size_t NextCharacter(std::string_view text, size_t at);
size_t PreviousCharacter(std::string_view text, size_t at);

}  // namespace skinui
