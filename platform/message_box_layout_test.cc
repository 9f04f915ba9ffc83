/*
 * Checks WrapText and LayOutBox against a fake font of fixed widths, so every expected line and
 * coordinate can be worked out by hand. Wrap cases compare whole lists of lines. Layout cases run
 * each box through ExpectWellFormed, which checks the placement rules any box must keep, and then
 * check its labels and line count. Further tests cover a short line centred on the icon, the width
 * a long text reaches, and which edge points ButtonAt counts as inside.
 */
#include "platform/message_box_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// A font of fixed widths: 7 pixels for an ASCII character, 14 for any other (a CJK character,
// "…", a byte that is not UTF-8).
int FakeWidth(std::string_view text) {
  int w = 0;
  for (char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    // Only lead bytes (0xC0 and up) add 14, and continuation bytes add 0, so a whole UTF-8
    // character counts once: the three bytes of 无 make 14 pixels.
    w += b < 0x80 ? 7 : b >= 0xC0 ? 14 : 0;
  }
  return w;
}

// Line height 20, which makes LayOutBox's buttons max(28, 20 + 8) = 28 tall.
const BoxFont kFont = {20, FakeWidth};

TEST(WrapTextTest, BreaksWhereALineMayBreakAndCutsOnlyWhereItMust) {
  struct Case {
    const char* name;
    std::string text;
    // With FakeWidth, 70 holds ten ASCII or five CJK characters. In "hello world again", "hello
    // world" is 77 wide, so the line breaks at the last allowed place, the 'w' after the space,
    // and the trailing space is trimmed to leave "hello".
    int max_width;
    size_t max_lines;
    std::vector<std::string> lines;
  };
  // One extra line tells WrapText something was left out: with one line allowed, "abcdefghij"
  // fills 70 and "x" makes a second line. The ellipsis (14) then needs the first line cut to 56,
  // giving "abcdefgh…".
  const Case cases[] = {
      {"fits", "参数无效", 420, 24, {"参数无效"}},
      {"empty text is one empty line", "", 70, 24, {""}},
      {"each newline ends a line, two leave an empty one", "a\n\nb", 70, 24, {"a", "", "b"}},
      {"the question keeps its blank line and its leading space",
       "无法删除文件 /d/b.bin, 错误代码=1\n\n 是否忽略?",
       420,
       24,
       {"无法删除文件 /d/b.bin, 错误代码=1", "", " 是否忽略?"}},
      {"at spaces, which are dropped", "hello world again", 70, 24, {"hello", "world", "again"}},
      {"many spaces at a break", "aaaa    bbbb", 70, 24, {"aaaa", "bbbb"}},
      {"a path after its slashes and dashes, a long name cut",
       "/home/user/a-very/longname.bin",
       70,
       24,
       {"/home/", "user/a-", "very/", "longname.b", "in"}},
      {"between CJK characters, never inside one", "无法删除文件", 70, 24, {"无法删除文", "件"}},
      {"on either side of a CJK character", "ab无c", 21, 24, {"ab", "无c"}},
      {"before a CJK character rather than at an earlier place",
       "a/bcd无",
       42,
       24,
       {"a/bcd", "无"}},
      {"before a space rather than at an earlier place", "a/bcd efg", 35, 24, {"a/bcd", "efg"}},
      {"a character wider than the line still goes in", "无无", 10, 24, {"无", "无"}},
      {"bytes that are not UTF-8 count one each", "a\xff\xe6\x97", 28, 24, {"a\xff", "\xe6\x97"}},
      {"exactly as many lines as allowed: nothing cut", "a\nb", 70, 2, {"a", "b"}},
      {"more lines than allowed: the last says so", "a\nb\nc\nd", 70, 2, {"a", "b…"}},
      {"the ellipsis takes the place of what does not fit", "abcdefghij\nx", 70, 1, {"abcdefgh…"}},
      {"the ellipsis after a cut CJK line", "无法删除文件", 70, 1, {"无法删除…"}},
      {"no lines allowed", "a", 70, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WrapText(c.text, c.max_width, FakeWidth, c.max_lines), c.lines);
  }
}

