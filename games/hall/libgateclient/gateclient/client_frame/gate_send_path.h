// What the session's handlers and the request functions need from the client frame: its
// synchronous send path and its reconnect switch.
#pragma once

#include "gateclient/base/cmd_base.h"

namespace qvc {

class GateSendPath {
 public:
  virtual ~GateSendPath() = default;
  // Encodes and sends a gate command (kind 12) at once; true when it left. Nothing is sent, and
  // false returned, while the gate is not connected (nor is the command kept to be sent later).
  // A path that knows the connection writes its id into the command's routing `connid`.
  // Entered from the job, window and catalogue threads.
  virtual bool SendToGate(qv::CMD_base& command) = 0;
  // Once set, a closed connection is not reopened.
  virtual void SetNoReconnect() = 0;
};

}  // namespace qvc
