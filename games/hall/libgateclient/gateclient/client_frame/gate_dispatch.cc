/*
 * Turns the gate's transfers into application commands and fans them out to their receivers. A
 * transfer's kind and subid pick a factory. The built command takes the transfer's routing with
 * the source app id and type, and is dispatched. A packed message is never dispatched itself; each
 * of its entries is built and dispatched in turn. Factories and kept plan details each sit behind
 * their own mutex, since the window thread adds factories and any thread may look up details.
 */
#include "gateclient/client_frame/gate_dispatch.h"

#include <algorithm>
#include <limits>
#include <string>

#include "gateclient/client_frame/net_result.h"
#include "gateclient/log/log_sink_list.h"
#include "interface/command_ids.h"

namespace qvc {
namespace {

// 65535. Ids arrive as 32-bit values but factories take 16 bits, so larger ids are refused rather
// than truncated; kind 0x10012 would otherwise become 18.
constexpr uint32_t kMaxId = std::numeric_limits<uint16_t>::max();

void Trace(const std::string& text) { PostTraceText(text.c_str()); }

}  // namespace

GateDispatch::GateDispatch(GateSession& session, GateSendPath& link, Publisher& publisher)
    : session_(session),
      link_(link),
      publisher_(publisher),
      match_table_(this),
      hall_table_(this) {
  match_table_.Set(qv::CmdJoinRsp::kSubId, &GateDispatch::OnJoinRsp);
  match_table_.Set(qv::CmdMatchStart::kSubId, &GateDispatch::IgnoreCommand);
  hall_table_.Set(qv::CmdGetMatchDetailRsp::kSubId, &GateDispatch::OnGetMatchDetailRsp);
}

GateDispatch::~GateDispatch() {
  std::lock_guard<std::mutex> lock(details_mu_);
  // Each kept detail holds the one reference taken when it was stored, and it is dropped here.
  for (auto& [plan, detail] : details_) qv::ReleaseCommand(detail);
}

void GateDispatch::RegisterDefaultFactories() {
  AddFactory(qv::cmd::kKindMatchClient, &qv::CreateMatchClientCommand);
  AddFactory(qv::cmd::kKindHallClient, &qv::CreateHallClientCommand);
  AddFactory(qv::cmd::kKindClient, &qv::CreateClientCommand);
  AddFactory(qv::cmd::kKindUserInfo, &qv::CreateUserInfoCommand);
}

void GateDispatch::AddFactory(uint16_t kind, qv::CommandFactory factory) {
  std::lock_guard<std::mutex> lock(factories_mu_);
  factories_[kind] = factory;
}

qv::CMD_base* GateDispatch::CreateCommandByKind(uint32_t kind, uint32_t subid,
                                                const std::string& data) {
  qv::CommandFactory factory = nullptr;
  // For an id above 16 bits the lookup is skipped, so factory stays null and the failure is logged
  // the same way as an unknown kind.
  if (kind <= kMaxId && subid <= kMaxId) {
    std::lock_guard<std::mutex> lock(factories_mu_);
    auto found = factories_.find(static_cast<uint16_t>(kind));
    if (found != factories_.end()) factory = found->second;
  }
  if (factory == nullptr) {
    GC_LOG(kLogUnknownMessage) << "创建失败：报文:cmd_kind=" << kind << ",cmdid=" << subid;
    return nullptr;
  }
  qv::CMD_base* command =
      factory(static_cast<uint16_t>(kind), static_cast<uint16_t>(subid), data);
  // The command keeps the raw bytes as its payload besides the parsed message.
  if (command != nullptr) command->payload = data;
  return command;
}

void GateDispatch::OnTransferData(const qv::CmdTransferDataReq& transfer) {
  const qv::gate::TransferDataReq& m = transfer.message;
  Trace("收到报文1,kind=" + std::to_string(m.data_cmd_kind()) +
        ",id=" + std::to_string(m.data_cmd_subid()) + "\n");
  qv::CMD_base* inner = CreateCommandByKind(m.data_cmd_kind(), m.data_cmd_subid(), m.data());
  if (inner == nullptr) return;
  // The transfer's routing, with its connection, is kept, but appid and apptype are replaced by
  // the transfer's source application.
  inner->routing = transfer.routing;
  inner->routing.appid = m.att_appid();
  inner->routing.apptype = m.att_apptype();
  // This makes the command counted, so a handler can keep its own reference (OnGetMatchDetailRsp
  // does); the ReleaseCommand below drops only this function's reference.
  qv::AttachReleaser(inner);
  HandleInnerCommand(inner, m.att_sessionid());
  GC_LOG(kLogTraffic) << "--收到转发报文:cmd_kind=" << inner->kind << ",cmdid=" << inner->subid
                      << ",src_appid=" << inner->routing.appid
                      << ",src_apptype=" << inner->routing.apptype;
  qv::ReleaseCommand(inner);
}

void GateDispatch::HandleInnerCommand(qv::CMD_base* command, uint64_t app_session) {
  // Recorded before dispatch so handlers can read app_session(). For a pack, DispatchInnerCommand
  // overwrites it with the pack's own session.
  app_session_ = app_session;
  // A packed message (kind 13 with the packed subid) goes to DispatchPacked instead of to the
  // publisher or the window.
  if (command->kind == qv::cmd::kKindClient && command->subid == qv::CmdPackedMessage::kSubId) {
    const auto& packed = *static_cast<qv::CmdPackedMessage*>(command);
    GC_LOG(kLogDetail) << "收到打包报文:seq=" << packed.message.sequence()
                       << ",session=" << packed.message.att_sessionid()
                       << ",appsession=" << app_session << ",srcappid=" << command->routing.appid
                       << ",srcapptype=" << command->routing.apptype;
    DispatchPacked(packed);
    return;
  }
  DispatchInnerCommand(command, app_session);
}

void GateDispatch::DispatchPacked(const qv::CmdPackedMessage& packed) {
  const qv::client::PackedMessage& m = packed.message;
  // The three lists are parallel; a pack whose lists differ in length uses the shortest.
  const int count = std::min({m.cmd_kind_size(), m.cmd_subid_size(), m.cmd_data_size()});
  for (int i = 0; i < count; ++i) {
    qv::CMD_base* entry = CreateCommandByKind(m.cmd_kind(i), m.cmd_subid(i), m.cmd_data(i));
    // An entry with no factory, or one that fails to build, is skipped; the rest of the pack still
    // runs.
    if (entry == nullptr) continue;
    entry->routing = packed.routing;
    // Entries take the pack's my_appid and my_apptype, not the source named by the transfer.
    entry->routing.appid = m.my_appid();
    entry->routing.apptype = m.my_apptype();
    qv::AttachReleaser(entry);
    DispatchInnerCommand(entry, m.att_sessionid());
    qv::ReleaseCommand(entry);
  }
}

void GateDispatch::DispatchInnerCommand(qv::CMD_base* command, uint64_t app_session) {
  app_session_ = app_session;
  Trace("收到报文,kind=" + std::to_string(command->kind) + ",id=" + std::to_string(command->subid) +
        "\n");
  // The order is fixed: publisher, then the handlers of the kind, then the plan manager, and last
  // the window through PostNetResult. A kind with no case here, such as 23, reaches only the
  // publisher and the window.
  publisher_.Publish(command);
  switch (command->kind) {
    case qv::cmd::kKindClient:
      DispatchClientCommand(command, app_session);
      break;
    case qv::cmd::kKindMatchClient:
      match_table_.HandleCmd(command);
      // The match table runs first, so a join result is traced before the plan manager sees it.
      if (plan_manager_ != nullptr) plan_manager_->OnMatchClientCmd(command, app_session);
      break;
    case qv::cmd::kKindHallClient:
      // The catalogue sees a hall command before the hall table stores any details it carries.
      if (catalogue_ != nullptr) catalogue_->HandleHallCommand(command);
      hall_table_.HandleCmd(command);
      if (plan_manager_ != nullptr) plan_manager_->OnHallClientCmd(command, app_session);
      break;
    default:
      break;
  }
  PostNetResult(command, app_session);
}

void GateDispatch::DispatchClientCommand(qv::CMD_base* command, uint64_t app_session) {
  // Login and logout replies are acted on here. Every client command, these included, then goes to
  // the plan manager.
  if (command->subid == qv::CmdLoginRsp::kSubId) {
    OnLoginRsp(command);
  } else if (command->subid == qv::CmdLogoutRsp::kSubId &&
             static_cast<qv::CmdLogoutRsp*>(command)->message.logout_reason() ==
                 qv::client::LogoutRsp::AnotherLogin) {
    // Logged in elsewhere: when the gate closes this connection, it stays closed.
    link_.SetNoReconnect();
    Trace("被顶号了.");
  }
  if (plan_manager_ != nullptr) plan_manager_->OnClientCmd(command, app_session);
}

void GateDispatch::OnLoginRsp(qv::CMD_base* command) {
  // StoreLoginRsp sets the session to logged in or login failed; only a result of 0 counts as ok.
  if (session_.StoreLoginRsp(*static_cast<qv::CmdLoginRsp*>(command))) {
    Trace("收到登录结果:ok");
    GC_LOG(kLogEvent) << "登录成功ok";
  } else {
    Trace("收到登录结果:fail");
    GC_LOG(kLogEvent) << "登录失败了";
  }
}

void GateDispatch::OnJoinRsp(qv::CMD_base* command) {
  const qv::matchclient::JoinRsp& m = static_cast<qv::CmdJoinRsp*>(command)->message;
  if (m.join_result() == qv::matchclient::JoinRsp::JOIN_RESULT_ACCEPTED) {
    Trace("报名成功");
    GC_LOG(kLogEvent) << " #报名成功!";
  } else {
    Trace("报名失败");
  }
  // The result text is traced after the outcome, whether the join was accepted or not.
  if (m.has_result_info()) Trace(m.result_info());
}

void GateDispatch::OnGetMatchDetailRsp(qv::CMD_base* command) {
  auto* detail = static_cast<qv::CmdGetMatchDetailRsp*>(command);
  const uint32_t plan = detail->message.plan_id();
  // Only a counted command can be kept beyond this dispatch.
  if (plan == 0 || detail->releaser == nullptr) return;
  // The map's reference is taken before locking. The entry it replaces is released only after the
  // lock is dropped, so no release runs under details_mu_.
  qv::AddRefCommand(detail);
  qv::CmdGetMatchDetailRsp* replaced = nullptr;
  {
    std::lock_guard<std::mutex> lock(details_mu_);
    // operator[] inserts a null slot for a new plan, so on the first reply for a plan replaced
    // stays null and nothing is released.
    qv::CmdGetMatchDetailRsp*& slot = details_[plan];
    replaced = slot;
    slot = detail;
  }
  if (replaced != nullptr) qv::ReleaseCommand(replaced);
}

CommandRef<qv::CmdGetMatchDetailRsp> GateDispatch::FindMatchDetail(uint32_t plan_id) const {
  std::lock_guard<std::mutex> lock(details_mu_);
  auto found = details_.find(plan_id);
  // An unknown plan gives null; plan 0 is never stored, so it always does.
  if (found == details_.end()) return nullptr;
  // The caller's reference is taken while still locked, so a replacement on another thread cannot
  // free the command before the CommandRef owns it.
  qv::AddRefCommand(found->second);
  return CommandRef<qv::CmdGetMatchDetailRsp>(found->second);
}

void GateDispatch::OnAuthInfo(const qv::gate::AuthInfo& info) {
  if (catalogue_ == nullptr) return;
  // A nonzero user id starts refreshing and 0 stops it; without a catalogue both are skipped.
  if (info.user_id() != 0) {
    catalogue_->StartRefreshing();
  } else {
    catalogue_->StopRefreshing();
  }
}

void GateDispatch::OnGateConnected(qv::CMD_base* connected) {
  if (plan_manager_ != nullptr) plan_manager_->OnNetworkCmd(connected);
}

void GateDispatch::OnGateDisconnected(qv::CMD_base* close) {
  // A connection that closed before its hello reply is one of the attempts on a gate that is
  // down, which the frame's reconnect schedule logs as a whole.
  const bool greeted = session_.state() >= GateSession::kHelloDone;
  session_.OnDisconnected();
  Trace("连接gate 断开");
  if (greeted)
    GC_LOG(kLogEvent) << "连接gate断开";
  if (plan_manager_ != nullptr) plan_manager_->OnNetworkCmd(close);
}

}  // namespace qvc
