// The value of one hexadecimal digit, for the readers of escaped and hex-written bytes (the
// registry file, XML character references, update-server addresses, the fake game's options).
//
// Nothing here calls the operating system; it sits in platform/ beside byte_order.h, where every
// layer that reads such text can reach it.
#pragma once

namespace platform {

// 0 to 15 for '0'-'9', 'a'-'f' and 'A'-'F'; -1 for any other character.
constexpr int HexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

}  // namespace platform
