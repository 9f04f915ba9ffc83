/*
 * CEditUI keeps its text as UTF-8 in text_, with caret_ and anchor_ as byte offsets on character
 * boundaries, while SetSel and GetSel convert to and from character counts. Keys, typed
 * characters, committed input-method text and pastes all go through InsertCharacters and
 * ReplaceText, which apply the character limit and collapse the caret and anchor to the end of
 * what went in. Painting takes a Shown snapshot, which splices any composition in place of the
 * selection and masks passwords, then TextOrigin scrolls horizontally so the caret stays in the
 * box, updating scroll_. CRichEditUI also takes line breaks, turns Enter into an inserted '\n' and
 * ignores "multiline".
 */
#include "skinui/edit.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>

#include "skinui/attribute_parse.h"
#include "skinui/paint_manager.h"
#include "skinui/utf8.h"
#include "skinui/window_wnd.h"

namespace skinui {
namespace {

// Keeps the first max_chars characters by stepping NextCharacter from byte 0, so a multi-byte
// character is never split. Zero or a negative limit keeps the whole text.
std::string CutToCharacters(const std::string& text, int max_chars) {
  if (max_chars <= 0)
    return text;
  size_t at = 0;
  for (int n = 0; n < max_chars && at < text.size(); ++n)
    at = NextCharacter(text, at);
  return text.substr(0, at);
}

}  // namespace

// DT_SINGLELINE is what makes DrawsCaret true, so a one-line edit paints its own caret and
// selection. The padding leaves 4 pixels at each side.
CEditUI::CEditUI() {
  text_style_ = DT_SINGLELINE | DT_VCENTER;
  text_padding_ = RECT{4, 0, 4, 0};
}

const char* CEditUI::GetClass() const {
  return "EditUI";
}

void* CEditUI::GetInterface(const char* name) {
  if (strcasecmp(name, "Edit") == 0)
    return this;
  return CLabelUI::GetInterface(name);
}

// Null counts as empty text. The text is cut before the label stores it, the caret and anchor go
// to the end, and the scroll and any pending composition are dropped because their positions no
// longer match the new text.
void CEditUI::SetText(const char* text) {
  const std::string t = CutToCharacters(text != nullptr ? text : "", max_chars_);
  CLabelUI::SetText(t.c_str());
  caret_ = anchor_ = text_.size();
  scroll_ = 0;
  composition_.clear();
}

namespace {

// Byte offset of the character numbered `chars` (-1 or past the end: the end).
size_t OffsetOfCharacter(std::string_view text, int chars) {
  // A count past the end stops at text.size(), so "ab" with chars 5 gives 2, the same as -1.
  if (chars < 0)
    return text.size();
  size_t at = 0;
  for (int i = 0; i < chars && at < text.size(); ++i)
    at = NextCharacter(text, at);
  return at;
}

// Counts character starts below `at`, so an `at` inside a character counts that character as well.
int CharactersBefore(std::string_view text, size_t at) {
  int n = 0;
  for (size_t i = 0; i < at && i < text.size(); i = NextCharacter(text, i))
    ++n;
  return n;
}

}  // namespace

// `start` becomes the anchor and `end` the caret, so SetSel(5, 2) puts the caret at character 2
// with the selection reaching right to 5.
void CEditUI::SetSel(int start, int end) {
  anchor_ = OffsetOfCharacter(text_, start);
  caret_ = OffsetOfCharacter(text_, end);
  Invalidate();
}

// Offsets left past a shorter text are clamped here, so they count as the end.
void CEditUI::GetSel(int* start, int* end) const {
  const size_t caret = std::min(caret_, text_.size());
  const size_t anchor = std::min(anchor_, text_.size());
  *start = CharactersBefore(text_, std::min(caret, anchor));
  *end = CharactersBefore(text_, std::max(caret, anchor));
}

// C0 control codes below 0x20 and DEL are refused, which keeps tabs and line breaks out of a
// one-line edit.
bool CEditUI::TakesCharacter(char32_t c) const {
  return c >= 0x20 && c != 0x7F;
}

// Only DT_SINGLELINE editors draw caret and selection; CRichEditUI clears it, so its PaintText
// falls back to the label unless it is a password edit.
bool CEditUI::DrawsCaret() const {
  return (text_style_ & DT_SINGLELINE) != 0;
}

// The new offset is clamped to the text. Without `extend` the anchor follows it, collapsing any
// selection.
void CEditUI::MoveCaret(size_t to, bool extend) {
  caret_ = std::min(to, text_.size());
  if (!extend)
    anchor_ = caret_;
  Invalidate();
}

// Replaces bytes [from, to) and stores the result through CLabelUI::SetText, so CEditUI::SetText's
// cut and its reset of scroll and composition do not run. Callers pass clamped, ordered offsets.
// The caret and anchor both end up just after the inserted bytes.
void CEditUI::ReplaceText(size_t from, size_t to, const std::string& with) {
  std::string t = text_;
  t.replace(from, to - from, with);
  CLabelUI::SetText(t.c_str());
  caret_ = anchor_ = from + with.size();
}

// The offsets are clamped first so that stale ones cannot reach std::string::replace out of range.
bool CEditUI::DeleteSelection() {
  const size_t caret = std::min(caret_, text_.size());
  const size_t anchor = std::min(anchor_, text_.size());
  if (caret == anchor)
    return false;
  ReplaceText(std::min(caret, anchor), std::max(caret, anchor), "");
  return true;
}

// Returns whether the key was handled. Caret and anchor are clamped up front so every branch works
// on valid offsets.
bool CEditUI::OnKey(char32_t key, WORD state) {
  const bool shift = (state & MK_SHIFT) != 0;
  const bool editable = !read_only_ && IsEnabled();
  caret_ = std::min(caret_, text_.size());
  anchor_ = std::min(anchor_, text_.size());
  const size_t low = std::min(caret_, anchor_);
  const size_t high = std::max(caret_, anchor_);
  switch (key) {
    case VK_LEFT:
      // Without Shift a selection collapses to its near end rather than moving past it.
      MoveCaret(low != high && !shift ? low : PreviousCharacter(text_, caret_), shift);
      return true;
    case VK_RIGHT:
      MoveCaret(low != high && !shift ? high : NextCharacter(text_, caret_), shift);
      return true;
    case VK_HOME:
      MoveCaret(0, shift);
      return true;
    case VK_END:
      MoveCaret(text_.size(), shift);
      return true;
    // Letter keys are handled only with Control held; otherwise false is returned and the key is
    // left unhandled.
    case 'A':
      if ((state & MK_CONTROL) == 0)
        return false;
      SetSelAll();
      return true;
    case 'C':
      if ((state & MK_CONTROL) == 0)
        return false;
      Copy();
      return true;
    case 'X':
      if ((state & MK_CONTROL) == 0)
        return false;
      Cut();
      return true;
    case 'V':
      if ((state & MK_CONTROL) == 0)
        return false;
      Paste();
      return true;
    case VK_BACK:
      // A selection is removed first; only when there is none does one character before the caret
      // go. The key is still consumed when the edit is read-only or disabled.
      if (editable && !DeleteSelection() && caret_ > 0)
        ReplaceText(PreviousCharacter(text_, caret_), caret_, "");
      return true;
    case VK_DELETE:
      if (editable && !DeleteSelection() && caret_ < text_.size())
        ReplaceText(caret_, NextCharacter(text_, caret_), "");
      return true;
    default:
      return false;
  }
}

// A single typed character goes through the same filter and limit as a commit or a paste.
void CEditUI::OnCharacter(char32_t c) {
  InsertCharacters(std::u32string_view(&c, 1));
}

// Refuses everything when the edit is read-only or disabled. The characters that pass
// TakesCharacter are re-encoded and put in place of the selection, up to the room left; rejected
// characters use no room.
bool CEditUI::InsertCharacters(std::u32string_view typed) {
  if (read_only_ || !IsEnabled())
    return false;
  caret_ = std::min(caret_, text_.size());
  anchor_ = std::min(anchor_, text_.size());
  const size_t low = std::min(caret_, anchor_);
  const size_t high = std::max(caret_, anchor_);
  // The selection goes, so it does not count against the limit.
  const size_t kept =
      DecodeUtf8(text_).size() - DecodeUtf8(std::string_view(text_).substr(low, high - low)).size();
  // Room is npos when there is no limit. For example, with a limit of 10, 8 characters and 3 of
  // them selected, kept is 5 and room is 5, so 7 typed characters insert only the first 5.
  size_t room = std::string::npos;
  if (max_chars_ > 0)
    room = kept >= static_cast<size_t>(max_chars_) ? 0 : static_cast<size_t>(max_chars_) - kept;
  std::string add;
  for (char32_t c : typed) {
    if (room == 0)
      break;
    if (!TakesCharacter(c))
      continue;
    platform::AppendUtf8(c, &add);
    if (room != std::string::npos)
      --room;
  }
  // When nothing passes, the text and the selection stay as they were.
  if (add.empty())
    return false;
  ReplaceText(low, high, add);
  return true;
}

bool CEditUI::InsertText(const std::string& utf8) {
  return InsertCharacters(DecodeUtf8(utf8));
}

// The result is whatever the backend's SetClipboardText reports once there is a non-empty
// selection to give.
bool CEditUI::Copy() {
  if (password_)
    return false;
  const size_t caret = std::min(caret_, text_.size());
  const size_t anchor = std::min(anchor_, text_.size());
  if (caret == anchor)
    return false;
  const size_t low = std::min(caret, anchor);
  return CurrentBackend().SetClipboardText(text_.substr(low, std::max(caret, anchor) - low));
}

bool CEditUI::Cut() {
  // Deleting depends on a successful copy, so a password edit or an empty selection is never cut.
  if (read_only_ || !IsEnabled() || !Copy())
    return false;
  DeleteSelection();
  return true;
}

bool CEditUI::Paste() {
  if (read_only_ || !IsEnabled())
    return false;
  std::u32string pasted;
  // CRLF collapses to one '\n' and a lone '\r' becomes '\n'. A one-line edit stops at the first
  // break; other characters are filtered later by InsertCharacters.
  const std::u32string clip = DecodeUtf8(CurrentBackend().GetClipboardText());
  for (size_t i = 0; i < clip.size(); ++i) {
    char32_t c = clip[i];
    if (c == '\r' || c == '\n') {
      if (!IsMultiLine())
        break;  // one line takes the first line
      if (c == '\r' && i + 1 < clip.size() && clip[i + 1] == '\n')
        ++i;
      c = '\n';
    }
    pasted.push_back(c);
  }
  return InsertCharacters(pasted);
}

// Keyboard, text input, composition and focus events are handled here and return without reaching
// CLabelUI; mouse events are handled and then passed on to it.
void CEditUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_CHAR:
      OnCharacter(event.chKey);
      return;
    case UIEVENT_KEYDOWN:
      OnKey(event.chKey, event.wKeyState);
      return;
    case UIEVENT_TEXTINPUT:
      // A commit replaces the pending composition, so the composition is cleared before the text
      // is inserted.
      composition_.clear();
      InsertText(event.text);
      Invalidate();
      return;
    case UIEVENT_COMPOSITION: {
      if (read_only_ || !IsEnabled())
        return;
      // Shown only: what the edit would not take is not shown either.
      composition_.clear();
      // Only characters that pass are counted, so the cursor clamp below stays within the text
      // that is shown.
      int characters = 0;
      for (char32_t c : DecodeUtf8(event.text)) {
        if (!TakesCharacter(c))
          continue;
        platform::AppendUtf8(c, &composition_);
        ++characters;
      }
      // wParam carries the cursor in characters. For example, with 3 shown characters a wParam of
      // 7 is clamped to 3.
      composition_cursor_ = std::clamp(static_cast<int>(event.wParam), 0, characters);
      Invalidate();
      return;
    }
    case UIEVENT_SETFOCUS:
    case UIEVENT_KILLFOCUS:
      // Any change of focus ends a drag and drops an unfinished composition.
      selecting_ = false;
      composition_.clear();
      Invalidate();
      return;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      if (IsEnabled()) {
        // Shift keeps the old anchor, so Shift+click extends the selection. A double-click only
        // places the caret, the same as a single click.
        MoveCaret(OffsetAtX(event.ptMouse.x), (event.wKeyState & MK_SHIFT) != 0);
        selecting_ = true;
      }
      break;
    case UIEVENT_MOUSEMOVE:
      if (selecting_)
        MoveCaret(OffsetAtX(event.ptMouse.x), true);
      break;
    case UIEVENT_BUTTONUP:
      selecting_ = false;
      break;
    default:
      break;
  }
  CLabelUI::DoEvent(event);
}

