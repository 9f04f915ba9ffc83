#include "skinui/text_fit.h"

#include <gtest/gtest.h>

#include "skinui/utf8.h"

namespace skinui {
namespace {

// A font of the test's own: an ASCII character 7 pixels wide, any other character 14, and the
// ellipsis 10.
int Measure(const std::string& text) {
  int width = 0;
  for (char32_t c : DecodeUtf8(text))
    width += c == U'…' ? 10 : c < 0x80 ? 7 : 14;
  return width;
}

TEST(TextFitTest, ATextTooWideEndsInTheMarkAfterTheWholeCharactersThatFit) {
  struct Case {
    const char* text;
    int width;
    const char* fitted;
  } cases[] = {
      {"", 0, ""},
      {"", -1, ""},                               // nothing to cut, whatever the room
      {"abc", 21, "abc"},                         // exactly as wide: left as it is
      {"abcd", 21, "a…"},                         // 7 + 10 fits, 14 + 10 does not
      {"abcd", 27, "ab…"},                        // 14 + 10 = 24
      {"九人赛10号(100009)", 126, "九人赛10号(100009)"},  // 42 + 14 + 14 + 56
      {"九人赛10号(100009)", 96, "九人赛10号(1…"},         // 84 + 10; one more is 101
      {"九人赛", 41, "九人…"},                     // 28 + 10 = 38, never half a character
      {"九人赛", 23, "…"},                         // nothing fits beside the mark
      {"九人赛", 5, "…"},                          // not even the mark: it is still all there is
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.width));
    EXPECT_EQ(FitWithEllipsis(c.text, c.width, Measure), c.fitted);
  }
}

}  // namespace
}  // namespace skinui
