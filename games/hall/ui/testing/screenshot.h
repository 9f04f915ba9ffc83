// A screenshot of a window drawn for real (SDL offscreen, or a display the run chose), read back
// from its PNG file for its pixels: the window tests of the hall look at what was drawn through it.
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/win_types.h"

namespace hall::testing {

class Screenshot {
 public:
  explicit Screenshot(const std::string& png) {
    if (SDL_Surface* raw = IMG_Load(png.c_str())) {
      surface_ = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_FreeSurface(raw);
    }
  }
  ~Screenshot() { SDL_FreeSurface(surface_); }
  Screenshot(const Screenshot&) = delete;
  Screenshot& operator=(const Screenshot&) = delete;

  // False when the file could not be read as a picture.
  bool ok() const { return surface_ != nullptr; }

  // The pixel at (x, y) as ARGB. REQUIRES: ok(), (x, y) inside the picture.
  uint32_t At(int x, int y) const {
    return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface_->pixels) +
                                             y * surface_->pitch)[x];
  }

  // Pixels of `r` (as far as it lies in the picture) that differ from `background`.
  // REQUIRES: ok().
  int Ink(const RECT& r, uint32_t background) const {
    int ink = 0;
    for (int y = r.top; y < std::min<LONG>(surface_->h, r.bottom); ++y) {
      for (int x = r.left; x < std::min<LONG>(surface_->w, r.right); ++x)
        ink += At(x, y) != background;
    }
    return ink;
  }
  // Pixels of `r` that differ from the pixel inside its top-left corner (the background).
  // REQUIRES: ok().
  int InkIn(const RECT& r) const { return Ink(r, At(r.left + 1, r.top + 1)); }

 private:
  SDL_Surface* surface_ = nullptr;
};

// Screenshot(png).InkIn(r); -1 when the file could not be read as a picture.
inline int InkIn(const std::string& png, const RECT& r) {
  const Screenshot shot(png);
  return shot.ok() ? shot.InkIn(r) : -1;
}

}  // namespace hall::testing