// The maxchar value falls back to kDefaultEditMaxChars when ParseInt cannot use it, and the focus
// colour keeps its current value when ParseColour cannot.
void CEditUI::SetAttribute(const char* name, const char* value) {
  const std::string_view n(name);
  if (n == "password") {
    SetPasswordMode(ParseBool(value));
  } else if (n == "readonly") {
    SetReadOnly(ParseBool(value));
  } else if (n == "maxchar") {
    SetMaxChar(ParseInt(value, kDefaultEditMaxChars));
  } else if (n == "focusbordercolor") {
    focus_border_colour_ = ParseColour(value, focus_border_colour_);
  } else {
    CLabelUI::SetAttribute(name, value);
  }
}

// A password shows one '*' per decoded character, so offsets into the display differ from byte
// offsets into text_; DisplayOffset maps between them.
std::string CEditUI::DisplayText() const {
  return password_ ? std::string(DecodeUtf8(text_).size(), '*') : std::string(text_);
}

// Each '*' is one byte, so the character count is the display offset: in a password edit holding
// "é1", byte 2 maps to 1.
size_t CEditUI::DisplayOffset(size_t at) const {
  return password_ ? static_cast<size_t>(CharactersBefore(text_, at)) : std::min(at, text_.size());
}

// Measures the first display_end bytes with the control's font; without a paint manager every
// width is 0.
int CEditUI::TextWidth(const std::string& display, size_t display_end) const {
  if (display_end == 0 || manager_ == nullptr)
    return 0;
  return manager_->MeasureText(display.substr(0, display_end), font_).cx;
}

