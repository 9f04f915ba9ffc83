// An image file compiled into the library (art/embed_images.cmake writes tables of them), so that
// the library's own pictures need no skin folder.
#pragma once

#include <cstddef>

namespace skinui {

struct EmbeddedImage {
  const char* name;  // the skin name it is known by
  const unsigned char* bytes;
  size_t size;
};

}  // namespace skinui