// 500 folders make far more than 24 lines, so the result is cut to exactly kBoxMaxLines, and each
// line stays within 420 even with the ellipsis.
TEST(WrapTextTest, AVeryLongPathIsCutToTheMostLinesAllowed) {
  std::string path = "无法删除文件 ";
  for (int i = 0; i < 500; ++i)
    path += "/folder" + std::to_string(i);
  const std::vector<std::string> lines = WrapText(path, 420, FakeWidth, kBoxMaxLines);
  ASSERT_EQ(lines.size(), kBoxMaxLines);
  for (const std::string& line : lines)
    EXPECT_LE(FakeWidth(line), 420) << line;
  EXPECT_TRUE(lines.back().ends_with("…"));
}

// What every box must be, whatever its text: everything inside the window and apart.
void ExpectWellFormed(const BoxLayout& box) {
  const BoxRect window = {0, 0, box.width, box.height};
  const auto inside = [&window](const BoxRect& r) {
    // Inside means a kBoxMargin gap from every side of the window, not just containment.
    return r.x >= window.x + kBoxMargin && r.y >= window.y + kBoxMargin &&
           r.x + r.w <= window.w - kBoxMargin && r.y + r.h <= window.h - kBoxMargin;
  };
  EXPECT_TRUE(inside(box.icon));
  ASSERT_FALSE(box.lines.empty());
  int text_bottom = 0;
  for (size_t i = 0; i < box.lines.size(); ++i) {
    const BoxLayout::Line& line = box.lines[i];
    SCOPED_TRACE(line.text);
    EXPECT_GE(line.x, box.icon.x + box.icon.w) << "text over the icon";
    EXPECT_LE(FakeWidth(line.text), kBoxMaxTextWidth);
    EXPECT_TRUE(inside({line.x, line.y, FakeWidth(line.text), kFont.line_height}));
    if (i > 0) {
      EXPECT_EQ(line.y, box.lines[i - 1].y + kFont.line_height);
    }
    text_bottom = line.y + kFont.line_height;
  }
  ASSERT_FALSE(box.buttons.empty());
  const BoxRect& first = box.buttons.front().rect;
  const BoxRect& last = box.buttons.back().rect;
  // A row below the text and the icon, centred.
  EXPECT_GE(first.y, text_bottom);
  EXPECT_GE(first.y, box.icon.y + box.icon.h);
  // One pixel of slack, since LayOutBox halves the spare width with integer division.
  EXPECT_LE(std::abs(first.x - (box.width - (last.x + last.w))), 1);
  for (size_t i = 0; i < box.buttons.size(); ++i) {
    const BoxRect& r = box.buttons[i].rect;
    SCOPED_TRACE(box.buttons[i].label);
    EXPECT_TRUE(inside(r));
    EXPECT_EQ(r.y, first.y);
    EXPECT_GE(r.w, FakeWidth(box.buttons[i].label) + 8) << "label wider than its button";
    EXPECT_GE(r.h, kFont.line_height);
    if (i > 0) {
      EXPECT_GT(r.x, box.buttons[i - 1].rect.x + box.buttons[i - 1].rect.w) << "buttons touch";
    }
  }
  // The margin below the buttons is exactly kBoxMargin, so the window has no extra space at its
  // bottom.
  EXPECT_EQ(last.y + last.h + kBoxMargin, box.height);
}

