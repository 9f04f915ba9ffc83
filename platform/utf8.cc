/*
 * Converts text between UTF-8, UTF-16 and code points. Each decoder returns the code, the number
 * of units it consumed and whether they were valid. Bad input becomes kReplacementCharacter, so
 * the loops always advance by at least one unit. The encoders likewise write the replacement for
 * surrogates and values above U+10FFFF.
 */
#include "platform/utf8.h"

#include <cstdint>

namespace platform {
namespace {

bool IsSurrogate(char32_t c) {
  return c >= 0xD800 && c <= 0xDFFF;
}
bool IsHighSurrogate(char32_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char32_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}
bool IsCharacter(char32_t c) {
  return c <= 0x10FFFF && !IsSurrogate(c);
}

}  // namespace

// Requires at < utf8.size(); the lead byte is read unchecked.
DecodedCharacter DecodeUtf8At(std::string_view utf8, size_t at) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(utf8[k]); };
  const uint8_t lead = byte(at);
  if (lead < 0x80)
    return {lead, 1, true};
  // The length the lead byte announces, and the range of the second byte: narrowing it is what
  // rules out overlong forms (E0, F0), surrogates (ED) and code points above U+10FFFF (F4).
  size_t length = 0;
  char32_t code = 0;
  uint8_t second_low = 0x80, second_high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
    if (lead == 0xE0)
      second_low = 0xA0;
    if (lead == 0xED)
      second_high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
    if (lead == 0xF0)
      second_low = 0x90;
    if (lead == 0xF4)
      second_high = 0x8F;
  } else {
    return {kReplacementCharacter, 1, false};  // C0, C1, F5..FF or a continuation byte
  }
  size_t taken = 1;
  for (; taken < length; ++taken) {
    // A sequence cut off by the end reports only the bytes present, e.g. a trailing E4 B8 gives
    // size 2.
    if (at + taken >= utf8.size())
      return {kReplacementCharacter, taken, false};
    const uint8_t c = byte(at + taken);
    const uint8_t low = taken == 1 ? second_low : 0x80;
    const uint8_t high = taken == 1 ? second_high : 0xBF;
    // A bad continuation byte is not counted, so the next call reads it as a new lead: E4 41 gives
    // a replacement of size 1, then 'A'.
    if (c < low || c > high)
      return {kReplacementCharacter, taken, false};
    // For E4 B8 AD: code 0x4, then 0x138, then 0x4E2D.
    code = (code << 6) | (c & 0x3F);
  }
  return {code, length, true};
}

DecodedCharacter DecodeUtf16At(std::u16string_view utf16, size_t at) {
  const char32_t unit = utf16[at];
  // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
  if (IsHighSurrogate(unit) && at + 1 < utf16.size() && IsLowSurrogate(utf16[at + 1])) {
    const char32_t code = 0x10000 + ((unit - 0xD800) << 10) + (utf16[at + 1] - 0xDC00);
    return {code, 2, true};
  }
  // An unpaired surrogate consumes one unit and decodes as the replacement.
  if (IsSurrogate(unit))
    return {kReplacementCharacter, 1, false};
  return {unit, 1, true};
}

std::u32string DecodeUtf8(std::string_view utf8) {
  std::u32string out;
  // Decoding never yields more code points than there are bytes.
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const DecodedCharacter c = DecodeUtf8At(utf8, i);
    out.push_back(c.code);
    i += c.size;
  }
  return out;
}

void AppendUtf8(char32_t code, std::string* out) {
  if (!IsCharacter(code))
    code = kReplacementCharacter;
  if (code < 0x80) {
    out->push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (code >> 6)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (code >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (code >> 18)));
    out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

void AppendUtf16(char32_t code, std::u16string* out) {
  if (!IsCharacter(code))
    code = kReplacementCharacter;
  if (code < 0x10000) {
    out->push_back(static_cast<char16_t>(code));
  } else {
    // 0x1F600 becomes 0xF600, so the high unit is 0xD800 + 0x3D and the low unit is 0xDC00 +
    // 0x200.
    code -= 0x10000;
    out->push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
    out->push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
  }
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  // No sequence yields more UTF-16 units than its UTF-8 bytes; four bytes give two units.
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const DecodedCharacter c = DecodeUtf8At(utf8, i);
    AppendUtf16(c.code, &out);
    i += c.size;
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  // Each UTF-16 unit yields at most three bytes: a pair gives four, and a lone surrogate gives the
  // three-byte replacement.
  out.reserve(utf16.size() * 3);
  for (size_t i = 0; i < utf16.size();) {
    const DecodedCharacter c = DecodeUtf16At(utf16, i);
    AppendUtf8(c.code, &out);
    i += c.size;
  }
  return out;
}

}  // namespace platform