// Also updates scroll_. Text narrower than the box resets the scroll and aligns by style. For
// example, with a 100-pixel box, a 300-pixel text and a caret at 150 with scroll 0, scroll_
// becomes 51 and the caret lands at box.left + 99.
int CEditUI::TextOrigin(const std::string& display, size_t caret, const RECT& box) {
  const int box_width = box.right - box.left;
  const int full = TextWidth(display, display.size());
  if (full < box_width) {
    scroll_ = 0;
    if (text_style_ & DT_CENTER)
      return box.left + (box_width - full) / 2;
    if (text_style_ & DT_RIGHT)
      return box.right - full;
    return box.left;
  }
  // One pixel is kept for the caret at the end of the text.
  const int caret_x = TextWidth(display, caret);
  if (caret_x - scroll_ > box_width - 1)
    scroll_ = caret_x - box_width + 1;
  if (caret_x < scroll_)
    scroll_ = caret_x;
  scroll_ = std::clamp(scroll_, 0, full - box_width + 1);
  return box.left - scroll_;
}

// Calls TextOrigin, so it can change scroll_ as well. It measures the prefix width at each
// character boundary and keeps the nearest one; on a tie the earlier boundary wins. An empty text
// gives 0.
size_t CEditUI::OffsetAtX(int x) {
  const std::string display = DisplayText();
  const int origin = TextOrigin(display, DisplayOffset(caret_), GetTextRect());
  size_t best = 0;
  int best_distance = std::abs(x - origin);
  for (size_t at = NextCharacter(text_, 0); at > best; at = NextCharacter(text_, at)) {
    const int distance = std::abs(x - origin - TextWidth(display, DisplayOffset(at)));
    if (distance < best_distance) {
      best = at;
      best_distance = distance;
    }
    if (at == text_.size())
      break;
  }
  return best;
}

