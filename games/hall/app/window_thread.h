// The window thread as an object remembers it (the thread that made the object). Calls that
// change what the window thread owns check where they enter that they come from it: a call from
// another thread is a fault of its caller that would race with the window, so it ends the program
// with a log record naming the call instead of going on.
#pragma once

#include <thread>

namespace hall {

class WindowThreadCheck {
 public:
  WindowThreadCheck() : thread_(std::this_thread::get_id()) {}

  // Ends the program unless called on the thread that made this object.
  void Check(const char* call) const;

 private:
  std::thread::id thread_;
};

}  // namespace hall
