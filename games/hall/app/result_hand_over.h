// The main window's end of the gate client's hand-over: the records posted to the window and not
// yet handled. Posting stops before the window is destroyed; the records still queued then are
// finished here, so none is lost or leaked.
//
// Threads: Post from any thread (the hand-over's, under its lock); Take and Stop on the window
// thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <set>

#include "gateclient/client_frame/net_result.h"
#include "platform/win_types.h"

namespace hall {

class ResultHandOver {
 public:
  ResultHandOver() = default;
  // Finishes whatever is still queued.
  ~ResultHandOver() { Stop(); }
  ResultHandOver(const ResultHandOver&) = delete;
  ResultHandOver& operator=(const ResultHandOver&) = delete;

  // Posts `record` to `window` as `message` (lParam the record) and keeps it until it is taken.
  // False once stopped or when the post fails; the caller keeps the record then.
  bool Post(HWND window, uint32_t message, qvc::NetResultRecord* record);
  // Claims a posted record for handling: false when it was finished already by Stop.
  bool Take(qvc::NetResultRecord* record);
  // No post after this; every record still queued is finished. Idempotent.
  void Stop();

 private:
  std::mutex mu_;                            // guards the two fields below
  std::set<qvc::NetResultRecord*> records_;  // posted and not yet taken
  bool posting_ = true;
};

}  // namespace hall
