// UTF-8 / UTF-16 conversions for UTF-16 files and paths, over the project's one codec
// (platform/utf8.h): malformed input becomes U+FFFD, so no character is ever cut in half.
#pragma once

#include <string>
#include <string_view>

#include "platform/utf8.h"

namespace xmldoc {

using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;

// UTF-16LE bytes (no byte-order mark handling; an odd last byte is dropped) to UTF-8.
std::string Utf16LeBytesToUtf8(std::string_view bytes);
// UTF-8 to UTF-16LE bytes.
std::string Utf8ToUtf16LeBytes(std::string_view text);

}  // namespace xmldoc
