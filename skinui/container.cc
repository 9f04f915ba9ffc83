/*
 * Lays out a container's children and, for vertical layouts, scrolls them. CContainerUI owns the
 * children in items_ and stacks each shown non-floating one over its inner area. The vertical and
 * horizontal layouts share PlanAxis, which measures children along one axis and splits the
 * leftover room among stretch children. The vertical layout keeps each child's on-screen place in
 * placed_, with the window, layout serial and rect it was made under. PlacedCurrent checks that
 * record; while it holds, ScrollChildren shifts places instead of laying out again, and PlacedOver
 * binary-searches the band that painting and hit-testing visit. Adding or removing a child calls
 * NoteScrollAnchor before placed_valid_ is cleared, so the next SetPos can put the child at the
 * top of the view back in place.
 */
#include "skinui/container.h"

#include <strings.h>

#include <algorithm>

#include "skinui/attribute_parse.h"
#include "skinui/paint_manager.h"
#include "skinui/scroll_bar.h"

namespace skinui {
namespace {

// A size kept within a control's limits; a minimum above the maximum wins.
LONG ClampSize(LONG v, LONG lo, LONG hi) {
  return std::max(lo, std::min(v, hi));
}

// A child to be placed, with the size EstimateSize returned; a 0 along the axis marks it as a
// stretch child.
struct Slot {
  CControlUI* control;
  SIZE size;
};

// The children a layout places along its axis (visible, not floating) with their estimated sizes,
// the length the fixed ones, their paddings and the gaps take, and the room of each stretch child.
struct AxisPlan {
  std::vector<Slot> slots;
  bool floats = false;  // a shown child floats
  // Clamped fixed lengths, every slot's padding along the axis (stretch slots included) and the
  // gaps between slots.
  LONG fixed_total = 0;
  int stretch = 0;
  // The length each stretch child gets before clamping; `remainder` goes to the last of them only.
  LONG share = 0;
  LONG remainder = 0;
};

// Example: avail 300, padding 10, children estimating 100, 0 and 0 with no padding: fixed_total =
// 100 + 2*10 = 120, stretch 2, share 90, remainder 0. With 301 the remainder is 1.
AxisPlan PlanAxis(const ChildList& items, SIZE avail, int child_padding,
                  bool horizontal) {
  AxisPlan plan;
  for (CControlUI* c : items) {
    if (!c->IsVisible())
      continue;
    if (c->IsFloat()) {
      plan.floats = true;
      continue;
    }
    const SIZE s = c->EstimateSize(avail);
    const RECT& p = c->GetPadding();
    const LONG length = horizontal ? s.cx : s.cy;
    if (length == 0) {
      ++plan.stretch;
    } else if (horizontal) {
      plan.fixed_total += ClampSize(length, c->GetMinWidth(), c->GetMaxWidth());
    } else {
      plan.fixed_total += ClampSize(length, c->GetMinHeight(), c->GetMaxHeight());
    }
    plan.fixed_total += horizontal ? p.left + p.right : p.top + p.bottom;
    plan.slots.push_back(Slot{c, s});
  }
  // n slots make n-1 gaps; one or no slot makes none.
  if (plan.slots.size() > 1)
    plan.fixed_total += child_padding * static_cast<LONG>(plan.slots.size() - 1);
  const LONG avail_length = horizontal ? avail.cx : avail.cy;
  // When the fixed part fills the room, share and remainder stay 0 and stretch children get only
  // what their minimum allows.
  if (plan.stretch > 0 && avail_length > plan.fixed_total) {
    plan.share = (avail_length - plan.fixed_total) / plan.stretch;
    plan.remainder = (avail_length - plan.fixed_total) % plan.stretch;
  }
  return plan;
}

}  // namespace

CContainerUI::~CContainerUI() {
  for (CControlUI* c : items_)
    delete c;
}

const char* CContainerUI::GetClass() const {
  return "ContainerUI";
}

void* CContainerUI::GetInterface(const char* name) {
  if (strcasecmp(name, "Container") == 0)
    return this;
  return CControlUI::GetInterface(name);
}

// Null for any index outside [0, count), negatives included.
CControlUI* CContainerUI::GetItemAt(int index) const {
  return index >= 0 && index < GetCount() ? items_[static_cast<size_t>(index)] : nullptr;
}

// The hint is where the last successful lookup landed, so neighbouring rows are found near it; a
// miss leaves it unchanged.
int CContainerUI::GetItemIndex(CControlUI* control) const {
  const int index = items_.IndexOf(control, find_hint_);
  if (index >= 0)
    find_hint_ = static_cast<size_t>(index);
  return index;
}

bool CContainerUI::Add(CControlUI* control) {
  return AddAt(control, GetCount());
}

bool CContainerUI::AddAt(CControlUI* control, int index) {
  if (control == nullptr)
    return false;
  // An index past the end appends; a negative one inserts at the front.
  index = std::clamp(index, 0, GetCount());
  // Noted before the insert, while placed_ still describes the children as they were.
  NoteScrollAnchor(nullptr);
  items_.insert(static_cast<size_t>(index), control);
  placed_valid_ = false;
  // The child joins this container's window and takes its visibility, so a child added to a hidden
  // container is hidden too.
  control->SetManager(manager_, this);
  control->SetInternVisible(IsVisible());
  NeedUpdate();
  return true;
}

bool CContainerUI::Remove(CControlUI* control, bool do_not_destroy) {
  // A non-child gives -1, which GetItemAt turns into null, so RemoveAt returns false.
  return RemoveAt(GetItemIndex(control), do_not_destroy);
}

bool CContainerUI::RemoveAt(int index, bool do_not_destroy) {
  CControlUI* c = GetItemAt(index);
  if (c == nullptr)
    return false;
  // Before erasing: if this child is the anchor or the first row in view, no anchor is kept and
  // the rows below move up.
  NoteScrollAnchor(c);
  items_.erase(static_cast<size_t>(index));
  placed_valid_ = false;
  if (do_not_destroy) {
    // Detached from window and parent; the caller owns it from here.
    c->SetManager(nullptr, nullptr);
  } else {
    delete c;
  }
  NeedUpdate();
  return true;
}

void CContainerUI::RemoveAll() {
  const std::vector<CControlUI*> old = items_.TakeAll();
  placed_valid_ = false;
  for (CControlUI* c : old)
    delete c;
  // Nothing is left to keep in view, so scrolling starts again at the top.
  scroll_pos_ = 0;
  scroll_anchor_ = nullptr;
  NeedUpdate();
}

void CContainerUI::SetInset(const RECT& inset) {
  inset_ = inset;
  NeedUpdate();
}

void CContainerUI::SetChildPadding(int padding) {
  child_padding_ = padding;
  NeedUpdate();
}

void CContainerUI::EnableScroll(bool enable) {
  scroll_enabled_ = enable;
  // The bar is made once and kept if scrolling is later turned off; it joins the container's
  // window and visibility.
  if (enable && !scroll_bar_) {
    scroll_bar_ = std::make_unique<CScrollBarUI>(this);
    scroll_bar_->SetManager(manager_, this);
    scroll_bar_->SetInternVisible(IsVisible());
  }
  NeedUpdate();
}

void CContainerUI::SetScrollPos(int pos) {
  // Asked for, the position is no longer kept for a child.
  scroll_anchor_ = nullptr;
  // Clamped to [0, range]; max keeps a negative range from inverting the bounds. Example: range
  // 500, pos 620 gives 500.
  pos = std::clamp(pos, 0, std::max(0, scroll_range_));
  // No layout or repaint when the clamped position is unchanged.
  if (pos == scroll_pos_)
    return;
  const int old = scroll_pos_;
  scroll_pos_ = pos;
  // The old position lets a subclass shift the kept places by the difference.
  ScrollChildren(old);
  Invalidate();
}

ScrollGeometry CContainerUI::GetScrollGeometry() const {
  const RECT inner = InnerRect();
  // The view is the inner height, never negative; the track is as tall as it.
  const int view = std::max<LONG>(0, inner.bottom - inner.top);
  return ScrollGeometry(view, scroll_enabled_ ? scroll_content_ : 0, view);
}

int CContainerUI::GetScrollRowHeight() const {
  // The first entry is the first shown non-floating child; a zero height falls back to
  // kFallbackScrollRow.
  if (!placed_.empty()) {
    const LONG h = placed_.front().rect.bottom - placed_.front().rect.top;
    if (h > 0)
      return static_cast<int>(h);
  }
  return kFallbackScrollRow;
}

void CContainerUI::NoteScrollAnchor(const CControlUI* leaving) {
  if (leaving != nullptr && leaving == scroll_anchor_)
    scroll_anchor_ = nullptr;
  // Once per change: the places are those of the children before it (placed_valid_ goes at the
  // first child that comes or goes), so none of them has been deleted. A view at the top stays
  // at the top.
  if (!scroll_enabled_ || scroll_pos_ == 0 || !placed_valid_ || placed_.empty())
    return;
  // placed_ holds on-screen places (scroll already applied), so the first child whose bottom
  // passes the view's inner top is the one at the top.
  const LONG top = placed_rect_.top + inset_.top;
  const auto reaches_view = [&](const Placed& p) { return p.rect.bottom > top; };
  // Binary search while the places go down in order, a linear scan otherwise.
  const auto first =
      placed_in_order_
          ? std::partition_point(placed_.begin(), placed_.end(),
                                 [&](const Placed& p) { return !reaches_view(p); })
          : std::find_if(placed_.begin(), placed_.end(), reaches_view);
  // The child at the top going, the rows under it move up into its place.
  if (first == placed_.end() || first->control == leaving) {
    scroll_anchor_ = nullptr;
    return;
  }
  scroll_anchor_ = first->control;
  // Zero or negative for a row half scrolled off. Example: top 100, row top 80 gives -20; if the
  // row then lies 300 into the content, the next layout sets the position to 300 + 20 = 320, so it
  // stands 20 above the view's top again.
  scroll_anchor_offset_ = first->rect.top - top;
}

// Every navigation key returns true even when the position cannot move, so the key is used up;
// SetScrollPos clamps the targets.
bool CContainerUI::ScrollByKey(char32_t key) {
  const int row = GetScrollRowHeight();
  const int page = GetScrollGeometry().view();
  switch (key) {
    case VK_UP:
      SetScrollPos(scroll_pos_ - row);
      return true;
    case VK_DOWN:
      SetScrollPos(scroll_pos_ + row);
      return true;
    case VK_PRIOR:
      SetScrollPos(scroll_pos_ - page);
      return true;
    case VK_NEXT:
      SetScrollPos(scroll_pos_ + page);
      return true;
    case VK_HOME:
      SetScrollPos(0);
      return true;
    case VK_END:
      SetScrollPos(scroll_range_);
      return true;
    default:
      return false;
  }
}

// The base container keeps no places, so it lays itself out again at the same rect.
void CContainerUI::ScrollChildren(int) {
  SetPos(rect_);
}

bool CContainerUI::PlacedCurrent() const {
  // Places stand only under the same window, with no layout asked since (same serial) and the rect
  // they were made for.
  return placed_valid_ && manager_ != nullptr && manager_ == placed_manager_ &&
         manager_->LayoutSerial() == placed_serial_ && rect_ == placed_rect_;
}

bool CContainerUI::PlacedOver(LONG top, LONG bottom, size_t* first, size_t* last) const {
  // Floats are not in placed_ and out-of-order places defeat the binary search, so either case
  // sends callers to the full child list.
  if (has_floats_ || !placed_in_order_ || !PlacedCurrent())
    return false;
  // Tops and bottoms both go down the layout.
  const auto begin = std::partition_point(placed_.begin(), placed_.end(),
                                          [&](const Placed& p) { return p.rect.bottom <= top; });
  // Example: band [50,51) over rows [0,20), [20,40), [40,60), [60,80) gives first 2, last 3.
  const auto end = std::partition_point(begin, placed_.end(),
                                        [&](const Placed& p) { return p.rect.top < bottom; });
  *first = static_cast<size_t>(begin - placed_.begin());
  *last = static_cast<size_t>(end - placed_.begin());
  return true;
}

// A large inset can make the result empty or inverted.
RECT CContainerUI::InnerRect() const {
  return RECT{rect_.left + inset_.left, rect_.top + inset_.top, rect_.right - inset_.right,
              rect_.bottom - inset_.bottom};
}

void CContainerUI::PlaceFloats(const RECT& inner) {
  for (CControlUI* c : items_) {
    if (!c->IsVisible() || !c->IsFloat())
      continue;
    const POINT o = c->GetFloatOffset();
    const LONG x = inner.left + o.x;
    const LONG y = inner.top + o.y;
    // Padding and layout do not apply; the size is the fixed width and height, so a 0 gives an
    // empty extent.
    c->SetPos(RECT{x, y, x + c->GetFixedWidth(), y + c->GetFixedHeight()});
  }
}

// Every shown non-floating child gets the whole inner area less its own padding, so they overlap.
void CContainerUI::SetPos(const RECT& rect) {
  CControlUI::SetPos(rect);
  const RECT inner = InnerRect();
  for (CControlUI* c : items_) {
    if (!c->IsVisible() || c->IsFloat())
      continue;
    const RECT& p = c->GetPadding();
    c->SetPos(RECT{inner.left + p.left, inner.top + p.top, inner.right - p.right,
                   inner.bottom - p.bottom});
  }
  PlaceFloats(inner);
}

void CContainerUI::SetManager(CPaintManagerUI* manager, CControlUI* parent) {
  // The places and anchor belong to the old window, so they are dropped before moving.
  placed_valid_ = false;
  scroll_anchor_ = nullptr;
  CControlUI::SetManager(manager, parent);
  for (CControlUI* c : items_)
    c->SetManager(manager, this);
  if (scroll_bar_)
    scroll_bar_->SetManager(manager, this);
}

void CContainerUI::SetInternVisible(bool visible) {
  CControlUI::SetInternVisible(visible);
  // Children take the container's resulting visibility, not the argument, so a parent's hiding
  // reaches them.
  for (CControlUI* c : items_)
    c->SetInternVisible(IsVisible());
  if (scroll_bar_)
    scroll_bar_->SetInternVisible(IsVisible());
}

void CContainerUI::SetVisible(bool visible) {
  CControlUI::SetVisible(visible);
  // Same as SetInternVisible: children follow IsVisible(), which also reflects the parents.
  for (CControlUI* c : items_)
    c->SetInternVisible(IsVisible());
  if (scroll_bar_)
    scroll_bar_->SetInternVisible(IsVisible());
}

// Order: the bar, then the children from the last added, then the container itself if it takes the
// mouse.
CControlUI* CContainerUI::HitTest(POINT pt) {
  if (!IsVisible() || !PointInRect(rect_, pt))
    return nullptr;
  if (HasScrollBarRoom() && mouse_enabled_) {
    if (CControlUI* bar = scroll_bar_->HitTest(pt))
      return bar;
  }
  if (mouse_child_enabled_) {
    size_t first = 0, last = 0;
    // A band one pixel tall at the pointer; walked backwards so later children win, as in the full
    // loop.
    if (PlacedOver(pt.y, pt.y + 1, &first, &last)) {
      for (size_t i = last; i-- > first;) {
        if (CControlUI* hit = placed_[i].control->HitTest(pt))
          return hit;
      }
    } else {
      for (size_t i = items_.size(); i-- > 0;) {
        if (CControlUI* hit = items_[i]->HitTest(pt))
          return hit;
      }
    }
  }
  return mouse_enabled_ ? this : nullptr;
}

CControlUI* CContainerUI::FindByName(const char* name) {
  // Depth-first: this control, then each child's subtree in order.
  if (CControlUI* self = CControlUI::FindByName(name))
    return self;
  for (CControlUI* c : items_) {
    if (CControlUI* found = c->FindByName(name))
      return found;
  }
  return nullptr;
}

void CContainerUI::SetAttribute(const char* name, const char* value) {
  const std::string_view n(name);
  if (n == "inset") {
    SetInset(ParseRect(value));
  } else if (n == "childpadding") {
    SetChildPadding(ParseCoordinate(value));
  } else if (n == "vscrollbar") {
    EnableScroll(ParseBool(value));
  } else if (n == "scrollbarroom") {
    keep_bar_room_ = ParseBool(value);
    NeedUpdate();
  } else if (n == "mousechild") {
    SetMouseChildEnabled(ParseBool(value));
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

void CContainerUI::DoEvent(TEventUI& event) {
  // Wheel and keys are taken only while the bar is shown; otherwise the base gets them and may
  // pass them to the parent.
  if (IsScrollBarShown()) {
    if (event.Type == UIEVENT_SCROLLWHEEL) {
      // Example: row 20, view 45: three rows make 60, so the step is 45.
      const int step = std::min(kWheelRows * GetScrollRowHeight(), GetScrollGeometry().view());
      // wParam 0 scrolls up, anything else down.
      SetScrollPos(scroll_pos_ + (event.wParam == 0 ? -step : step));
      return;
    }
    if (event.Type == UIEVENT_KEYDOWN && ScrollByKey(event.chKey))
      return;
  }
  CControlUI::DoEvent(event);
}

void CContainerUI::DoPaint(RenderTarget& hdc, const RECT& paint) {
  const RECT area = IntersectRects(paint, rect_);
  if (RectEmpty(area))
    return;
  // The container's own look is painted before the clip; children and bar get `area`, already cut
  // to this control.
  CControlUI::DoPaint(hdc, paint);
  hdc.PushClip(area);
  size_t first = 0, last = 0;
  // With current places only the rows over the area are visited; otherwise every child is tested.
  if (PlacedOver(area.top, area.bottom, &first, &last)) {
    for (size_t i = first; i < last; ++i) {
      CControlUI* c = placed_[i].control;
      if (c->IsVisible() && !RectEmpty(IntersectRects(area, c->GetPos())))
        c->DoPaint(hdc, area);
    }
  } else {
    for (CControlUI* c : items_) {
      if (c->IsVisible() && !RectEmpty(IntersectRects(area, c->GetPos())))
        c->DoPaint(hdc, area);
    }
  }
  if (HasScrollBarRoom())
    scroll_bar_->DoPaint(hdc, area);
  hdc.PopClip();
}

const char* CVerticalLayoutUI::GetClass() const {
  return "VerticalLayoutUI";
}

void* CVerticalLayoutUI::GetInterface(const char* name) {
  if (strcasecmp(name, "VerticalLayout") == 0)
    return this;
  return CContainerUI::GetInterface(name);
}

void CVerticalLayoutUI::SetPos(const RECT& rect) {
  // Taken first: a change while the children are placed makes the places stale.
  const uint64_t serial = manager_ != nullptr ? manager_->LayoutSerial() : 0;
  CControlUI::SetPos(rect);
  RECT inner = InnerRect();
  const LONG avail_w = inner.right - inner.left;
  const LONG avail_h = inner.bottom - inner.top;
  // A scrolling layout gives stretch children no extra room: its content is what it is.
  const AxisPlan plan = PlanAxis(items_, SIZE{avail_w, avail_h}, child_padding_, false);
  const std::vector<Slot>& slots = plan.slots;
  const int stretch = plan.stretch;
  const LONG share = plan.share;
  const LONG remainder = plan.remainder;
  // With stretch children and room left this equals avail_h exactly, so stretch children alone
  // never make the layout scroll.
  const LONG content = plan.fixed_total + share * stretch + remainder;
  scroll_content_ = static_cast<int>(content);
  // How far the content overflows the view: content 800, view 300 gives range 500.
  scroll_range_ = scroll_enabled_ ? std::max<LONG>(0, content - avail_h) : 0;
  // Beside a shown bar the children have its width less. (Their heights do not depend on the
  // width they get, so the plan above stands.)
  const LONG width = HasScrollBarRoom() ? std::max<LONG>(0, avail_w - kScrollBarWidth) : avail_w;
  // The places from the top of the content first; the view's place in it is known after.
  LONG y = inner.top;
  // -1 while the anchor is not among the placed children.
  LONG anchor_top = -1;
  int stretch_seen = 0;
  placed_.clear();
  placed_.reserve(slots.size());
  placed_in_order_ = true;
  for (const Slot& slot : slots) {
    CControlUI* c = slot.control;
    const RECT& p = c->GetPadding();
    LONG h;
    if (slot.size.cy == 0) {
      // The last stretch child takes the remainder: share 90, remainder 1 gives 90 then 91.
      h = share + (++stretch_seen == stretch ? remainder : 0);
      h = ClampSize(h, c->GetMinHeight(), c->GetMaxHeight());
    } else {
      h = ClampSize(slot.size.cy, c->GetMinHeight(), c->GetMaxHeight());
    }
    // A width of 0 stretches to the width beside the bar less horizontal padding.
    LONG w = slot.size.cx == 0 ? width - p.left - p.right : slot.size.cx;
    w = ClampSize(w, c->GetMinWidth(), c->GetMaxWidth());
    y += p.top;
    const RECT place{inner.left + p.left, y, inner.left + p.left + w, y + h};
    // A row starting or ending above the previous one (negative padding) turns off the binary
    // searches.
    if (!placed_.empty() && (place.top < placed_.back().rect.top ||
                             place.bottom < placed_.back().rect.bottom)) {
      placed_in_order_ = false;
    }
    if (c == scroll_anchor_)
      anchor_top = place.top - inner.top;
    placed_.push_back(Placed{c, place});
    y += h + p.bottom + child_padding_;
  }
  if (scroll_bar_ && scroll_bar_->IsDragging()) {
    // The thumb stays under the pointer, whatever the content did.
    scroll_pos_ = scroll_bar_->DragPosition(GetScrollGeometry());
  } else if (anchor_top >= 0) {
    // Puts the anchor back at its old offset from the view's top.
    scroll_pos_ = static_cast<int>(anchor_top - scroll_anchor_offset_);
  }
  // An anchor serves one layout only.
  scroll_anchor_ = nullptr;
  // Clamped after anchoring, so an anchor near the end stops at the range.
  scroll_pos_ = std::clamp(scroll_pos_, 0, scroll_range_);
  for (Placed& p : placed_) {
    // Places are kept on-screen, which NoteScrollAnchor and PlacedOver rely on.
    p.rect.top -= scroll_pos_;
    p.rect.bottom -= scroll_pos_;
    p.control->SetPos(p.rect);
  }
  if (scroll_bar_) {
    // Without room the bar gets an empty rect.
    scroll_bar_->SetPos(HasScrollBarRoom() ? RECT{inner.right - kScrollBarWidth, inner.top,
                                                  inner.right, inner.bottom}
                                           : RECT{});
  }
  PlaceFloats(inner);
  has_floats_ = plan.floats;
  placed_manager_ = manager_;
  placed_serial_ = serial;
  placed_rect_ = rect_;
  // Without a window the places are not kept as valid.
  placed_valid_ = manager_ != nullptr;
}

void CVerticalLayoutUI::ScrollChildren(int old_pos) {
  // Stale places fall back to a full layout.
  if (!PlacedCurrent()) {
    SetPos(rect_);
    return;
  }
  CControlUI::SetPos(rect_);
  // Positive when scrolling up: from 100 to 40 every row moves 60 down.
  const LONG dy = old_pos - scroll_pos_;
  for (Placed& p : placed_) {
    const RECT was = p.rect;
    p.rect.top += dy;
    p.rect.bottom += dy;
    // Only rows in view before or after the move are laid out; the others only have their rect
    // moved, their insides laid out when they come into view or at the next layout.
    if (!RectEmpty(IntersectRects(was, rect_)) || !RectEmpty(IntersectRects(p.rect, rect_))) {
      p.control->SetPos(p.rect);
    } else {
      p.control->rect_ = p.rect;
    }
  }
  // Floating children do not scroll: their places stand.
}

bool IsScrollKey(WPARAM key) {
  return key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT || key == VK_HOME ||
         key == VK_END;
}

CContainerUI* FindScrolledView(CControlUI* control) {
  // Starts with `control` itself; GetInterface gives null for controls that are not containers.
  for (CControlUI* c = control; c != nullptr; c = c->GetParent()) {
    auto* box = static_cast<CContainerUI*>(c->GetInterface("Container"));
    if (box != nullptr && box->IsScrollBarShown())
      return box;
  }
  return nullptr;
}

const char* CHorizontalLayoutUI::GetClass() const {
  return "HorizontalLayoutUI";
}

void* CHorizontalLayoutUI::GetInterface(const char* name) {
  if (strcasecmp(name, "HorizontalLayout") == 0)
    return this;
  return CContainerUI::GetInterface(name);
}

// Horizontal layouts do not scroll or keep places: every slot is laid out each time.
void CHorizontalLayoutUI::SetPos(const RECT& rect) {
  CControlUI::SetPos(rect);
  const RECT inner = InnerRect();
  const LONG avail_w = inner.right - inner.left;
  const LONG avail_h = inner.bottom - inner.top;
  const AxisPlan plan = PlanAxis(items_, SIZE{avail_w, avail_h}, child_padding_, true);
  const std::vector<Slot>& slots = plan.slots;
  const int stretch = plan.stretch;
  const LONG share = plan.share;
  const LONG remainder = plan.remainder;
  LONG x = inner.left;
  int stretch_seen = 0;
  for (const Slot& slot : slots) {
    CControlUI* c = slot.control;
    const RECT& p = c->GetPadding();
    LONG w;
    if (slot.size.cx == 0) {
      // The last stretch child takes the remainder, as in the vertical layout.
      w = share + (++stretch_seen == stretch ? remainder : 0);
    } else {
      w = slot.size.cx;
    }
    w = ClampSize(w, c->GetMinWidth(), c->GetMaxWidth());
    // A height of 0 stretches to the inner height less vertical padding.
    LONG h = slot.size.cy == 0 ? avail_h - p.top - p.bottom : slot.size.cy;
    h = ClampSize(h, c->GetMinHeight(), c->GetMaxHeight());
    x += p.left;
    c->SetPos(RECT{x, inner.top + p.top, x + w, inner.top + p.top + h});
    x += w + p.right + child_padding_;
  }
  PlaceFloats(inner);
}

}  // namespace skinui
