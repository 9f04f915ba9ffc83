// Whole reads and writes on a descriptor, for the baselines that carry the same messages over a
// Unix socket: a short read or write goes on where it stopped.
#pragma once

#include <unistd.h>

#include <cstddef>

namespace bench {

// Reads exactly `n` bytes into `p`; false at the end of the stream or an error.
inline bool ReadFull(int fd, char* p, size_t n) {
  while (n > 0) {
    ssize_t r = read(fd, p, n);
    if (r <= 0)
      return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

// Writes all `n` bytes of `p`; false on an error.
inline bool WriteFull(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t r = write(fd, p, n);
    if (r <= 0)
      return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

}  // namespace bench
