// Containers own their children. CContainerUI stacks every child over its whole inner area;
// the vertical and horizontal layouts place them one after another: fixed sizes first, the space
// left shared evenly by the children without a fixed size. Floating children sit at their offset.
//
// A vertical layout with "vscrollbar" scrolls its children. While they do not fit, a scroll bar
// (scroll_bar.h) stands along its right edge and the children are laid out beside it; with
// "scrollbarroom" the bar's room (its track, without a thumb) is kept while they fit too, so that
// the children's columns stay under a header that leaves room for the bar. The view
// moves with the bar, with the wheel (kWheelRows rows a notch), and with the keys while they are
// in the view or the pointer is over it (the window sends them here, see FindScrolledView): Up
// and Down a row, Page Up and Page Down a view's height, Home and End to the ends. A row is the
// first shown child's height. When children come or go the rows on show stay where they are:
// the first child in view keeps its place (unless the view is at the top, where it stays), and
// while the thumb is dragged the pointer keeps the thumb.
//
// A list of thousands of rows must scroll, paint and hit-test in the time of the rows on show.
// A vertical layout therefore remembers where its last layout put its children; while nothing
// has asked for a layout since (the window's layout serial is the same), a scroll moves every
// child's place and lays out again only the children it moves into or out of view (the others'
// insides are laid out again when they come into view or at the next layout), and painting and
// hit-testing look only at the children over the area.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "skinui/child_list.h"
#include "skinui/control.h"
#include "skinui/scroll_bar.h"
#include "skinui/scroll_geometry.h"

namespace skinui {

// Rows moved by one notch of the mouse wheel (never more than a view's height).
inline constexpr int kWheelRows = 3;
// A row's height for the wheel and the arrow keys when the first child has none.
inline constexpr int kFallbackScrollRow = 20;

class CContainerUI : public CControlUI {
 public:
  CContainerUI() = default;
  ~CContainerUI() override;

  const char* GetClass() const override;
  void* GetInterface(const char* name) override;

  int GetCount() const { return static_cast<int>(items_.size()); }
  CControlUI* GetItemAt(int index) const;
  int GetItemIndex(CControlUI* control) const;
  // Takes ownership. False for null.
  virtual bool Add(CControlUI* control);
  virtual bool AddAt(CControlUI* control, int index);
  // Removes and deletes `control` (only detaches it with `do_not_destroy`). False when it is not
  // a child.
  virtual bool Remove(CControlUI* control, bool do_not_destroy = false);
  virtual bool RemoveAt(int index, bool do_not_destroy = false);
  virtual void RemoveAll();

  const RECT& GetInset() const { return inset_; }
  void SetInset(const RECT& inset);
  int GetChildPadding() const { return child_padding_; }
  void SetChildPadding(int padding);
  void SetMouseChildEnabled(bool enabled) { mouse_child_enabled_ = enabled; }

  // --- Scrolling (vertical layouts with "vscrollbar").
  bool IsScrollEnabled() const { return scroll_enabled_; }
  void EnableScroll(bool enable);
  int GetScrollPos() const { return scroll_pos_; }
  int GetScrollRange() const { return scroll_range_; }
  void SetScrollPos(int pos);
  // The lengths of the last layout: the view (the inner height), the content, and the bar's track
  // (as tall as the view).
  ScrollGeometry GetScrollGeometry() const;
  // Whether the scroll bar stands beside the children (scrolling on and they do not fit).
  bool IsScrollBarShown() const { return scroll_enabled_ && scroll_range_ > 0; }
  // Whether the bar takes its room beside the children: shown, or kept ("scrollbarroom").
  bool HasScrollBarRoom() const { return scroll_enabled_ && (scroll_range_ > 0 || keep_bar_room_); }
  // Null until scrolling is enabled.
  CScrollBarUI* GetScrollBar() const { return scroll_bar_.get(); }
  // The height of a row: the first shown child's, kFallbackScrollRow without one.
  int GetScrollRowHeight() const;

  void SetPos(const RECT& rect) override;
  void SetManager(CPaintManagerUI* manager, CControlUI* parent) override;
  void SetInternVisible(bool visible) override;
  void SetVisible(bool visible) override;
  CControlUI* HitTest(POINT pt) override;
  CControlUI* FindByName(const char* name) override;
  void SetAttribute(const char* name, const char* value) override;
  void DoEvent(TEventUI& event) override;
  void DoPaint(RenderTarget& hdc, const RECT& paint) override;

 protected:
  // Where a layout put a child.
  struct Placed {
    CControlUI* control;
    RECT rect;
  };
  // Lays the children out again after the scroll position moved from `old_pos`.
  virtual void ScrollChildren(int old_pos);
  // The children [first, last) of `placed_` over the band [top, bottom); false when the kept
  // places cannot tell (then every child is to be looked at).
  bool PlacedOver(LONG top, LONG bottom, size_t* first, size_t* last) const;
  // Whether `placed_` still holds where every shown child is.
  bool PlacedCurrent() const;

  RECT InnerRect() const;
  // Places the floating children of the container.
  void PlaceFloats(const RECT& inner);
  // Before a child comes or goes: notes the child at the top of the view, to keep it there at the
  // next layout. `leaving` is the child going, which cannot be kept.
  void NoteScrollAnchor(const CControlUI* leaving);
  // Scrolls for a navigation key; false for other keys.
  bool ScrollByKey(char32_t key);

  ChildList items_;  // owned
  // Where the last child was found: rows are looked up near the one before.
  mutable size_t find_hint_ = 0;
  RECT inset_;
  int child_padding_ = 0;
  bool mouse_child_enabled_ = true;
  bool scroll_enabled_ = false;
  int scroll_pos_ = 0;
  int scroll_range_ = 0;
  int scroll_content_ = 0;  // the children's height at the last layout
  std::unique_ptr<CScrollBarUI> scroll_bar_;
  bool keep_bar_room_ = false;
  // The child that keeps its place in the view at the next layout, and how far below the view's
  // top it stood; null when none does. Always a child: cleared when that child goes.
  const CControlUI* scroll_anchor_ = nullptr;
  LONG scroll_anchor_offset_ = 0;
  // The places of the shown, non-floating children at the last layout, in child order, when
  // `placed_valid_`; kept by vertical layouts only.
  std::vector<Placed> placed_;
  bool placed_valid_ = false;
  // Whether the places go down the layout (a negative padding can make them overlap back).
  bool placed_in_order_ = false;
  // The window's layout serial and this layout's place when `placed_` was made.
  const CPaintManagerUI* placed_manager_ = nullptr;
  uint64_t placed_serial_ = 0;
  RECT placed_rect_;
  // Whether the layout has floating children (they do not scroll).
  bool has_floats_ = false;
};

class CVerticalLayoutUI : public CContainerUI {
 public:
  const char* GetClass() const override;
  void* GetInterface(const char* name) override;
  void SetPos(const RECT& rect) override;

 protected:
  void ScrollChildren(int old_pos) override;
};

// Navigation keys: the arrows Up and Down, Page Up, Page Down, Home and End.
bool IsScrollKey(WPARAM key);
// The nearest of `control` and its parents that shows a scroll bar, or null.
CContainerUI* FindScrolledView(CControlUI* control);

class CHorizontalLayoutUI : public CContainerUI {
 public:
  const char* GetClass() const override;
  void* GetInterface(const char* name) override;
  void SetPos(const RECT& rect) override;
};

}  // namespace skinui
