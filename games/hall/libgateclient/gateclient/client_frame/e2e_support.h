// Helpers for the tests that drive a real frame against the local gate, whose answers arrive on
// other threads and from other processes.
#pragma once

#include "gateclient/client_frame/net_result.h"

namespace qvc::e2e {

// A main window that finishes every record as soon as it is posted.
class FinishingWindow : public NetResultPoster {
 public:
  bool PostToMainWindow(uint32_t, NetResultRecord* record) override {
    FinishNetResult(record);
    return true;
  }
};

}  // namespace qvc::e2e
