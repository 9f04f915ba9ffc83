// The images of the scroll bar, compiled into the library: drawn by art/scroll_bar.py (in the
// hall's palette) and embedded at build time by art/embed_images.cmake.
#pragma once

#include <cstddef>

#include "skinui/embedded_image.h"

namespace skinui {

extern const EmbeddedImage kScrollBarImages[];
extern const size_t kScrollBarImagesCount;

// The track's faces side by side, each as wide as the bar and kScrollTrackImageHeight tall: the
// bar's room with nothing to scroll, the groove, and the groove pressed (the part a held press on
// the track pages over). The kScrollTrackCap pixels at each end are the groove's rounded ends,
// drawn as they are, and the rows between them stretch over the bar's length.
inline constexpr char kScrollBarTrackImage[] = "skinui/scroll_bar/track.png";
inline constexpr int kScrollTrackFaces = 3;
inline constexpr int kScrollTrackImageHeight = 24;
inline constexpr int kScrollTrackCap = 7;
// Three thumb faces side by side (normal, hot, pushed), each as wide as the bar and
// kScrollThumbImageHeight tall, with caps of kScrollThumbCap pixels drawn and stretched as the
// track's are.
inline constexpr char kScrollBarThumbImage[] = "skinui/scroll_bar/thumb.png";
inline constexpr int kScrollThumbFaces = 3;
inline constexpr int kScrollThumbImageHeight = 24;
inline constexpr int kScrollThumbCap = 7;

}  // namespace skinui
