/*
 * Implements the list, its rows and the combo box. CListUI and CComboUI both act as list owners:
 * adding a CListContainerElementUI sets its owner, and both keep a selection_ whose index is
 * shifted by Inserted and Removed as children come and go. Rows turn presses into their owner's
 * SelectItem and pass wheel and key events to the owner control. The combo shows its rows in an
 * overlay below itself: SetDropped registers it with the paint manager, LayoutDrop stacks the
 * visible rows inside OverlayRect, and OverlayHitTest and PaintOverlay serve that overlay.
 */
#include "skinui/list.h"

#include <strings.h>

#include <algorithm>

#include "skinui/attribute_parse.h"

namespace skinui {
namespace {

// Height of a drop-list row that has none of its own.
constexpr int kDefaultDropRowHeight = 24;

CListContainerElementUI* AsRow(CControlUI* c) {
  // Any control that answers the row interface counts as a row; other children, and a null
  // control, give null.
  return c != nullptr
             ? static_cast<CListContainerElementUI*>(c->GetInterface("ListContainerElement"))
             : nullptr;
}

}  // namespace

// ---- CListUI --------------------------------------------------------------------------------

CListUI::CListUI() {
  // Rows taller together than the view can then scroll.
  EnableScroll(true);
}

const char* CListUI::GetClass() const {
  return "ListUI";
}

void* CListUI::GetInterface(const char* name) {
  if (strcasecmp(name, "List") == 0)
    return this;
  if (strcasecmp(name, "IListOwner") == 0)
    return static_cast<IListOwnerUI*>(this);
  return CVerticalLayoutUI::GetInterface(name);
}

bool CListUI::AddAt(CControlUI* control, int index) {
  // An index below zero inserts first and one past the end appends, so the selection shift uses
  // the real position.
  index = std::clamp(index, 0, GetCount());
  if (!CVerticalLayoutUI::AddAt(control, index))
    return false;
  // Children that are not rows, such as a floating button, get no owner but still shift the
  // selection.
  if (CListContainerElementUI* row = AsRow(control))
    row->SetOwner(this);
  // Shifted only after the base add succeeds, so a failed add leaves the selection as it was.
  selection_.Inserted(index);
  return true;
}

bool CListUI::RemoveAt(int index, bool do_not_destroy) {
  if (GetItemAt(index) == nullptr)
    return false;
  // The owner is cleared only for a row that outlives its removal, so a kept row holds no pointer
  // to this list.
  if (CListContainerElementUI* row = AsRow(GetItemAt(index)); row && do_not_destroy) {
    row->SetOwner(nullptr);
  }
  // Adjusted while the index still names the row being removed.
  selection_.Removed(index);
  return CVerticalLayoutUI::RemoveAt(index, do_not_destroy);
}

void CListUI::RemoveAll() {
  selection_.set(-1);
  CVerticalLayoutUI::RemoveAll();
}

bool CListUI::SelectItem(int index, bool take_focus, bool trigger_event) {
  if (index == selection_.cur())
    return true;
  // An index that names no child fails with the selection untouched.
  if (index != -1 && GetItemAt(index) == nullptr)
    return false;
  const int old = selection_.cur();
  if (CListContainerElementUI* prev = AsRow(GetItemAt(old)))
    prev->SetSelectedState(false);
  selection_.set(index);
  // Clearing the selection neither scrolls nor notifies.
  if (index == -1)
    return true;
  CControlUI* row = GetItemAt(index);
  if (CListContainerElementUI* r = AsRow(row))
    r->SetSelectedState(true);
  // The row is scrolled into view before it takes focus or the notification goes out, so a handler
  // finds it shown.
  EnsureVisible(index);
  if (take_focus)
    row->SetFocus();
  if (trigger_event && manager_ != nullptr) {
    // The notification carries the new index and the previous one, which is -1 when nothing was
    // selected.
    manager_->SendNotify(this, kNotifyItemSelect, static_cast<WPARAM>(index), old);
  }
  return true;
}

void CListUI::EnsureVisible(int index) {
  CControlUI* row = GetItemAt(index);
  if (row == nullptr || !scroll_enabled_)
    return;
  // The view scrolls the least distance that brings the row in: with an inner area 0..100 and a
  // row at 70..130 it moves down by 30. It uses the row's position from the last layout.
  const RECT inner = InnerRect();
  const RECT& r = row->GetPos();
  if (r.top < inner.top) {
    SetScrollPos(scroll_pos_ - (inner.top - r.top));
  } else if (r.bottom > inner.bottom) {
    SetScrollPos(scroll_pos_ + (r.bottom - inner.bottom));
  }
}

void CListUI::DoEvent(TEventUI& event) {
  // With a row selected the arrows move the selection; without one they scroll the view.
  if (event.Type == UIEVENT_KEYDOWN && GetCurSel() >= 0) {
    if (event.chKey == VK_UP && GetCurSel() > 0) {
      SelectItem(GetCurSel() - 1, true);
      return;
    }
    if (event.chKey == VK_DOWN && GetCurSel() + 1 < GetCount()) {
      SelectItem(GetCurSel() + 1, true);
      return;
    }
  }
  CVerticalLayoutUI::DoEvent(event);
}

void CListUI::SetAttribute(const char* name, const char* value) {
  const std::string_view n(name);
  if (n == "itemselectedbkcolor") {
    selected_bk_ = ParseColour(value, selected_bk_);
  } else if (n == "itemhotbkcolor") {
    hot_bk_ = ParseColour(value, hot_bk_);
  } else {
    CVerticalLayoutUI::SetAttribute(name, value);
  }
}

// ---- CListContainerElementUI ------------------------------------------------------------------

const char* CListContainerElementUI::GetClass() const {
  return "ListContainerElementUI";
}

void* CListContainerElementUI::GetInterface(const char* name) {
  if (strcasecmp(name, "ListContainerElement") == 0 || strcasecmp(name, "ListItem") == 0) {
    return this;
  }
  return CHorizontalLayoutUI::GetInterface(name);
}

bool CListContainerElementUI::Select(bool select) {
  if (owner_ == nullptr)
    return false;
  // Select(false) clears the owner's whole selection, whichever row is selected.
  return owner_->SelectItem(select ? GetIndex() : -1);
}

void CListContainerElementUI::SetSelectedState(bool selected) {
  selected_ = selected;
  Invalidate();
}

bool CListContainerElementUI::Activate() {
  if (!CControlUI::Activate())
    return false;
  if (manager_ != nullptr)
    manager_->SendNotify(this, kNotifyItemClick);
  return true;
}

void CListContainerElementUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      if (IsEnabled()) {
        // Pressing both selects the row and arms it; only a release inside the row's rectangle
        // then counts as a click.
        pressed_ = true;
        Select();
      }
      return;
    case UIEVENT_BUTTONUP:
      if (pressed_) {
        pressed_ = false;
        if (PointInRect(rect_, event.ptMouse))
          Activate();  // last: a handler may remove the row
      }
      return;
    case UIEVENT_MOUSEENTER:
      hot_ = true;
      Invalidate();
      return;
    case UIEVENT_MOUSELEAVE:
      hot_ = false;
      Invalidate();
      return;
    case UIEVENT_MOUSEMOVE:
      return;
    default:
      break;
  }
  // Keys and the wheel go to the list.
  if (owner_ != nullptr && (event.Type == UIEVENT_SCROLLWHEEL || event.Type == UIEVENT_KEYDOWN)) {
    owner_->GetOwnerControl()->DoEvent(event);
    return;
  }
  CHorizontalLayoutUI::DoEvent(event);
}