// The composition takes the place of [low, high), and the caret sits composition_cursor_
// characters into it. For example, "abcd" with 1..3 selected and "xy" composing with cursor 1
// shows "axyd", with begin 1, end 3 and caret 2.
CEditUI::Shown CEditUI::MakeShown() const {
  Shown shown;
  const size_t low = std::min(std::min(caret_, anchor_), text_.size());
  const size_t high = std::min(std::max(caret_, anchor_), text_.size());
  if (composition_.empty()) {
    shown.text = DisplayText();
    shown.caret = DisplayOffset(caret_);
    shown.selection_low = DisplayOffset(low);
    shown.selection_high = DisplayOffset(high);
    shown.composition_begin = shown.composition_end = shown.caret;
    return shown;
  }
  // The composition stands where the selection is; it has no selection of its own.
  const std::string with =
      text_.substr(0, low) + composition_ + text_.substr(high, std::string::npos);
  size_t begin = low;
  size_t end = low + composition_.size();
  size_t caret = low + OffsetOfCharacter(composition_, composition_cursor_);
  // Offsets are turned into character counts, which match byte offsets into the all-'*' text.
  if (password_) {
    shown.text.assign(DecodeUtf8(with).size(), '*');
    begin = static_cast<size_t>(CharactersBefore(with, begin));
    end = static_cast<size_t>(CharactersBefore(with, end));
    caret = static_cast<size_t>(CharactersBefore(with, caret));
  } else {
    shown.text = with;
  }
  shown.caret = shown.selection_low = shown.selection_high = caret;
  shown.composition_begin = begin;
  shown.composition_end = end;
  return shown;
}

// Gives the caret rectangle to the native window so that input-method windows can be placed by it;
// does nothing while the control has no window.
void CEditUI::TellInputMethod(const RECT& caret) {
  if (manager_ == nullptr || manager_->GetWindow() == nullptr)
    return;
  if (NativeWindow* native = manager_->GetWindow()->native())
    native->SetTextInputRect(caret);
}

