// The hall's outgoing side of the gate protocol: greeting a new connection, logging in with the
// digest of the stored password, asking for a plan's details and display updates, signing up
// and withdrawing, and sending any application command wrapped in a gate transfer. Each builds
// its command on the stack and sends it synchronously through the client frame. The requests say
// whether they left: one that could not go (the link is not up) is gone, never kept to be sent
// later, and its caller tells the user.
#pragma once

#include <cstdint>
#include <memory>

#include "gateclient/client_frame/gate_send_path.h"
#include "gateclient/client_frame/gate_session.h"
#include "gateclient/command/typed_commands.h"
#include "gateclient/publisher/publisher.h"

namespace qvc {

class GateRequests {
 public:
  // All three must outlive the requests.
  GateRequests(GateSession& session, GateSendPath& link, Publisher& publisher)
      : session_(session), link_(link), publisher_(publisher) {}

  // HelloReq with only ad_id = 0, unwrapped. Job thread, on a new connection.
  void SendHello();
  // The user confirmed the login dialog (credentials already in the session): logs in now when
  // a hello reply is in, else after the next one. Window thread.
  void StartLogin();
  // Wraps `login` (made by the session) and sends it. Null sends nothing.
  void SendLogin(std::unique_ptr<qv::CmdLoginReq> login);

  // Each of these is true when its request left, false when it did not (the link is not up, or
  // the command may not travel through the gate). A sign-up or join that did not leave is
  // logged as such (level 3), the click that made it having been told.
  //
  // Wraps an application command into a transfer and sends it; a command that may not travel
  // through the gate is dropped.
  bool SendThroughGate(qv::CMD_base& command);
  bool RequestMatchDetail(uint32_t plan_id);
  bool RequestPlanDisplayUpdate(uint32_t plan_id);
  // Asks for the plan's details and joins the match service they name once the reply for this
  // plan arrives on the connection the request left on. When the request could not go, or its
  // connection is lost before the reply, no join follows. Window thread.
  bool SignUp(uint32_t plan_id);
  // JoinReq with only is_quit, routed to the match service `match_app_id`; is_quit withdraws.
  bool SendJoinReq(uint32_t match_app_id, bool is_quit);

 private:
  // Sends `command` wrapped as it is; the wrapper's routing `connid` tells the connection.
  bool WrapAndSend(qv::CMD_base& command);
  // SendThroughGate, telling the connection the transfer left on (0: not known).
  bool SendThroughGateOn(qv::CMD_base& command, uint64_t* connid);

  GateSession& session_;
  GateSendPath& link_;
  Publisher& publisher_;
};

// The match service's app id named in a plan's details; 0 when absent or unparsable.
uint32_t MatchAppIdOfDetail(const qv::hallclient::GetMatchDetailRsp& detail);

}  // namespace qvc
