#include "skinui/scroll_geometry.h"

#include <algorithm>
#include <cstdint>

namespace skinui {
namespace {

// a * b / c rounded to the nearest whole number; a, b >= 0, c > 0. Content lengths times track
// lengths pass an int at a few million rows, so the product is taken in 64 bits.
int MulDivRound(int a, int b, int c) {
  return static_cast<int>((int64_t{a} * b + c / 2) / c);
}

}  // namespace

ScrollGeometry::ScrollGeometry(int view, int content, int track)
    : view_(std::max(0, view)), track_(std::max(0, track)) {
  content = std::max(0, content);
  range_ = std::max(0, content - view_);
  thumb_ = range_ > 0 ? std::min(track_, std::max(kMinThumbLength,
                                                  MulDivRound(track_, view_, content)))
                      : track_;
}

int ScrollGeometry::Clamp(int position) const {
  return std::clamp(position, 0, range_);
}

int ScrollGeometry::ThumbTop(int position) const {
  if (range_ == 0)
    return 0;
  return MulDivRound(track_ - thumb_, Clamp(position), range_);
}

int ScrollGeometry::PositionAtThumbTop(int thumb_top) const {
  const int travel = track_ - thumb_;
  if (travel <= 0)
    return 0;
  return MulDivRound(std::clamp(thumb_top, 0, travel), range_, travel);
}

ScrollGeometry::Part ScrollGeometry::PartAt(int position, int y) const {
  if (!Shown() || y < 0 || y >= track_)
    return Part::kNone;
  const int top = ThumbTop(position);
  if (y < top)
    return Part::kBeforeThumb;
  return y < top + thumb_ ? Part::kThumb : Part::kAfterThumb;
}

int ScrollGeometry::PageToward(int position, int y) const {
  switch (PartAt(position, y)) {
    case Part::kBeforeThumb:
      return Clamp(position - view_);
    case Part::kAfterThumb:
      return Clamp(position + view_);
    default:
      return Clamp(position);
  }
}

}  // namespace skinui
