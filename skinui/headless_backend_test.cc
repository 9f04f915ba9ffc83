// What the headless backend records of a label cut to its box with "endellipsis", measured with
// its fixed advances (font size 12: 6 pixels for an ASCII character, 12 for any other, "…" among
// them).
#include "skinui/headless_backend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skinui/label.h"
#include "skinui/test_driver.h"
#include "skinui/test_window.h"

namespace skinui {
namespace {

// The texts drawn by the last paint of `w`.
std::vector<std::string> DrawnTexts(SkinTestWindow& w) {
  // Invalidating first makes the Paint below a fresh paint of the window, so ops() holds what that
  // paint drew and not an older one.
  w.GetPaintManager().Invalidate();
  w.GetPaintManager().Paint();
  std::vector<std::string> texts;
  // HeadlessWindowOf gives null for a window the headless backend did not make, and the result is
  // used without a check, so the window must be a headless one.
  for (const DrawOp& op : HeadlessWindowOf(w.GetHWND())->ops()) {
    // Fills, borders and images are dropped; the texts keep their drawing order.
    if (op.kind == DrawOp::kText)
      texts.push_back(op.text);
  }
  return texts;
}

TEST(HeadlessBackendTest, ALabelWithAnEndEllipsisIsDrawnCutToItsBox) {
  struct Case {
    const char* name;
    const char* attributes;  // of the label, beside its width, text and font
    std::string text;
    int width;
    std::vector<std::string> drawn;
  };
  // Traced with 6 per ASCII byte and 12 for any other character: "九人赛10号(" takes 36+12+12+6 = 66,
  // "100" brings it to 84 and "…" to 96, and one more "0" would make 102 > 100. "ab…" is 24 of 30,
  // because "ab积…" would need 36. The pair "\xE7\xA7" counts as one character of 12, so
  // "a\xE7\xA7…" is exactly 30. Padding 20 + 4 leaves 35 of 59, as in the 35 case.
  const Case cases[] = {
      {"fits whole", "endellipsis=\"true\"", "abc", 40, {"abc"}},
      {"fits to the pixel", "endellipsis=\"true\"", "积分赛", 36, {"积分赛"}},
      {"one pixel short: the end gives way to the ellipsis", "endellipsis=\"true\"", "积分赛", 35,
       {"积…"}},
      {"a plan's title in the tree's column", "endellipsis=\"true\"", "九人赛10号(100009)", 100,
       {"九人赛10号(100…"}},
      {"the room of half a character is left empty, never half drawn", "endellipsis=\"true\"",
       "ab积分赛", 30, {"ab…"}},
      {"only the ellipsis fits", "endellipsis=\"true\"", "积分赛", 12, {"…"}},
      {"too narrow even for the ellipsis: the ellipsis, all there is to say", "endellipsis=\"true\"",
       "积分赛", 11, {"…"}},
      {"a malformed sequence is cut whole, as the decoder reads it", "endellipsis=\"true\"",
       "a\xE7\xA7" "bcdef", 24, {"a…"}},
      {"after a malformed sequence", "endellipsis=\"true\"", "a\xE7\xA7" "bcdef", 30,
       {"a\xE7\xA7…"}},
      {"within the text padding", "endellipsis=\"true\" textpadding=\"20,0,4,0\"", "积分赛", 59,
       {"积…"}},
      {"markup is not measured", "endellipsis=\"true\" showhtml=\"true\"",
       "{x 50}九人赛10号(100009){/x}", 100, {"九人赛10号(100…"}},
      {"without endellipsis the text goes whole to the box", "", "积分赛", 12, {"积分赛"}},
      {"a text of several lines is wrapped, not cut", "endellipsis=\"true\" multiline=\"true\"",
       "积分赛", 12, {"积分赛"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The label takes its width from the case and the empty Control beside it takes the rest of
    // the row; the default font of size 12 gives the advances the cases are traced with.
    SkinTestWindow w("<Window><Font id=\"0\" size=\"12\" default=\"true\"/><HorizontalLayout>"
                     "<Label name=\"l\" width=\"" + std::to_string(c.width) + "\" " +
                     c.attributes + "/><Control/></HorizontalLayout></Window>");
    w.Open();
    TestDriver().RunUntilIdle();
    // The text is set after the window is open and idle, so what DrawnTexts records comes from
    // this text and this width.
    TestDriver::Find(w, "l")->SetText(c.text.c_str());
    EXPECT_EQ(DrawnTexts(w), c.drawn);
    // Each case gets its own window, so no paint of one case leaks into the next.
    w.DestroyWindow();
  }
}

}  // namespace
}  // namespace skinui
