/*
 * Compares the calling thread with the one recorded at construction and, on a mismatch, logs the
 * call's name and aborts.
 */
#include "games/hall/app/window_thread.h"

#include <cstdlib>

#include "gateclient/log/log_sink_list.h"

namespace hall {

void WindowThreadCheck::Check(const char* call) const {
  if (std::this_thread::get_id() == thread_)
    return;
  GC_LOG(kLogFailure) << call << " called off the window thread";
  std::abort();
}

}  // namespace hall