void CListContainerElementUI::PaintBkColor(RenderTarget& hdc) {
  // The selected colour wins over the hot one; a row without an owner paints its own background.
  if (owner_ != nullptr && selected_) {
    hdc.FillRect(rect_, owner_->GetSelectedItemBkColor());
  } else if (owner_ != nullptr && hot_) {
    hdc.FillRect(rect_, owner_->GetHotItemBkColor());
  } else {
    CHorizontalLayoutUI::PaintBkColor(hdc);
  }
}

// ---- CComboUI ---------------------------------------------------------------------------------

CComboUI::CComboUI() = default;

CComboUI::~CComboUI() {
  // The paint manager's overlay pointer is cleared only when it still points at this combo.
  if (manager_ != nullptr && manager_->GetOverlay() == this)
    manager_->SetOverlay(nullptr);
}

const char* CComboUI::GetClass() const {
  return "ComboUI";
}

void* CComboUI::GetInterface(const char* name) {
  if (strcasecmp(name, "Combo") == 0)
    return this;
  if (strcasecmp(name, "IListOwner") == 0)
    return static_cast<IListOwnerUI*>(this);
  return CContainerUI::GetInterface(name);
}

CDuiString CComboUI::GetText() const {
  CControlUI* row = GetItemAt(selection_.cur());
  // The combo's text is the selected row's text, empty when nothing is selected.
  return row != nullptr ? row->GetText() : CDuiString();
}

