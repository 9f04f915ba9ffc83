// Where everything of a message box window goes, worked out apart from any window system so it
// can be checked without a display. The window system only measures text in its font and draws
// what the layout says:
//
//   +-------------------------------------------------+
//   |  kMargin                                        |
//   |  +------+  first line of the text               |
//   |  | icon |  a line too long for kMaxTextWidth is |
//   |  +------+  wrapped                              |
//   |                                                 |
//   |            [  是  ]    [  否  ]                 |  buttons centred, the default first
//   +-------------------------------------------------+
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct BoxRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;

  bool Contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
  bool operator==(const BoxRect&) const = default;
};

// The width in pixels of a UTF-8 text in the box's font.
using TextWidth = std::function<int(std::string_view)>;

// Splits `text` into lines no wider than `max_width`. Each '\n' ends a line (so "\n\n" leaves an
// empty one). A longer line is broken at the last place that keeps it within the width: after a
// space, '/', '\\', ',' or '-', or on either side of a CJK character; a run with no such place
// (a long name) is cut between two characters. Spaces at a break are dropped. At most
// `max_lines` lines: the rest of the text is left out and the last line ends with "…" to say
// so. What is not UTF-8 counts as one character for each malformed subpart (platform/utf8.h).
std::vector<std::string> WrapText(std::string_view text, int max_width, const TextWidth& width,
                                  size_t max_lines);

enum class BoxKind {
  kMessage,   // one button, "确定"
  kQuestion,  // "是" and "否"
};

struct BoxFont {
  int line_height = 0;  // from one line's top to the next one's
  TextWidth width;
};

struct BoxLayout {
  struct Line {
    std::string text;  // may be empty: nothing to draw
    int x = 0;
    int y = 0;  // top
  };
  struct Button {
    std::string label;
    BoxRect rect;
  };

  int width = 0;
  int height = 0;
  BoxRect icon;
  std::vector<Line> lines;
  // Left to right. The first is the default one (OK, Yes); the last (OK, No) is the answer of
  // Escape and of the window's close.
  std::vector<Button> buttons;

  // The button at a point of the window, or -1.
  int ButtonAt(int x, int y) const;
};

inline constexpr int kBoxMargin = 16;
inline constexpr int kBoxIconSize = 32;
inline constexpr int kBoxMaxTextWidth = 420;
// A text longer than this (a very long path) is cut rather than making the box taller than a
// screen.
inline constexpr size_t kBoxMaxLines = 24;

BoxLayout LayOutBox(BoxKind kind, std::string_view text, const BoxFont& font);

}  // namespace platform
