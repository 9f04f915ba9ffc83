// UTF-8 and UTF-16 (char16_t) for the hall: the whole-text conversions are the project's own
// (platform/utf8.h: every malformed subpart becomes one U+FFFD); what the hall adds are the
// buffer forms, which write only whole characters (a surrogate pair or a multi-byte sequence is
// never split) and always terminate the output when it has room for anything at all.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/utf8.h"

namespace hall {

inline constexpr char16_t kReplacementChar = platform::kReplacementCharacter;

using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;

// `utf16` with every unpaired surrogate replaced by U+FFFD.
std::u16string SanitizeUtf16(std::u16string_view utf16);

// Writes as many whole characters of `utf16` as fit into `out` (out_size bytes including the
// terminating zero) as UTF-8 and terminates it. Returns the bytes written without the
// terminator. With out_size 0 nothing is written.
size_t EncodeUtf8(std::u16string_view utf16, char* out, size_t out_size);

// Copies as many whole characters of `utf16` as fit into `out` (out_size units including the
// terminating zero; a surrogate pair is kept together) and terminates it. Returns the units
// written without the terminator. With out_size 0 nothing is written.
size_t CopyUtf16(std::u16string_view utf16, char16_t* out, size_t out_size);

// Length in units of a zero-terminated UTF-16 text.
size_t Utf16Length(const char16_t* text);

}  // namespace hall