bool CComboUI::AddAt(CControlUI* control, int index) {
  index = std::clamp(index, 0, GetCount());
  if (!CContainerUI::AddAt(control, index))
    return false;
  if (CListContainerElementUI* row = AsRow(control))
    row->SetOwner(this);
  selection_.Inserted(index);
  // An open drop list is laid out again so the new row gets a place at once.
  if (dropped_)
    LayoutDrop();
  return true;
}

bool CComboUI::RemoveAt(int index, bool do_not_destroy) {
  if (GetItemAt(index) == nullptr)
    return false;
  if (CListContainerElementUI* row = AsRow(GetItemAt(index)); row && do_not_destroy) {
    row->SetOwner(nullptr);
  }
  selection_.Removed(index);
  const bool ok = CContainerUI::RemoveAt(index, do_not_destroy);
  if (dropped_)
    LayoutDrop();
  return ok;
}

void CComboUI::RemoveAll() {
  selection_.set(-1);
  CContainerUI::RemoveAll();
  if (dropped_)
    LayoutDrop();
}

bool CComboUI::SelectItem(int index, bool, bool trigger_event) {
  if (index != -1 && GetItemAt(index) == nullptr)
    return false;
  // Choosing closes the drop list first, even when the choice is the current row; an invalid index
  // fails and leaves it open.
  SetDropped(false);
  if (index == selection_.cur())
    return true;
  const int old = selection_.cur();
  if (CListContainerElementUI* prev = AsRow(GetItemAt(old)))
    prev->SetSelectedState(false);
  selection_.set(index);
  if (CListContainerElementUI* row = AsRow(GetItemAt(index)))
    row->SetSelectedState(true);
  Invalidate();
  // Unlike the list, the combo never notifies a change to no selection.
  if (index != -1 && trigger_event && manager_ != nullptr) {
    manager_->SendNotify(this, kNotifyItemSelect, static_cast<WPARAM>(index), old);
  }
  return true;
}

void CComboUI::SetDropped(bool dropped) {
  // Repeating the current state does nothing; without a manager only the flag changes.
  if (dropped_ == dropped)
    return;
  dropped_ = dropped;
  if (manager_ == nullptr)
    return;
  if (dropped) {
    // The rows are placed before the combo becomes the overlay, so the first overlay hit test or
    // paint finds them in position.
    LayoutDrop();
    manager_->SetOverlay(this);
  } else if (manager_->GetOverlay() == this) {
    manager_->SetOverlay(nullptr);
  }
  Invalidate();
}

RECT CComboUI::OverlayRect() {
  // The area hangs below the combo at its width, as tall as the visible rows up to drop_height_.
  // Rows of fixed height 30, then two of default height 24, make 78; with a dropboxsize height of
  // 60 the area is 60 tall.
  LONG content = 0;
  for (CControlUI* c : items_) {
    if (c->IsVisible())
      content += c->GetFixedHeight() > 0 ? c->GetFixedHeight() : kDefaultDropRowHeight;
  }
  return RECT{rect_.left, rect_.bottom, rect_.right,
              rect_.bottom + std::min<LONG>(content, drop_height_)};
}

void CComboUI::LayoutDrop() {
  const RECT area = OverlayRect();
  LONG y = area.top;
  // Rows beyond the capped area still get positions below it: the paint clip hides them and the
  // rectangle test in OverlayHitTest keeps them from being hit.
  for (CControlUI* c : items_) {
    if (!c->IsVisible())
      continue;
    const LONG h = c->GetFixedHeight() > 0 ? c->GetFixedHeight() : kDefaultDropRowHeight;
    c->SetPos(RECT{area.left, y, area.right, y + h});
    y += h;
  }
}