// Multi-line non-password editors are painted by the label. Otherwise the steps run in order
// (clip, selection fill, text, composition underline, caret, unclip), so the selection lies behind
// the text.
void CEditUI::PaintText(RenderTarget& hdc) {
  if (manager_ == nullptr)
    return;
  if (!DrawsCaret() && !password_) {
    CLabelUI::PaintText(hdc);
    return;
  }
  const RECT box = GetTextRect();
  if (RectEmpty(box))
    return;
  const Shown shown = MakeShown();
  const std::string& display = shown.text;
  // A manager that shows no focus hides the caret, selection and underline; an inactive empty edit
  // then draws nothing.
  const bool active = DrawsCaret() && focused_ && IsEnabled() && manager_->ShowsFocus();
  if (!active && display.empty())
    return;
  const FontSpec& font = manager_->GetFont(font_);
  const int origin = TextOrigin(display, shown.caret, box);
  const int full = TextWidth(display, display.size());
  // The line the caret and the selection mark: one text line high, placed as the text is.
  const int line = manager_->MeasureText(display.empty() ? "|" : display, font_).cy;
  const int top = (text_style_ & DT_VCENTER)  ? box.top + (box.bottom - box.top - line) / 2
                  : (text_style_ & DT_BOTTOM) ? box.bottom - line
                                              : box.top;
  hdc.PushClip(box);
  if (active && shown.selection_low != shown.selection_high) {
    hdc.FillRect(RECT{origin + TextWidth(display, shown.selection_low), top,
                      origin + TextWidth(display, shown.selection_high), top + line},
                 selection_colour_);
  }
  if (!display.empty()) {
    // Alignment and ellipsis are dropped in the scrolled case so the drawer neither re-aligns the
    // line nor shortens it.
    if (origin == box.left - scroll_ && scroll_ > 0) {
      // Scrolled: the whole line drawn from its origin, cut by the clip.
      hdc.DrawText(display, RECT{origin, box.top, origin + full + 1, box.bottom}, font,
                   CurrentTextColor(), text_style_ & ~(DT_CENTER | DT_RIGHT | DT_END_ELLIPSIS));
    } else {
      hdc.DrawText(display, box, font, CurrentTextColor(), text_style_);
    }
  }
  if (active && shown.composition_begin != shown.composition_end) {
    // The text being composed is underlined, as input methods show it.
    hdc.FillRect(RECT{origin + TextWidth(display, shown.composition_begin), top + line - 1,
                      origin + TextWidth(display, shown.composition_end), top + line},
                 CurrentTextColor());
  }
  // A read-only edit draws no caret, and the input method is told only when the caret is drawn.
  if (active && !read_only_) {
    const int x = origin + TextWidth(display, shown.caret);
    const RECT caret{x, top, x + 1, top + line};
    hdc.FillRect(caret, CurrentTextColor());
    TellInputMethod(caret);
  }
  hdc.PopClip();
}

// A focus colour of 0 turns the focus frame off; the frame is at least 1 pixel wide.
void CEditUI::PaintBorder(RenderTarget& hdc) {
  if (focused_ && focus_border_colour_ != 0 && manager_ != nullptr && manager_->ShowsFocus()) {
    hdc.DrawBorder(rect_, std::max(1, border_size_), focus_border_colour_);
    return;
  }
  CLabelUI::PaintBorder(hdc);
}

// DT_WORDBREAK without DT_SINGLELINE makes DrawsCaret false for this class.
CRichEditUI::CRichEditUI() {
  text_style_ = DT_WORDBREAK;
  max_chars_ = 0;  // no limit
}

const char* CRichEditUI::GetClass() const {
  return "RichEditUI";
}

void* CRichEditUI::GetInterface(const char* name) {
  if (strcasecmp(name, "RichEdit") == 0)
    return this;
  return CEditUI::GetInterface(name);
}

void CRichEditUI::SetAttribute(const char* name, const char* value) {
  if (std::string_view(name) == "multiline")
    return;  // always several lines
  CEditUI::SetAttribute(name, value);
}

// Enter is always consumed here; when it is taken, '\n' passes TakesCharacter and so obeys the
// character limit like any typed text.
void CRichEditUI::DoEvent(TEventUI& event) {
  if (event.Type == UIEVENT_KEYDOWN && event.chKey == VK_RETURN) {
    if (TakesReturn())
      InsertText("\n");
    return;
  }
  CEditUI::DoEvent(event);
}

bool CRichEditUI::TakesCharacter(char32_t c) const {
  return c == '\n' || CEditUI::TakesCharacter(c);
}

}  // namespace skinui
