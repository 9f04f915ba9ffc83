// The lenient decimal reader of the settings, skins, game files and version texts: a number read
// as C's atoi reads it, without atoi's undefined behaviour on numbers out of range.
//
// Nothing here calls the operating system; it sits in platform/ beside byte_order.h, where every
// layer that reads such text can reach it.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

namespace platform {

// Blanks (' ', '\t' to '\r') are skipped, then an optional sign and the longest run of digits are
// read; anything after them is ignored. 0 when no digit follows. A number out of the range of
// int32 is held at its nearer end.
constexpr int32_t ReadDecimalLikeAtoi(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    negative = text[i++] == '-';
  // Digits are added up only until the value is out of range, so any length of digits is safe.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > kLimit)
      magnitude = kLimit;
  }
  if (negative)
    return static_cast<int32_t>(-magnitude);
  return magnitude >= kLimit ? std::numeric_limits<int32_t>::max()
                             : static_cast<int32_t>(magnitude);
}

}  // namespace platform
