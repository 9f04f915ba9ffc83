#include "platform/message_box_layout.h"

#include <algorithm>

#include "platform/utf8.h"

namespace platform {
namespace {

constexpr char kEllipsis[] = "…";
constexpr int kIconTextGap = 12;
constexpr int kTextButtonGap = 18;
constexpr int kButtonGap = 12;
constexpr int kButtonMinWidth = 80;
constexpr int kButtonPadding = 12;  // each side of a label
constexpr int kButtonMinHeight = 28;
constexpr int kMinWidth = 240;

// The labels the applier's people know from their desktops' boxes.
constexpr char kOkLabel[] = "确定";
constexpr char kYesLabel[] = "是";
constexpr char kNoLabel[] = "否";

// Ideographs, kana, hangul and full-width forms: a line may break on either side of each.
bool IsCjk(char32_t c) {
  return (c >= 0x2E80 && c < 0xA000) || (c >= 0xAC00 && c < 0xD7B0) ||
         (c >= 0xF900 && c < 0xFB00) || (c >= 0xFE30 && c < 0xFE50) ||
         (c >= 0xFF00 && c < 0xFFF0) || (c >= 0x20000 && c < 0x30000);
}

bool BreaksAfter(char32_t c) {
  return c == ' ' || c == '/' || c == '\\' || c == ',' || c == '-' || IsCjk(c);
}

std::string_view TrimTrailingSpaces(std::string_view s) {
  while (!s.empty() && s.back() == ' ')
    s.remove_suffix(1);
  return s;
}

// Appends the lines of one paragraph (no '\n' in it), stopping once `lines` holds `limit`.
void WrapParagraph(std::string_view p, int max_width, const TextWidth& width, size_t limit,
                   std::vector<std::string>* lines) {
  if (p.empty()) {
    lines->emplace_back();
    return;
  }
  size_t start = 0;
  while (start < p.size() && lines->size() < limit) {
    size_t last_break = 0;  // 0: none within this line yet
    int line_width = 0;
    char32_t previous = 0;
    size_t i = start;
    for (; i < p.size(); i += DecodeUtf8At(p, i).size) {
      const DecodedCharacter c = DecodeUtf8At(p, i);
      if (i > start && (BreaksAfter(previous) || c.code == ' ' || IsCjk(c.code)))
        last_break = i;
      line_width += width(p.substr(i, c.size));
      // The first character always goes in, however wide, so each line takes something.
      if (i > start && line_width > max_width)
        break;
      previous = c.code;
    }
    if (i >= p.size()) {
      lines->emplace_back(p.substr(start));
      return;
    }
    const size_t end = last_break > start ? last_break : i;
    lines->emplace_back(TrimTrailingSpaces(p.substr(start, end - start)));
    start = end;
    while (start < p.size() && p[start] == ' ')
      ++start;
  }
}

// `line` shortened by whole characters until it and the ellipsis after it fit.
std::string WithEllipsis(std::string line, int max_width, const TextWidth& width) {
  while (!line.empty() && width(line + kEllipsis) > max_width) {
    size_t last = 0;
    for (size_t i = 0; i < line.size(); i += DecodeUtf8At(line, i).size)
      last = i;
    line.erase(last);
  }
  return line + kEllipsis;
}

int WidthOf(const TextWidth& width, std::string_view text) {
  return text.empty() ? 0 : width(text);
}

}  // namespace

std::vector<std::string> WrapText(std::string_view text, int max_width, const TextWidth& width,
                                  size_t max_lines) {
  std::vector<std::string> lines;
  if (max_lines == 0)
    return lines;
  // One line more than may be shown tells whether anything is left out.
  const size_t limit = max_lines + 1;
  size_t start = 0;
  while (lines.size() < limit) {
    const size_t end = text.find('\n', start);
    WrapParagraph(text.substr(start, end == std::string_view::npos ? end : end - start), max_width,
                  width, limit, &lines);
    if (end == std::string_view::npos)
      break;
    start = end + 1;
  }
  if (lines.size() > max_lines) {
    lines.resize(max_lines);
    lines.back() = WithEllipsis(std::move(lines.back()), max_width, width);
  }
  return lines;
}

int BoxLayout::ButtonAt(int x, int y) const {
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (buttons[i].rect.Contains(x, y))
      return static_cast<int>(i);
  }
  return -1;
}

BoxLayout LayOutBox(BoxKind kind, std::string_view text, const BoxFont& font) {
  BoxLayout box;
  const int text_x = kBoxMargin + kBoxIconSize + kIconTextGap;
  const std::vector<std::string> lines = WrapText(text, kBoxMaxTextWidth, font.width, kBoxMaxLines);
  const int text_height = static_cast<int>(lines.size()) * font.line_height;
  // A short text stands level with the middle of the icon.
  int y = kBoxMargin + std::max(0, (kBoxIconSize - text_height) / 2);
  int text_width = 0;
  for (const std::string& line : lines) {
    text_width = std::max(text_width, WidthOf(font.width, line));
    box.lines.push_back({line, text_x, y});
    y += font.line_height;
  }
  box.icon = {kBoxMargin, kBoxMargin, kBoxIconSize, kBoxIconSize};

  std::vector<std::string> labels;
  if (kind == BoxKind::kMessage)
    labels = {kOkLabel};
  else
    labels = {kYesLabel, kNoLabel};
  const int button_height = std::max(kButtonMinHeight, font.line_height + 8);
  const int buttons_y = kBoxMargin + std::max(kBoxIconSize, text_height) + kTextButtonGap;
  int row_width = 0;
  for (const std::string& label : labels) {
    const int w = std::max(kButtonMinWidth, WidthOf(font.width, label) + 2 * kButtonPadding);
    box.buttons.push_back({label, {row_width, buttons_y, w, button_height}});
    row_width += w + kButtonGap;
  }
  row_width -= kButtonGap;

  box.width = std::max({kMinWidth, text_x + text_width + kBoxMargin, row_width + 2 * kBoxMargin});
  box.height = buttons_y + button_height + kBoxMargin;
  const int row_x = (box.width - row_width) / 2;
  for (BoxLayout::Button& button : box.buttons)
    button.rect.x += row_x;
  return box;
}

}  // namespace platform
