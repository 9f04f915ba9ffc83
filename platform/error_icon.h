// The error icon of the message boxes, drawn by code: a red disc, lighter at the top, with a
// darker rim and a white cross, its edges smoothed.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// `size` by `size` pixels, row by row, each 0xAARRGGBB with its alpha not premultiplied;
// transparent outside the disc.
std::vector<uint32_t> DrawErrorIcon(int size);

}  // namespace platform
