/*
 * Gathers the controls that take the focus depth-first in skin order, stable-sorts them by their
 * group's rank, and then puts each run of equal rank in reading order on its own. Stable sorts
 * throughout keep controls that tie, such as those not laid out yet, in skin order.
 */
#include "skinui/tab_order.h"

#include <algorithm>

#include "skinui/container.h"
#include "skinui/control.h"
#include "skinui/paint_manager.h"

namespace skinui {
namespace {

// An empty rect is never inside, so a control not laid out yet is not taken for a caption button.
bool Inside(const RECT& inner, const RECT& outer) {
  return !RectEmpty(inner) && inner.left >= outer.left && inner.top >= outer.top &&
         inner.right <= outer.right && inner.bottom <= outer.bottom;
}

void CollectTabStops(CControlUI* c, const RECT& caption_band, std::vector<CControlUI*>& out) {
  // Returning here skips the whole subtree, so a hidden or disabled container hides its children.
  if (c == nullptr || !c->IsVisible() || !c->IsEnabled())
    return;
  if (c->WantsFocus()) {
    // A field inside the caption band still counts; only non-field controls there are dropped.
    const bool caption_button = c->GetTabGroup() != TabGroup::kField &&
                                !RectEmpty(caption_band) && Inside(c->GetPos(), caption_band);
    if (!caption_button)
      out.push_back(c);
  }
  // A drop list's rows show only while it is open, above the window.
  if (dynamic_cast<IOverlayUI*>(c) != nullptr)
    return;
  if (auto* box = static_cast<CContainerUI*>(c->GetInterface("Container"))) {
    for (int i = 0; i < box->GetCount(); ++i)
      CollectTabStops(box->GetItemAt(i), caption_band, out);
  }
}

// 0 for the fields; the default button goes between the check boxes and the other buttons.
int Rank(const CControlUI* c, const CControlUI* default_button) {
  if (c == default_button)
    return 2;
  switch (c->GetTabGroup()) {
    case TabGroup::kField:
      return 0;
    case TabGroup::kCheckBox:
      return 1;
    case TabGroup::kButton:
      return 3;
    case TabGroup::kLink:
      return 4;
  }
  // Reached only by a TabGroup value outside the listed cases, which then ranks as a button.
  return 3;
}

using Stops = std::vector<CControlUI*>;

void SortInReadingOrder(Stops::iterator begin, Stops::iterator end) {
  std::stable_sort(begin, end, [](CControlUI* a, CControlUI* b) {
    return a->GetPos().top < b->GetPos().top;
  });
  auto row_begin = begin;
  while (row_begin != end) {
    const RECT first = (*row_begin)->GetPos();
    auto row_end = row_begin + 1;
    for (; row_end != end; ++row_end) {
      const RECT& r = (*row_end)->GetPos();
      // Clamping to 0 keeps an inverted rect's middle at its top.
      const LONG middle = r.top + std::max<LONG>(0, r.bottom - r.top) / 2;
      // With tops sorted, e.g. first (150,10,250,44) and next (10,14,110,40): middle 27 is below
      // 44, so they share a row; (150,60,250,90) has middle 75, which is at least 44, so a new row
      // starts.
      if (r.top != first.top && middle >= first.bottom)
        break;
    }
    std::stable_sort(row_begin, row_end, [](CControlUI* a, CControlUI* b) {
      return a->GetPos().left < b->GetPos().left;
    });
    row_begin = row_end;
  }
}

}  // namespace

void SortInReadingOrder(std::vector<CControlUI*>& controls) {
  SortInReadingOrder(controls.begin(), controls.end());
}

std::vector<CControlUI*> TabOrder(CControlUI* root, const CControlUI* default_button,
                                  const RECT& caption_band) {
  Stops stops;
  CollectTabStops(root, caption_band, stops);
  auto rank = [default_button](CControlUI* c) { return Rank(c, default_button); };
  std::stable_sort(stops.begin(), stops.end(),
                   [&](CControlUI* a, CControlUI* b) { return rank(a) < rank(b); });
  // Each group in reading order of its own: a tall control of one group does not gather the
  // controls of another into its row.
  for (auto group = stops.begin(); group != stops.end();) {
    const int r = rank(*group);
    // The rank sort made each group contiguous, so the first mismatch ends it.
    auto next = std::find_if(group, stops.end(), [&](CControlUI* c) { return rank(c) != r; });
    SortInReadingOrder(group, next);
    group = next;
  }
  return stops;
}

}  // namespace skinui
