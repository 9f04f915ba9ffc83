#include "gateclient/client_frame/client_functions.h"

#include <atomic>
#include <memory>
#include <string>
#include <utility>

#include "gateclient/client_frame/net_result.h"
#include "gateclient/command/transfer_wrap.h"
#include "gateclient/log/log_sink_list.h"
#include "interface/command_ids.h"
#include "interface/service_routes.h"

namespace qvc {
namespace {

// What the sign-up's click learnt of its detail request, shared with the subscriber that waits
// for the reply on the job thread: either may be gone before the other is done with it.
struct SignUpRequest {
  enum State : int { kSending, kSent, kNotSent };
  std::atomic<int> state{kSending};
  std::atomic<uint64_t> connid{0};  // kSent: the connection it left on (0: not known)
};

// Waits for the details of its own plan (replies for other plans pass by), then joins the
// match service they name, or gives up when they name none. It joins for nothing but its own
// request: one that could not be sent, or whose connection was lost before the reply (a reply
// on a later connection answers someone else's request), ends it without a join.
class SignUpSubscriber final : public ICmdSubscriber {
 public:
  SignUpSubscriber(GateRequests& requests, uint32_t plan_id,
                   std::shared_ptr<const SignUpRequest> request)
      : requests_(requests), plan_id_(plan_id), request_(std::move(request)) {}

  int OnCommand(qv::CMD_base* command) override {
    if (command->kind != qv::cmd::kKindHallClient || command->subid != qv::CmdGetMatchDetailRsp::kSubId)
      return 0;
    if (Abandoned(*command)) {
      done_ = true;
      return 0;
    }
    const auto& detail = static_cast<qv::CmdGetMatchDetailRsp*>(command)->message;
    if (detail.plan_id() != plan_id_) return 0;
    done_ = true;
    if (detail.has_detail_titlematch())
      requests_.SendJoinReq(MatchAppIdOfDetail(detail), false);  // logs a join that stayed
    return 0;
  }
  bool KeepSubscribed() override { return !done_; }
  void Release() override { delete this; }
  bool SetKeepSubscribed(bool keep) override {
    done_ = !keep;
    return keep;
  }

 private:
  ~SignUpSubscriber() = default;
  bool Abandoned(const qv::CMD_base& reply) const {
    const int state = request_->state.load(std::memory_order_acquire);
    if (state == SignUpRequest::kNotSent) return true;
    const uint64_t sent_on = request_->connid.load(std::memory_order_acquire);
    return state == SignUpRequest::kSent && sent_on != 0 && reply.routing.connid != sent_on;
  }

  GateRequests& requests_;
  const uint32_t plan_id_;
  const std::shared_ptr<const SignUpRequest> request_;
  bool done_ = false;
};

}  // namespace

uint32_t MatchAppIdOfDetail(const qv::hallclient::GetMatchDetailRsp& detail) {
  qv::hallclient::TitleMatchItem item;
  if (!item.ParseFromString(detail.detail_titlematch())) return 0;
  return item.app_id();
}

void GateRequests::SendHello() {
  qv::CmdHelloReq hello;
  hello.message.set_ad_id(0);
  link_.SendToGate(hello);
}

void GateRequests::StartLogin() { SendLogin(session_.StartLogin()); }

void GateRequests::SendLogin(std::unique_ptr<qv::CmdLoginReq> login) {
  // Neither a log record nor a trace: the login carries the password digest.
  if (login != nullptr) WrapAndSend(*login);
}

bool GateRequests::WrapAndSend(qv::CMD_base& command) {
  qv::CmdTransferDataReq wrapper;
  qv::WrapIntoTransferData(command, wrapper);
  return link_.SendToGate(wrapper);
}

bool GateRequests::SendThroughGate(qv::CMD_base& command) {
  uint64_t connid = 0;
  return SendThroughGateOn(command, &connid);
}

bool GateRequests::SendThroughGateOn(qv::CMD_base& command, uint64_t* connid) {
  qv::CmdTransferDataReq wrapper;
  if (!qv::WrapForGate(command, wrapper)) return false;
  // Only a request that left is logged: the catalogue's polls go on while the gate is down, and
  // a line for each would tell of requests that were never sent.
  if (!link_.SendToGate(wrapper)) return false;
  *connid = wrapper.routing.connid;
  const std::string text = " >>>> gate 1 kind=" + std::to_string(command.kind) +
                           ",小类=" + std::to_string(command.subid) + "\n,appid=" +
                           std::to_string(command.routing.appid);
  GC_LOG(kLogEvent) << text;
  PostTraceText(text.c_str());
  return true;
}

namespace {

void FillMatchDetailRequest(uint32_t plan_id, qv::CmdGetMatchDetailReq& request) {
  request.message.set_plan_id(plan_id);
  request.message.set_app_id(0);
  request.routing.apptype = qv::route::kPlanDetail.apptype;
  request.routing.appid = qv::route::kPlanDetail.appid;
}

}  // namespace

bool GateRequests::RequestMatchDetail(uint32_t plan_id) {
  qv::CmdGetMatchDetailReq request;
  FillMatchDetailRequest(plan_id, request);
  return SendThroughGate(request);
}

bool GateRequests::RequestPlanDisplayUpdate(uint32_t plan_id) {
  qv::CmdDisplayPlanUpdateReq request;
  request.message.add_array_plan_id(plan_id);
  request.routing.apptype = qv::route::kPlanDetail.apptype;
  request.routing.appid = qv::route::kPlanDetail.appid;
  return SendThroughGate(request);
}

bool GateRequests::SignUp(uint32_t plan_id) {
  GC_LOG(kLogEvent) << " 报名请求! plan_id=" << plan_id;
  // Subscribed before the request goes, so that no reply can come before the subscriber.
  auto request = std::make_shared<SignUpRequest>();
  publisher_.Subscribe(new SignUpSubscriber(*this, plan_id, request), qv::cmd::kKindHallClient,
                       qv::CmdGetMatchDetailRsp::kSubId);
  qv::CmdGetMatchDetailReq detail;
  FillMatchDetailRequest(plan_id, detail);
  uint64_t connid = 0;
  if (!SendThroughGateOn(detail, &connid)) {
    // The subscriber ends at the next reply without joining.
    request->state.store(SignUpRequest::kNotSent, std::memory_order_release);
    GC_LOG(kLogFailure) << " 报名请求没有发出: plan_id=" << plan_id;
    return false;
  }
  request->connid.store(connid, std::memory_order_release);
  request->state.store(SignUpRequest::kSent, std::memory_order_release);
  return true;
}

bool GateRequests::SendJoinReq(uint32_t match_app_id, bool is_quit) {
  GC_LOG(kLogEvent) << " 报名请求!";
  qv::CmdJoinReq join;
  join.message.set_is_quit(is_quit);
  join.routing.apptype = qv::route::kMatchAppType;
  join.routing.appid = match_app_id;
  if (WrapAndSend(join))
    return true;
  GC_LOG(kLogFailure) << (is_quit ? " 退赛" : " 报名") << "请求没有发出: match_app=" << match_app_id;
  return false;
}

}  // namespace qvc
