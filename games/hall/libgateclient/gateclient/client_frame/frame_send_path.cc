/*
 * Forwards each send, and the reconnect switch, straight to the ClientFrame the path was built on.
 */
#include "gateclient/client_frame/frame_send_path.h"

#include "gateclient/client_frame/client_frame.h"

namespace qvc {

bool FrameSendPath::SendToGate(qv::CMD_base& command) {
  return frame_.SendToGate(&command);
}

void FrameSendPath::SetNoReconnect() {
  frame_.SetNoReconnect();
}

}  // namespace qvc
