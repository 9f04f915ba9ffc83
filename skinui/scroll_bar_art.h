// The images of the scroll bar, compiled into the library: drawn by art/scroll_bar.py (in the
// hall's palette) and embedded at build time by art/embed_images.cmake.
#pragma once

#include <cstddef>

#include "skinui/embedded_image.h"

namespace skinui {

extern const EmbeddedImage kScrollBarImages[];
extern const size_t kScrollBarImagesCount;

// The track, stretched over the whole bar.
inline constexpr char kScrollBarTrackImage[] = "skinui/scroll_bar/track.png";
// Three thumb faces side by side (normal, hot, pushed), each as wide as the bar and
// kScrollThumbImageHeight tall; the kScrollThumbCap pixels at each end are the rounded caps,
// drawn as they are, and the rows between them stretch over the thumb's length.
inline constexpr char kScrollBarThumbImage[] = "skinui/scroll_bar/thumb.png";
inline constexpr int kScrollThumbFaces = 3;
inline constexpr int kScrollThumbImageHeight = 24;
inline constexpr int kScrollThumbCap = 7;

}  // namespace skinui
