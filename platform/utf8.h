// UTF-8, decoded in one place for the whole project, and its conversions to and from UTF-16.
//
// Decoding is strict: a sequence is a character only in its shortest form and only for a code
// point that is neither a surrogate nor above U+10FFFF. Anything else is malformed, and each
// maximal subpart of it (the longest start of some valid sequence, else one byte) reads as one
// U+FFFD, so a malformed byte never swallows a valid character after it and two decoders of the
// same text always agree on where its characters are.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// One character of a text: its code (U+FFFD for a malformed sequence) and the bytes or units it
// takes (at least one).
struct DecodedCharacter {
  char32_t code = 0;
  size_t size = 0;
  bool valid = false;
};

// The character that starts at utf8[at]. REQUIRES: at < utf8.size().
DecodedCharacter DecodeUtf8At(std::string_view utf8, size_t at);
// The character that starts at utf16[at]: a surrogate pair, or one unit (an unpaired surrogate
// is malformed). REQUIRES: at < utf16.size().
DecodedCharacter DecodeUtf16At(std::u16string_view utf16, size_t at);

// Every character of `utf8`.
std::u32string DecodeUtf8(std::string_view utf8);

// Appends the UTF-8 (UTF-16) form of `code`; a surrogate or a code above U+10FFFF appends U+FFFD.
void AppendUtf8(char32_t code, std::string* out);
void AppendUtf16(char32_t code, std::u16string* out);

// Whole-text conversions; malformed input becomes U+FFFD as above.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace platform
