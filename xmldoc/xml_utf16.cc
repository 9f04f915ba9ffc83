/*
 * Converts between raw little-endian UTF-16 bytes and UTF-8 by packing or unpacking 16-bit units
 * around the platform codec.
 */
#include "xmldoc/xml_utf16.h"

#include <cstdint>

namespace xmldoc {

std::string Utf16LeBytesToUtf8(std::string_view bytes) {
  // Integer division drops an odd last byte.
  std::u16string units(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) {
    // Casting to uint8_t first prevents a negative char from sign-extending into the high byte.
    units[i] = static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                     (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
  }
  return Utf16ToUtf8(units);
}

std::string Utf8ToUtf16LeBytes(std::string_view text) {
  const std::u16string units = Utf8ToUtf16(text);
  std::string out;
  out.reserve(units.size() * 2);
  for (char16_t u : units) {
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
  }
  return out;
}

}  // namespace xmldoc