CControlUI* CComboUI::OverlayHitTest(POINT pt) {
  // A point outside the area gives null; inside, the first child in order that claims the point is
  // returned.
  if (!PointInRect(OverlayRect(), pt))
    return nullptr;
  for (CControlUI* c : items_) {
    if (CControlUI* hit = c->HitTest(pt))
      return hit;
  }
  return nullptr;
}

void CComboUI::PaintOverlay(RenderTarget& hdc) {
  const RECT area = OverlayRect();
  if (RectEmpty(area))
    return;
  hdc.FillRect(area, 0xFFFFFFFF);
  // The rows are clipped to the area, and the border comes after PopClip so the rows never cover
  // it.
  hdc.PushClip(area);
  for (CControlUI* c : items_) {
    if (c->IsVisible())
      c->DoPaint(hdc, area);
  }
  hdc.PopClip();
  hdc.DrawBorder(area, 1, 0xFF808080);
}

void CComboUI::SetPos(const RECT& rect) {
  // Moving the combo carries an open drop list along with it.
  CControlUI::SetPos(rect);
  if (dropped_)
    LayoutDrop();
}

CControlUI* CComboUI::HitTest(POINT pt) {
  // The CControlUI test is used instead of the container's, so the combo answers as one control
  // and its rows are reached through OverlayHitTest.
  return CControlUI::HitTest(pt);
}

bool CComboUI::Activate() {
  if (!CControlUI::Activate())
    return false;
  // Each click toggles the drop list.
  SetDropped(!dropped_);
  return true;
}

void CComboUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
      if (IsEnabled())
        pressed_ = true;
      return;
    case UIEVENT_BUTTONUP:
      if (pressed_) {
        pressed_ = false;
        if (PointInRect(rect_, event.ptMouse))
          Activate();
      }
      return;
    case UIEVENT_KEYDOWN:
      // The arrows change the selection without opening the list; with nothing selected, -1 + 1 =
      // 0 < count, so the down arrow selects the first row.
      if (event.chKey == VK_DOWN && GetCurSel() + 1 < GetCount()) {
        SelectItem(GetCurSel() + 1);
      } else if (event.chKey == VK_UP && GetCurSel() > 0) {
        SelectItem(GetCurSel() - 1);
      }
      return;
    default:
      CContainerUI::DoEvent(event);
  }
}

void CComboUI::DoPaint(RenderTarget& hdc, const RECT& paint) {
  if (RectEmpty(IntersectRects(paint, rect_)))
    return;
  CControlUI::DoPaint(hdc, paint);
  if (!normal_image_.empty())
    DrawImage(hdc, normal_image_, rect_);
  const std::string text = GetText();
  if (!text.empty() && manager_ != nullptr) {
    const RECT box{rect_.left + text_padding_.left, rect_.top + text_padding_.top,
                   rect_.right - text_padding_.right, rect_.bottom - text_padding_.bottom};
    // The combo's text is always drawn on one line, vertically centred, with no alignment
    // attribute.
    hdc.DrawText(text, box, manager_->GetFont(font_), text_colour_, DT_SINGLELINE | DT_VCENTER);
  }
}

void CComboUI::SetAttribute(const char* name, const char* value) {
  const std::string_view n(name);
  if (n == "dropboxsize") {
    // Only the height of dropboxsize is used; a negative height becomes 0, which leaves the drop
    // area empty and unpainted.
    drop_height_ = std::max<LONG>(0, ParseSize(value).cy);
  } else if (n == "font") {
    font_ = ParseInt(value, -1);
  } else if (n == "textcolor") {
    text_colour_ = ParseColour(value, text_colour_);
  } else if (n == "textpadding") {
    text_padding_ = ParseRect(value);
  } else if (n == "normalimage") {
    normal_image_ = value;
  } else if (n == "itemselectedbkcolor") {
    selected_bk_ = ParseColour(value, selected_bk_);
  } else if (n == "itemhotbkcolor") {
    hot_bk_ = ParseColour(value, hot_bk_);
  } else {
    CContainerUI::SetAttribute(name, value);
  }
}

}  // namespace skinui
