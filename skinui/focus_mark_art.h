// The focus mark's ring, compiled into the library: drawn by art/focus_mark.py (in the hall's
// palette) and embedded at build time by art/embed_images.cmake. Every window registers it under
// kFocusMarkImage as it takes its tree (focus_mark.h).
#pragma once

#include <cstddef>

#include "skinui/embedded_image.h"

namespace skinui {

extern const EmbeddedImage kFocusMarkImages[];
extern const size_t kFocusMarkImagesCount;

inline constexpr char kFocusMarkImage[] = "skinui/focus_mark/ring.png";
// The picture is kFocusMarkSide pixels square. Its corners, kFocusMarkCorner square, are drawn as
// they are, its edges stretched, its clear middle left out.
inline constexpr int kFocusMarkSide = 12;
inline constexpr int kFocusMarkCorner = 5;

}  // namespace skinui
