/*
 * Draws a label's text and, for the progress control, a filled bar beneath it. CLabelUI holds a
 * font index, colours, a padding, DrawText style flags and a markup switch; its setters
 * invalidate, and SetAttribute maps skin attributes onto them. A paint strips markup in
 * GetDrawnText, shrinks the control by the padding in GetTextRect and hands both to one DrawText
 * call with the style flags, so wrapping and the end ellipsis are left to the render target.
 * CProgressUI keeps its value clamped between its bounds and fills the matching share of its
 * rectangle with an image or a colour.
 */
#include "skinui/label.h"

#include <strings.h>

#include <algorithm>

#include "skinui/attribute_parse.h"
#include "skinui/paint_manager.h"

namespace skinui {

CLabelUI::CLabelUI() = default;

const char* CLabelUI::GetClass() const {
  return "LabelUI";
}

void* CLabelUI::GetInterface(const char* name) {
  // Names compare without regard to case; any other name goes up the class chain.
  if (strcasecmp(name, "Label") == 0)
    return this;
  return CControlUI::GetInterface(name);
}

void CLabelUI::SetFont(int index) {
  font_ = index;
  Invalidate();
}

void CLabelUI::SetTextColor(DWORD argb) {
  text_colour_ = argb;
  Invalidate();
}

void CLabelUI::SetTextPadding(const RECT& padding) {
  text_padding_ = padding;
  Invalidate();
}

void CLabelUI::SetTextStyle(UINT style) {
  text_style_ = style;
  Invalidate();
}

void CLabelUI::SetShowHtml(bool show) {
  show_html_ = show;
  Invalidate();
}

RECT CLabelUI::GetTextRect() const {
  // Nothing holds the result inside the control: padding wider than the control gives an inverted
  // rectangle, which RectEmpty catches before drawing.
  return RECT{rect_.left + text_padding_.left, rect_.top + text_padding_.top,
              rect_.right - text_padding_.right, rect_.bottom - text_padding_.bottom};
}

std::string CLabelUI::GetDrawnText() const {
  const std::string text = GetText();
  // Without showhtml the text goes out exactly as set, braces and all.
  if (!show_html_)
    return text;
  std::string out;
  out.reserve(text.size());
  // Every "{...}" pair is removed and only "{n}" leaves a newline behind; for example "{x
  // 50}九人赛{/x}" becomes "九人赛". A "{" with no later "}" is kept as a plain character.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{') {
      const size_t close = text.find('}', i);
      if (close != std::string::npos) {
        // "{n}" is a line break.
        if (text.compare(i, close - i + 1, "{n}") == 0)
          out.push_back('\n');
        // The loop's ++i then steps past the "}".
        i = close;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

RECT CLabelUI::GetDrawnTextBox() const {
  const std::string text = GetDrawnText();
  const RECT box = GetTextRect();
  // An empty box or no text gives an all-zero rectangle rather than one at the box's corner.
  if (text.empty() || manager_ == nullptr || RectEmpty(box))
    return RECT{0, 0, 0, 0};
  const SIZE size = manager_->MeasureText(text, font_);
  // The measured size is capped at the box, so a text longer than the box reports the box's width.
  const LONG w = std::min<LONG>(size.cx, box.right - box.left);
  const LONG h = std::min<LONG>(size.cy, box.bottom - box.top);
  LONG x = box.left, y = box.top;
  // Centring splits the free room with integer division: a 36 wide text in a 100 wide box starting
  // at 10 stands at 10 + 64 / 2 = 42.
  if (text_style_ & DT_CENTER) {
    x = box.left + (box.right - box.left - w) / 2;
  } else if (text_style_ & DT_RIGHT) {
    x = box.right - w;
  }
  if (text_style_ & DT_VCENTER) {
    y = box.top + (box.bottom - box.top - h) / 2;
  } else if (text_style_ & DT_BOTTOM) {
    y = box.bottom - h;
  }
  return RECT{x, y, x + w, y + h};
}

void CLabelUI::SetAttribute(const char* name, const char* value) {
  const std::string_view n(name);
  if (n == "font") {
    SetFont(ParseInt(value, -1));
  } else if (n == "textcolor") {
    SetTextColor(ParseColour(value, text_colour_));
  } else if (n == "disabledtextcolor") {
    SetDisabledTextColor(ParseColour(value, disabled_text_colour_));
  } else if (n == "textpadding") {
    SetTextPadding(ParseRect(value));
  } else if (n == "showhtml") {
    SetShowHtml(ParseBool(value));
  } else if (n == "multiline") {
    if (ParseBool(value)) {
      // Multiline and single line are kept exclusive: each choice clears the other bit.
      text_style_ = (text_style_ & ~DT_SINGLELINE) | DT_WORDBREAK;
    } else {
      text_style_ = (text_style_ & ~DT_WORDBREAK) | DT_SINGLELINE;
    }
  } else if (n == "endellipsis") {
    // These style attributes change the bits directly, without the setter's Invalidate.
    text_style_ = ParseBool(value) ? text_style_ | DT_END_ELLIPSIS : text_style_ & ~DT_END_ELLIPSIS;
  } else if (n == "align") {
    const std::string v(value);
    // The words are tested in this order, so the last one present wins: "center right" ends right
    // aligned, and "left" alone clears both bits.
    if (v.find("left") != std::string::npos)
      text_style_ &= ~(DT_CENTER | DT_RIGHT);
    if (v.find("center") != std::string::npos) {
      text_style_ = (text_style_ & ~DT_RIGHT) | DT_CENTER;
    }
    if (v.find("right") != std::string::npos) {
      text_style_ = (text_style_ & ~DT_CENTER) | DT_RIGHT;
    }
  } else if (n == "valign") {
    const std::string v(value);
    // Both vertical bits are cleared first, so a value naming neither word leaves the text at the
    // top.
    text_style_ &= ~(DT_VCENTER | DT_BOTTOM);
    if (v.find("center") != std::string::npos || v.find("vcenter") != std::string::npos) {
      text_style_ |= DT_VCENTER;
    } else if (v.find("bottom") != std::string::npos) {
      text_style_ |= DT_BOTTOM;
    }
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

DWORD CLabelUI::CurrentTextColor() const {
  // A disabled label draws in its disabled colour, whatever textcolor says.
  return IsEnabled() ? text_colour_ : disabled_text_colour_;
}

void CLabelUI::PaintText(RenderTarget& hdc) {
  const std::string text = GetDrawnText();
  if (text.empty() || manager_ == nullptr)
    return;
  const RECT box = GetTextRect();
  if (RectEmpty(box))
    return;
  hdc.DrawText(text, box, manager_->GetFont(font_), CurrentTextColor(), text_style_);
}

CProgressUI::CProgressUI() {
  // A progress control centres its text both ways on one line, over the bar.
  text_style_ = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
}

const char* CProgressUI::GetClass() const {
  return "ProgressUI";
}

void* CProgressUI::GetInterface(const char* name) {
  if (strcasecmp(name, "Progress") == 0)
    return this;
  return CLabelUI::GetInterface(name);
}

void CProgressUI::SetMinValue(int v) {
  min_value_ = v;
  // Moving a bound clamps the current value again, so it never stays outside the new range.
  SetValue(value_);
  Invalidate();
}

void CProgressUI::SetMaxValue(int v) {
  max_value_ = v;
  SetValue(value_);
  Invalidate();
}

void CProgressUI::SetValue(int v) {
  // Bounds given in reverse order are swapped for the clamp, so std::clamp always gets lo <= hi.
  const int lo = std::min(min_value_, max_value_);
  const int hi = std::max(min_value_, max_value_);
  value_ = std::clamp(v, lo, hi);
  Invalidate();
}

RECT CProgressUI::GetFillRect() const {
  RECT r = rect_;
  // The span and the progress are computed in 64 bits, so bounds at the ends of int cannot
  // overflow. A span of zero or below gives an empty fill.
  const int64_t span = static_cast<int64_t>(max_value_) - min_value_;
  const int64_t done = span <= 0 ? 0 : static_cast<int64_t>(value_) - min_value_;
  if (horizontal_) {
    // With a 200 wide control, bounds 0..100 and value 30, the right edge becomes left + 200 * 30
    // / 100 = left + 60.
    r.right = span <= 0 ? r.left : static_cast<LONG>(r.left + (r.right - r.left) * done / span);
  } else {
    // A vertical bar grows upward from the bottom edge.
    r.top = span <= 0 ? r.bottom : static_cast<LONG>(r.bottom - (r.bottom - r.top) * done / span);
  }
  return r;
}

void CProgressUI::SetAttribute(const char* name, const char* value) {
  const std::string_view n(name);
  if (n == "min") {
    SetMinValue(ParseInt(value));
  } else if (n == "max") {
    SetMaxValue(ParseInt(value, 100));
  } else if (n == "value") {
    SetValue(ParseInt(value));
  } else if (n == "hor") {
    horizontal_ = ParseBool(value);
  } else if (n == "forecolor") {
    fore_colour_ = ParseColour(value, fore_colour_);
  } else if (n == "foreimage") {
    fore_image_ = value;
  } else {
    CLabelUI::SetAttribute(name, value);
  }
}

void CProgressUI::PaintStatusImage(RenderTarget& hdc) {
  const RECT fill = GetFillRect();
  if (RectEmpty(fill))
    return;
  // The colour is the fallback both when no image is named and when drawing the image fails.
  if (fore_image_.empty() || !DrawImage(hdc, fore_image_, fill))
    hdc.FillRect(fill, fore_colour_);
}

}  // namespace skinui
