// What the hall's windows may ask of the gate client and read from it, and nothing else. Windows
// never see the client frame itself: the program's gate is the hall runtime, built in main and
// started by the main window at its first layout; window tests hand their windows a
// RecordingHallGate (testing/recording_hall_gate.h).
//
// Threads: the calls marked "window thread" change the gate client's state and must come from the
// window thread (the program's runtime checks it where they enter); the reads hand out copies (or,
// for the catalogue, a read-only view whose reads lock it) and are safe while the job thread
// writes. Before Start and after Stop, requests go nowhere and reads are empty.
//
// A request returns true when it left for the gate, false when it did not: the link is not up
// (not connected, the connection's hello reply not in yet, or the gate client not running). A
// request that did not leave is gone, never kept to be sent later; a window that sent it on a
// click tells the user so.
#pragma once

#include <cstdint>
#include <string>

#include "gateclient/client_frame/gate_dispatch.h"
#include "gateclient/client_frame/net_result.h"
#include "gateclient/command/factories.h"
#include "gateclient/command/typed_commands.h"
#include "gateclient/plan_list/plan_list.h"
#include "platform/win_types.h"
#include "types/types.pb.h"

namespace hall {

class HallGate {
 public:
  virtual ~HallGate() = default;

  // --- the run (window thread)
  // Starts the gate client: its results go to `poster` (the main window's end of the hand-over)
  // and the plan manager's notices to `window`. False when it could not start; then nothing runs.
  virtual bool Start(qvc::NetResultPoster* poster, HWND window) = 0;
  // Ends it: no result is posted afterwards and its threads are joined. Idempotent.
  virtual void Stop() = 0;

  // --- login and registration (window thread)
  // Stores the account, in the ANSI code page as the login field holds it, and the password, in
  // UTF-8, in the session for the next login.
  virtual void SetCredentials(const std::string& ansi_account,
                              const std::string& utf8_password) = 0;
  // Logs in now when the gate's hello reply is in, else after the next one.
  virtual void StartLogin() = 0;
  // Wraps `command` into a gate transfer and sends it (fund query, registration); a command of a
  // kind that may not travel through the gate is dropped (false).
  virtual bool SendThroughGate(qv::CMD_base& command) = 0;
  // Wraps `command` into a gate transfer and sends it whatever its kind: the captcha request,
  // whose kind the gate's list of travelling kinds does not hold.
  virtual bool SendWrapped(qv::CMD_base& command) = 0;
  // Files the command factory of a kind the gate client does not make itself (the captcha's).
  virtual void AddCommandFactory(uint16_t kind, qv::CommandFactory factory) = 0;

  // --- sign-up (window thread)
  virtual bool RequestMatchDetail(uint32_t plan_id) = 0;
  virtual bool RequestPlanDisplayUpdate(uint32_t plan_id) = 0;
  // Asks for the plan's details and joins once they arrive; false when the request for the
  // details did not leave (then no join follows either).
  virtual bool SignUp(uint32_t plan_id) = 0;
  // JoinReq routed to the match service `match_app_id`; `is_quit` withdraws.
  virtual bool SendJoinReq(uint32_t match_app_id, bool is_quit) = 0;
  // The kept GetMatchDetailRsp of `plan_id` with a reference of the caller's own; null when none
  // has arrived. Any thread.
  virtual qvc::CommandRef<qv::CmdGetMatchDetailRsp> FindMatchDetail(uint32_t plan_id) const = 0;

  // --- the logged-in user (copies from the session; any thread)
  virtual uint32_t login_token() const = 0;
  // The digest the last login request carried (never logged).
  virtual std::string password_digest() const = 0;
  virtual uint64_t user_id() const = 0;
  virtual qv::types::BaseUserInfo base_info() const = 0;

  // --- the match catalogue
  // Read-only (its reads lock it; any thread): null until the first login made it, then valid
  // until the gate client stops.
  virtual const qvc::PlanList* catalogue() const = 0;
  // The catalogue's current group becomes `group_id` and its plans are asked for at once
  // (window thread).
  virtual void ShowCatalogueGroup(uint32_t group_id) = 0;
  // The current group's plans are asked for at once (window thread).
  virtual void RefreshCatalogue() = 0;
};

}  // namespace hall
