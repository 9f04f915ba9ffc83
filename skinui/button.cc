/*
 * Gives CButtonUI and its subclass COptionUI their mouse, keyboard and painting behaviour. Mouse
 * events set bits in state_ (hot, pushed, captured), and a release inside the rectangle calls
 * Activate, which sends the click notification through the paint manager. Space, and Enter where
 * TakesReturn allows it, call Activate as well. Painting chooses a look from state_: a cell of the
 * button strip if one is set, else the status image for the state, then a fore image on top.
 * Options register with the manager's option group under their group name, and selecting one
 * clears selected_ on the other members directly, without notifying them.
 */
#include "skinui/button.h"

#include <strings.h>

#include <algorithm>

#include "skinui/attribute_parse.h"
#include "skinui/focus_mark.h"
#include "skinui/paint_manager.h"

namespace skinui {
namespace {

// Room between a link's or a check box's words and the focus mark around them.
constexpr LONG kFocusMarkGapX = 5;
constexpr LONG kFocusMarkGapY = 3;

}  // namespace

CButtonUI::CButtonUI() {
  text_style_ = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
}

const char* CButtonUI::GetClass() const {
  return "ButtonUI";
}

void* CButtonUI::GetInterface(const char* name) {
  if (strcasecmp(name, "Button") == 0)
    return this;
  return CLabelUI::GetInterface(name);
}

void CButtonUI::SetNormalImage(const char* image) {
  normal_image_ = image;
  Invalidate();
}
void CButtonUI::SetHotImage(const char* image) {
  hot_image_ = image;
  Invalidate();
}
void CButtonUI::SetPushedImage(const char* image) {
  pushed_image_ = image;
  Invalidate();
}
void CButtonUI::SetDisabledImage(const char* image) {
  disabled_image_ = image;
  Invalidate();
}
void CButtonUI::SetForeImage(const char* image) {
  fore_image_ = image;
  Invalidate();
}
void CButtonUI::SetHotForeImage(const char* image) {
  hot_fore_image_ = image;
  Invalidate();
}

// A null image gives an empty name, which turns the strip off. The count is raised to at least 1,
// so PaintStripCell never divides by zero; a count of 0 becomes 1, and every state then draws the
// whole image.
void CButtonUI::SetButtonImage(const char* image, int count, bool horizontal) {
  strip_image_ = image != nullptr ? image : "";
  strip_count_ = std::max(1, count);
  strip_horizontal_ = horizontal;
  Invalidate();
}

// The base class decides whether activation goes ahead; the click notification is sent only when
// it does.
bool CButtonUI::Activate() {
  if (!CControlUI::Activate())
    return false;
  if (manager_ != nullptr)
    manager_->SendNotify(this, kNotifyClick);
  return true;
}

void CButtonUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      // The captured bit records that the press began on this button, so later moves and the
      // release count only for such a press; a double click presses it again.
      if (PointInRect(rect_, event.ptMouse) && IsEnabled()) {
        state_ |= UISTATE_PUSHED | UISTATE_CAPTURED;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSEMOVE:
      if (state_ & UISTATE_CAPTURED) {
        const bool in = PointInRect(rect_, event.ptMouse);
        // While captured, pushed follows the pointer: dragging out of the button unpushes it, and
        // dragging back in pushes it again.
        state_ = in ? state_ | UISTATE_PUSHED : state_ & ~UISTATE_PUSHED;
        Invalidate();
      }
      return;
    case UIEVENT_BUTTONUP:
      if (state_ & UISTATE_CAPTURED) {
        // A release outside the rectangle ends the capture without a click.
        const bool in = PointInRect(rect_, event.ptMouse);
        state_ &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
        Invalidate();
        // Last: a handler of the click may remove this button.
        if (in)
          Activate();
      }
      return;
    case UIEVENT_MOUSEENTER:
      // A disabled button never becomes hot, while leaving always clears hot, so the flag cannot
      // outlast the pointer.
      if (IsEnabled()) {
        state_ |= UISTATE_HOT;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSELEAVE:
      state_ &= ~UISTATE_HOT;
      Invalidate();
      return;
    case UIEVENT_SETFOCUS:
      // Only the flag changes here, with no repaint; the focus mark in PaintBorder reads focused_.
      state_ |= UISTATE_FOCUSED;
      return;
    case UIEVENT_KILLFOCUS:
      state_ &= ~UISTATE_FOCUSED;
      return;
    case UIEVENT_KEYDOWN:
      // Space always activates. Enter activates only where TakesReturn is true, and options turn
      // it off. Other keys go on to the label.
      if (event.chKey == VK_SPACE || (event.chKey == VK_RETURN && TakesReturn())) {
        Activate();
        return;
      }
      break;
    default:
      break;
  }
  CLabelUI::DoEvent(event);
}

// Names match exactly, case included, and unknown names go to the label. A colour parsed as 0
// stays unset, because CurrentTextColor skips zero.
void CButtonUI::SetAttribute(const char* name, const char* value) {
  const std::string_view n(name);
  if (n == "normalimage") {
    SetNormalImage(value);
  } else if (n == "hotimage") {
    SetHotImage(value);
  } else if (n == "pushedimage") {
    SetPushedImage(value);
  } else if (n == "disabledimage") {
    SetDisabledImage(value);
  } else if (n == "foreimage") {
    SetForeImage(value);
  } else if (n == "hotforeimage") {
    SetHotForeImage(value);
  } else if (n == "hottextcolor") {
    hot_text_colour_ = ParseColour(value);
  } else if (n == "pushedtextcolor") {
    pushed_text_colour_ = ParseColour(value);
  } else {
    CLabelUI::SetAttribute(name, value);
  }
}

// A strip, a background colour or a background image each count as a face; a normal image with a
// destination rectangle is drawn in only part of the button.
bool CButtonUI::DrawsFace() const {
  if (!strip_image_.empty() || bk_colour_ != 0 || !bk_image_.empty())
    return true;
  // A status image over the whole button is its face; one placed in a part of it (an option's
  // box) is not.
  return !normal_image_.empty() && !ParseImageSpec(normal_image_).has_dest;
}

TabGroup CButtonUI::GetTabGroup() const {
  // A faceless button with no text is still a button, not a link.
  return DrawsFace() || GetText().empty() ? TabGroup::kButton : TabGroup::kLink;
}

RECT CButtonUI::GetFocusMarkRect() const {
  if (DrawsFace())
    return rect_;
  // Around the words, as desktops mark a link or a check box (its box shows its own state); a
  // button of a small picture and no words is marked around the picture.
  RECT content = GetDrawnTextBox();
  // The picture's destination is relative to the button. For example, with rect_ at {0,0,100,40}
  // and words at {20,10,80,30}, the mark is {15,7,85,33}, clipped to rect_.
  const ImageSpec picture = ParseImageSpec(normal_image_);
  if (RectEmpty(content) && picture.has_dest) {
    content = RECT{rect_.left + picture.dest.left, rect_.top + picture.dest.top,
                   rect_.left + picture.dest.right, rect_.top + picture.dest.bottom};
  }
  if (RectEmpty(content))
    return rect_;
  const RECT around{content.left - kFocusMarkGapX, content.top - kFocusMarkGapY,
                    content.right + kFocusMarkGapX, content.bottom + kFocusMarkGapY};
  return IntersectRects(around, rect_);
}

void CButtonUI::PaintBorder(RenderTarget& hdc) {
  CLabelUI::PaintBorder(hdc);
  if (focused_ && manager_ != nullptr && manager_->ShowsFocus())
    PaintFocusMark(hdc, *manager_, GetFocusMarkRect());
}

DWORD CButtonUI::CurrentTextColor() const {
  if (!IsEnabled())
    return disabled_text_colour_;
  if ((state_ & UISTATE_PUSHED) && pushed_text_colour_ != 0)
    return pushed_text_colour_;
  if ((state_ & UISTATE_HOT) && hot_text_colour_ != 0)
    return hot_text_colour_;
  return text_colour_;
}

// Falls back (returns false) when there is no strip, no manager or no decodable image.
bool CButtonUI::PaintStripCell(RenderTarget& hdc, int cell) {
  if (strip_image_.empty() || manager_ == nullptr)
    return false;
  Image* image = manager_->GetImage(ParseImageSpec(strip_image_).file);
  if (image == nullptr)
    return false;
  // Cells past the strip's end repeat the last one. For example, a horizontal strip of 2 cells,
  // 100 pixels wide, gives w = 50, and the disabled cell 3 becomes cell 1, src {50,0,100,h};
  // integer division drops leftover pixels.
  cell = std::min(cell, strip_count_ - 1);
  RECT src;
  if (strip_horizontal_) {
    const int w = image->width() / strip_count_;
    src = RECT{cell * w, 0, (cell + 1) * w, image->height()};
  } else {
    const int h = image->height() / strip_count_;
    src = RECT{0, cell * h, image->width(), (cell + 1) * h};
  }
  hdc.DrawImage(*image, rect_, src);
  return true;
}

void CButtonUI::PaintStatusImage(RenderTarget& hdc) {
  // The cells run 0 normal, 1 hot, 2 pushed, 3 disabled. Pushed wins over hot, and a state with no
  // image of its own keeps the normal image.
  int cell = 0;
  const std::string* image = &normal_image_;
  if (!IsEnabled()) {
    cell = 3;
    if (!disabled_image_.empty())
      image = &disabled_image_;
  } else if (state_ & UISTATE_PUSHED) {
    cell = 2;
    if (!pushed_image_.empty())
      image = &pushed_image_;
  } else if (state_ & UISTATE_HOT) {
    cell = 1;
    if (!hot_image_.empty())
      image = &hot_image_;
  }
  // The strip replaces the status images; the fore image, in its hot variant when hot and set, is
  // drawn over either one.
  if (!PaintStripCell(hdc, cell) && !image->empty())
    DrawImage(hdc, *image, rect_);
  const std::string& fore =
      (state_ & UISTATE_HOT) && !hot_fore_image_.empty() ? hot_fore_image_ : fore_image_;
  if (!fore.empty())
    DrawImage(hdc, fore, rect_);
}

COptionUI::~COptionUI() {
  // Leaves the manager's group list so that it keeps no pointer to this option.
  if (manager_ != nullptr && !group_.empty())
    manager_->RemoveOptionGroup(group_, this);
}

const char* COptionUI::GetClass() const {
  return "OptionUI";
}

void* COptionUI::GetInterface(const char* name) {
  if (strcasecmp(name, "Option") == 0)
    return this;
  return CButtonUI::GetInterface(name);
}

void COptionUI::SetGroup(const char* group) {
  // A null group means no group, and an unchanged name does nothing. The option leaves the old
  // group before it joins the new one.
  const std::string g = group != nullptr ? group : "";
  if (g == group_)
    return;
  if (manager_ != nullptr && !group_.empty())
    manager_->RemoveOptionGroup(group_, this);
  group_ = g;
  if (manager_ != nullptr && !group_.empty())
    manager_->AddOptionGroup(group_, this);
  // Joining a group that already has a selection keeps that one.
  if (selected_ && manager_ != nullptr && !group_.empty()) {
    // Clearing selected_ first lets Selected(true, false) get past its early return and clear the
    // other members, with no notification.
    selected_ = false;
    Selected(true, false);
  }
}

void COptionUI::SetManager(CPaintManagerUI* manager, CControlUI* parent) {
  if (manager_ != nullptr && manager_ != manager && !group_.empty()) {
    manager_->RemoveOptionGroup(group_, this);
  }
  // This is worked out before the base call replaces manager_. Setting the same manager leaves the
  // groups alone, and a null manager removes the option without adding it anywhere.
  const bool joined = manager != nullptr && manager != manager_ && !group_.empty();
  CButtonUI::SetManager(manager, parent);
  if (joined) {
    manager_->AddOptionGroup(group_, this);
    if (selected_) {
      selected_ = false;
      Selected(true, false);
    }
  }
}

void COptionUI::Selected(bool selected, bool trigger_event) {
  // No change means no repaint and no notification.
  if (selected_ == selected)
    return;
  selected_ = selected;
  state_ = selected ? state_ | UISTATE_SELECTED : state_ & ~UISTATE_SELECTED;
  Invalidate();
  if (manager_ == nullptr)
    return;
  if (!group_.empty() && selected) {
    if (const auto* members = manager_->GetOptionGroup(group_)) {
      // Loops over a copy of the member list, so changes to that list during the pass cannot
      // disturb it. The cast assumes that every member is a COptionUI, and the deselected members
      // send nothing.
      const std::vector<CControlUI*> copy = *members;
      for (CControlUI* c : copy) {
        auto* other = static_cast<COptionUI*>(c);
        if (other != this && other->selected_) {
          other->selected_ = false;
          other->state_ &= ~UISTATE_SELECTED;
          other->Invalidate();
        }
      }
    }
  }
  // Inside a group only the newly selected option notifies (wParam 1); outside a group both
  // directions notify, with wParam 1 or 0.
  if (trigger_event && (group_.empty() || selected)) {
    manager_->SendNotify(this, kNotifySelectChanged, selected ? 1 : 0);
  }
}

bool COptionUI::Activate() {
  if (!CControlUI::Activate())
    return false;
  // Clicking an option of a group that is already selected changes nothing, but "click" is still
  // sent, after any "selectchanged".
  if (group_.empty()) {
    Selected(!selected_);
  } else {
    Selected(true);
  }
  if (manager_ != nullptr)
    manager_->SendNotify(this, kNotifyClick);
  return true;
}

void COptionUI::SetAttribute(const char* name, const char* value) {
  const std::string_view n(name);
  if (n == "group") {
    SetGroup(value);
  } else if (n == "selected") {
    // Setting the selection from an attribute sends no notification.
    Selected(ParseBool(value), false);
  } else if (n == "selectedimage") {
    SetSelectedImage(value);
  } else if (n == "selectedhotimage") {
    SetSelectedHotImage(value);
  } else if (n == "selectedtextcolor") {
    SetSelectedTextColor(ParseColour(value));
  } else {
    CButtonUI::SetAttribute(name, value);
  }
}

void COptionUI::PaintStatusImage(RenderTarget& hdc) {
  if (selected_) {
    const std::string& image = (state_ & UISTATE_HOT) && !selected_hot_image_.empty()
                                   ? selected_hot_image_
                                   : selected_image_;
    // An empty selected image, or one that fails to draw, falls back to the button's looks. Here
    // the fore image ignores hot_fore_image_.
    if (!image.empty() && DrawImage(hdc, image, rect_)) {
      if (!fore_image_.empty())
        DrawImage(hdc, fore_image_, rect_);
      return;
    }
  }
  CButtonUI::PaintStatusImage(hdc);
}

DWORD COptionUI::CurrentTextColor() const {
  // The selected colour applies only when enabled; a disabled option takes the disabled colour
  // from the button.
  if (selected_ && selected_text_colour_ != 0 && IsEnabled())
    return selected_text_colour_;
  return CButtonUI::CurrentTextColor();
}

}  // namespace skinui
