#include "platform/decimal_text.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(ReadDecimalLikeAtoiTest, ReadsAsAtoiAndHoldsTheEndsOfInt32) {
  struct Case {
    const char* text;
    int32_t want;
  } cases[] = {
      {"", 0},
      {"abc", 0},
      {"-", 0},
      {"+-1", 0},
      {"42", 42},
      {"  \t\n\v\f\r42", 42},  // every blank atoi skips
      {"- 1", 0},              // no blank after the sign
      {"+7", 7},
      {"-7", -7},
      {"12abc", 12},  // the digits up to the first other character
      {"007", 7},
      {"3.9", 3},
      {"2147483647", 2147483647},
      {"2147483648", 2147483647},  // one past the top
      {"-2147483648", -2147483647 - 1},
      {"-2147483649", -2147483647 - 1},
      {"99999999999999999999999999", 2147483647},
      {"-99999999999999999999999999", -2147483647 - 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReadDecimalLikeAtoi(c.text), c.want) << '"' << c.text << '"';
  static_assert(ReadDecimalLikeAtoi(" -12x") == -12);
}

}  // namespace
}  // namespace platform
