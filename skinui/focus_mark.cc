/*
 * Registers the focus ring picture, which is compiled into the library, and draws it as a
 * nine-piece frame inside a rectangle: corners at their natural size, edges stretched, and the
 * middle skipped. A plain one-pixel border is drawn instead when the picture is missing or not
 * kFocusMarkSide square.
 */
#include "skinui/focus_mark.h"

#include <algorithm>
#include <string>

#include "skinui/focus_mark_art.h"
#include "skinui/paint_manager.h"

namespace skinui {

void AddFocusMarkImage(CPaintManagerUI& manager) {
  for (size_t i = 0; i < kFocusMarkImagesCount; ++i) {
    const EmbeddedImage& image = kFocusMarkImages[i];
    // Copies each embedded picture's bytes into a string and adds it under its skin name.
    manager.AddImage(image.name,
                     std::string(reinterpret_cast<const char*>(image.bytes), image.size));
  }
}

void PaintFocusMark(RenderTarget& hdc, CPaintManagerUI& manager, const RECT& rect) {
  if (RectEmpty(rect))
    return;
  Image* ring = manager.GetImage(kFocusMarkImage);
  // The slicing offsets assume a kFocusMarkSide picture, so any other size falls back to the
  // border.
  if (ring == nullptr || ring->width() != kFocusMarkSide || ring->height() != kFocusMarkSide) {
    hdc.DrawBorder(rect, 1, kFocusMarkColour);
    return;
  }
  // Corners shrink to half the rectangle: a 6 x 6 rectangle gets 3-pixel corners, its edge pieces
  // have zero width and are skipped, and 4 pieces remain.
  const LONG cx = std::min<LONG>(kFocusMarkCorner, (rect.right - rect.left) / 2);
  const LONG cy = std::min<LONG>(kFocusMarkCorner, (rect.bottom - rect.top) / 2);
  const LONG side = kFocusMarkSide, corner = kFocusMarkCorner;
  const LONG src_x[4] = {0, corner, side - corner, side};
  const LONG src_y[4] = {0, corner, side - corner, side};
  const LONG dst_x[4] = {rect.left, rect.left + cx, rect.right - cx, rect.right};
  const LONG dst_y[4] = {rect.top, rect.top + cy, rect.bottom - cy, rect.bottom};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      if (row == 1 && column == 1)
        continue;  // the clear middle
      const RECT dest{dst_x[column], dst_y[row], dst_x[column + 1], dst_y[row + 1]};
      if (!RectEmpty(dest)) {
        hdc.DrawImage(*ring, dest,
                      RECT{src_x[column], src_y[row], src_x[column + 1], src_y[row + 1]});
      }
    }
  }
}

}  // namespace skinui