TEST(LayOutBoxTest, EachBoxHoldsItsIconTextAndButtonsInsideTheWindow) {
  std::string long_path = "无法删除文件 ";
  for (int i = 0; i < 40; ++i)
    long_path += "/folder" + std::to_string(i);
  struct Case {
    const char* name;
    BoxKind kind;
    std::string text;
    std::vector<std::string> labels;
    // 0 leaves the line count unchecked, for the long path whose count depends on the wrap.
    size_t line_count;
  };
  const Case cases[] = {
      {"short message", BoxKind::kMessage, "参数无效", {"确定"}, 1},
      {"one letter", BoxKind::kMessage, "x", {"确定"}, 1},
      {"question",
       BoxKind::kQuestion,
       "无法删除文件 /d/b.bin, 错误代码=1\n\n 是否忽略?",
       {"是", "否"},
       3},
      {"question about a long path",
       BoxKind::kQuestion,
       long_path + ", 错误代码=1\n\n 是否忽略?",
       {"是", "否"},
       0},
      {"message of many lines", BoxKind::kMessage, "1\n2\n3\n4\n5", {"确定"}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BoxLayout box = LayOutBox(c.kind, c.text, kFont);
    ExpectWellFormed(box);
    std::vector<std::string> labels;
    for (const BoxLayout::Button& b : box.buttons)
      labels.push_back(b.label);
    EXPECT_EQ(labels, c.labels);
    if (c.line_count != 0) {
      EXPECT_EQ(box.lines.size(), c.line_count);
    }
  }
}

TEST(LayOutBoxTest, ALongTextWrapsToTheWidestLineAllowedAndAShortOneStandsByTheIcon) {
  std::string long_path = "无法删除文件 ";
  for (int i = 0; i < 40; ++i)
    long_path += "/folder" + std::to_string(i);
  const BoxLayout wide = LayOutBox(BoxKind::kQuestion, long_path, kFont);
  EXPECT_GT(wide.lines.size(), 3u);
  // The width is text_x (60) plus the widest line plus kBoxMargin, so these bounds keep the widest
  // line between 363 and 420 pixels, at most three CJK characters short of the limit.
  EXPECT_LE(wide.width, wide.lines[0].x + kBoxMaxTextWidth + kBoxMargin);
  EXPECT_GT(wide.width, wide.lines[0].x + kBoxMaxTextWidth - 14 * 3) << "wraps far too early";

  // One line: level with the middle of the icon.
  const BoxLayout one = LayOutBox(BoxKind::kMessage, "参数无效", kFont);
  ASSERT_EQ(one.lines.size(), 1u);
  // Text height 20 gives y = 16 + (32 - 20) / 2 = 22, so the line's middle 22 + 10 meets the
  // icon's middle 16 + 16 = 32.
  EXPECT_EQ(one.lines[0].y + kFont.line_height / 2, one.icon.y + one.icon.h / 2);
  // The window is no smaller than needed for a short text, nor much larger.
  EXPECT_LT(one.width, 320);
  EXPECT_LT(one.height, 120);
}

TEST(LayOutBoxTest, ButtonAtFindsTheButtonUnderAPointAndNoneBetweenThem) {
  const BoxLayout box = LayOutBox(BoxKind::kQuestion, "是否忽略?", kFont);
  ASSERT_EQ(box.buttons.size(), 2u);
  const BoxRect yes = box.buttons[0].rect;
  const BoxRect no = box.buttons[1].rect;
  struct Case {
    int x;
    int y;
    int button;
  };
  // Rects are half-open: x and y are inside, x + w and y + h are outside, so these points fall
  // just on each side of each border.
  const Case cases[] = {
      {yes.x + yes.w / 2, yes.y + yes.h / 2, 0},
      {yes.x, yes.y, 0},
      {yes.x + yes.w - 1, yes.y + yes.h - 1, 0},
      {yes.x + yes.w, yes.y, -1},
      {yes.x - 1, yes.y, -1},
      {yes.x, yes.y - 1, -1},
      {yes.x, yes.y + yes.h, -1},
      {no.x + no.w / 2, no.y + no.h / 2, 1},
      {no.x + no.w - 1, no.y, 1},
      {box.icon.x + 1, box.icon.y + 1, -1},
      {box.lines[0].x, box.lines[0].y, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(box.ButtonAt(c.x, c.y), c.button);
  }
}

}  // namespace
}  // namespace platform
