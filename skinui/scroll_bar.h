// The vertical scroll bar of a scrolling layout (a vertical layout with "vscrollbar"): the layout
// makes it, places it along its right edge over its inner height while there is something to
// scroll, and keeps the position; the bar turns the mouse into positions (ScrollGeometry):
// - the thumb pressed and moved: the view follows the pointer, the thumb staying where it was
//   grabbed under it;
// - the track pressed beside the thumb: a view's height toward the pointer at once, then again
//   every kTrackRepeatMs after kTrackRepeatDelayMs while the button is held and the thumb has not
//   reached the pointer (a timer of the window, so tests step the library clock);
// - the wheel over it scrolls the layout, as over the rows.
// It shows the hall's look (images drawn by art/scroll_bar.py, compiled in): a light groove down
// the bar, pressed on the side a held track press pages toward, and a thumb that fills the groove,
// normal, hot while the pointer is over the bar, and pressed while it is dragged. With nothing to
// scroll (the layout keeping the bar's room) it shows the empty room, without groove or thumb.
//
// The bar is not one of the layout's children: the layout hit-tests, paints and attaches it.
#pragma once

#include <memory>

#include "skinui/control.h"
#include "skinui/scroll_geometry.h"

namespace skinui {

class CContainerUI;

// How wide the bar is: a thumb this wide is easy to grab.
inline constexpr int kScrollBarWidth = 14;
// A held press on the track repeats after this long, then this often.
inline constexpr unsigned kTrackRepeatDelayMs = 400;
inline constexpr unsigned kTrackRepeatMs = 50;

class CScrollBarUI : public CControlUI {
 public:
  explicit CScrollBarUI(CContainerUI* owner);
  ~CScrollBarUI() override;

  const char* GetClass() const override;
  void* GetInterface(const char* name) override;
  bool DragsWindow() const override { return false; }

  bool IsHot() const { return hot_; }
  bool IsDragging() const { return dragging_; }
  // While the thumb is dragged: where the pointer puts the view with the lengths `geometry`
  // gives (the layout asks again when its content changes under the drag).
  int DragPosition(const ScrollGeometry& geometry) const;

  void DoEvent(TEventUI& event) override;
  void DoPaint(RenderTarget& hdc, const RECT& paint) override;

 private:
  // The timer that repeats a held press on the track.
  static constexpr UINT kRepeatTimer = 1;

  void Press(POINT pt);
  void Move(POINT pt);
  void Release();
  void Repeat();
  void Capture(bool on);
  // The images, decoded on first use by the backend that paints them.
  void LoadImages();

  CContainerUI* owner_;
  bool hot_ = false;
  bool dragging_ = false;
  int grab_ = 0;       // where the thumb was grabbed, below its top
  int pointer_ = 0;    // the pointer's last place, from the track's top
  ScrollGeometry::Part paging_ = ScrollGeometry::Part::kNone;  // the side of a held track press
  bool repeating_ = false;  // the held press is past its first delay
  bool images_loaded_ = false;
  std::shared_ptr<Image> track_image_;
  std::shared_ptr<Image> thumb_image_;
};

}  // namespace skinui
