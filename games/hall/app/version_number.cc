/*
 * Packs dotted version text into one integer: each part is read as a decimal, clamped to
 * 0..kMaxVersionPart, and given 16 bits, the first part highest.
 */
#include "games/hall/app/version_number.h"

#include <algorithm>

#include "platform/decimal_text.h"

namespace hall {

uint16_t ReadVersionPart(std::string_view part) {
  const int64_t value = platform::ReadDecimalLikeAtoi(part);
  return static_cast<uint16_t>(std::clamp<int64_t>(value, 0, kMaxVersionPart));
}

uint64_t ReadVersionNumber(std::string_view text) {
  uint64_t number = 0;
  size_t start = 0;
  // After the last part, start passes the end, so missing parts stay 0; parts beyond kVersionParts
  // are ignored.
  for (int index = 0; index < kVersionParts && start <= text.size(); ++index) {
    size_t dot = text.find('.', start);
    if (dot == std::string_view::npos)
      dot = text.size();
    const int shift = 16 * (kVersionParts - 1 - index);
    number |= static_cast<uint64_t>(ReadVersionPart(text.substr(start, dot - start))) << shift;
    start = dot + 1;
  }
  return number;
}

}  // namespace hall
