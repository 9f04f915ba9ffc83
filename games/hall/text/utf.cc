/*
 * Buffer-bounded UTF-16 and UTF-8 writers built on the platform decoder, which yields one code
 * point and its width in units at each position.
 */
#include "games/hall/text/utf.h"

namespace hall {

std::u16string SanitizeUtf16(std::u16string_view utf16) {
  std::u16string out;
  out.reserve(utf16.size());
  // Each step advances by the decoded width, so a surrogate pair is read and written whole.
  for (size_t i = 0; i < utf16.size();) {
    const platform::DecodedCharacter c = platform::DecodeUtf16At(utf16, i);
    platform::AppendUtf16(c.code, &out);
    i += c.size;
  }
  return out;
}

size_t EncodeUtf8(std::u16string_view utf16, char* out, size_t out_size) {
  if (out_size == 0)
    return 0;
  size_t written = 0;
  std::string character;
  for (size_t i = 0; i < utf16.size();) {
    const platform::DecodedCharacter c = platform::DecodeUtf16At(utf16, i);
    i += c.size;
    character.clear();
    platform::AppendUtf8(c.code, &character);
    // One byte is kept for the terminator: with out_size 4, a 3-byte character fits (0+3 > 3 is
    // false), but a second one would not.
    if (written + character.size() > out_size - 1)
      break;
    character.copy(out + written, character.size());
    written += character.size();
  }
  out[written] = 0;
  return written;
}

size_t CopyUtf16(std::u16string_view utf16, char16_t* out, size_t out_size) {
  if (out_size == 0)
    return 0;
  size_t written = 0;
  for (size_t i = 0; i < utf16.size();) {
    const platform::DecodedCharacter c = platform::DecodeUtf16At(utf16, i);
    // The same test keeps the terminator's unit free and keeps a pair from being split.
    if (written + c.size > out_size - 1)
      break;
    if (c.valid) {
      utf16.copy(out + written, c.size, i);
    } else {
      // An invalid unit is written as one replacement character.
      out[written] = kReplacementChar;
    }
    written += c.size;
    i += c.size;
  }
  out[written] = 0;
  return written;
}

size_t Utf16Length(const char16_t* text) {
  size_t n = 0;
  while (text[n] != 0)
    ++n;
  return n;
}

}  // namespace hall
