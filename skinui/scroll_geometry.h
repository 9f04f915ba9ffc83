// The arithmetic of a vertical scroll bar, apart from any control: how long its thumb is and
// where, and what a pointer on the bar asks for. Three lengths in pixels describe it: the view
// (what shows), the content (all there is) and the track (the bar on the screen, as a rule the
// view's height); the scroll position is the content's pixel at the view's top.
//
//        0 ┬───────┐
//          │ track │   range     = content - view (0: everything fits, no bar)
//  ThumbTop├───────┤   thumb     = track * view / content, at least kMinThumbLength, at most track
//          │ thumb │   ThumbTop  = (track - thumb) * position / range, rounded
//          ├───────┤   so the thumb's top runs 0 .. track - thumb as the position runs 0 .. range
//          │       │
//    track ┴───────┘
//
// A dragged thumb keeps the point where it was grabbed under the pointer: the position is the
// one whose thumb top is the pointer less the grab offset, found again from the lengths of the
// moment, so content that grows or shrinks under a drag still maps the pointer sensibly.
#pragma once

namespace skinui {

// A thumb is never shorter than this, so that it can still be seen and grabbed over thousands of
// rows.
inline constexpr int kMinThumbLength = 24;

class ScrollGeometry {
 public:
  // Negative lengths count as 0.
  ScrollGeometry(int view, int content, int track);

  // Whether there is anything to scroll; no bar is shown without it.
  bool Shown() const { return range_ > 0; }
  int view() const { return view_; }
  int track() const { return track_; }
  // The largest position: content - view, 0 when everything fits.
  int Range() const { return range_; }
  // `position` held to 0 .. Range().
  int Clamp(int position) const;

  int ThumbLength() const { return thumb_; }
  // The thumb's top, from the track's top, at `position` (clamped first).
  int ThumbTop(int position) const;
  // The position whose thumb top is nearest to `thumb_top` (clamped to the range).
  int PositionAtThumbTop(int thumb_top) const;

  // Where a track point `y` (from the track's top) lies at `position`.
  enum class Part { kNone, kBeforeThumb, kThumb, kAfterThumb };
  Part PartAt(int position, int y) const;

  // A press at track point `y` on the thumb grabs it this far below its top.
  int GrabOffset(int position, int y) const { return y - ThumbTop(position); }
  // The position while a thumb grabbed `grab` pixels below its top is under the pointer at `y`.
  int DragPosition(int grab, int y) const { return PositionAtThumbTop(y - grab); }

  // One page (the view's length) from `position` toward the track point `y`; `position`
  // itself when `y` is on the thumb or off the track.
  int PageToward(int position, int y) const;

 private:
  int view_;
  int track_;
  int range_;
  int thumb_;
};

}  // namespace skinui
