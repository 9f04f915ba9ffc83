/*
 * HallServices plays the hall-side services behind a LocalGate, answering with whatever a test has
 * scripted. The constructor registers transfer handlers for login, funds, the catalogue (groups,
 * lists, plans, start points, match details) and match joins. Each handler parses its request,
 * builds the reply from the scripted state under mu_, and sends it after releasing the lock,
 * tagged with the route the client expects. The Set and Add methods fill that state, joins move
 * the start points' seat counts, and the Send methods push frames to a connection by its id. The
 * accessors return copies of the requests that were recorded.
 */
#include "testing/gate/hall_services.h"

#include <strings.h>

#include "client/client.pb.h"
#include "client/hallclient.pb.h"
#include "client/matchclient.pb.h"
#include "gate/gate.pb.h"
#include "gateclient/client_frame/login_digest.h"
#include "interface/command_ids.h"
#include "interface/service_routes.h"
#include "types/types.pb.h"

namespace testgate {
namespace {

namespace hc = qv::hallclient;
// Short aliases for the command kinds the handlers register under and reply with.
constexpr uint16_t kClient = qv::cmd::kKindClient;
constexpr uint16_t kMatch = qv::cmd::kKindMatchClient;
constexpr uint16_t kHall = qv::cmd::kKindHallClient;
constexpr uint16_t kGate = qv::cmd::kKindGate;
namespace gatecmd = qv::cmd::gate;
namespace clientcmd = qv::cmd::client;
namespace matchcmd = qv::cmd::matchclient;
// The special list of recommended plans.
constexpr uint32_t kRecommendedListId = 2;
// The services the replies come from, as the hall sees their senders.
using qv::route::kCatalogue;
using qv::route::kLogin;
using qv::route::kMatchAppType;

// Unlike the ParsePartialFromString that the funds handler uses, this rejects a message that lacks
// required fields, so such a request gets no reply at all.
template <typename Message>
bool Parse(const std::string& data, Message* message) {
  return message->ParseFromString(data);
}

}  // namespace

// Wraps an encoded reply in a TransferDataReq that carries the sender's route and session, and
// sends it as one gate frame. Handlers get the connection passed in; code outside a handler
// reaches it through gate_.Act, as SendMatchMessage does.
void SendTransferOn(GateConnection& connection, uint32_t kind, uint32_t subid,
                    const std::string& data, uint32_t apptype, uint32_t appid, uint64_t session) {
  qv::gate::TransferDataReq transfer;
  transfer.set_att_apptype(apptype);
  transfer.set_att_appid(appid);
  transfer.set_data_cmd_kind(kind);
  transfer.set_data_cmd_subid(subid);
  transfer.set_data(data);
  transfer.set_att_sessionid(session);
  connection.SendFrame(kGate, gatecmd::kTransferDataReq, transfer.SerializeAsString());
}

// Handlers are installed once, here, but read the scripted state under mu_ on each request, so
// state set after construction still shapes every later reply.
HallServices::HallServices(LocalGate& gate) : gate_(gate) {
  InstallLogin();
  InstallFunds();
  InstallCatalogue();
  InstallMatch();
}

// A non-zero value forces every login to that result before any account is looked up.
void HallServices::SetLoginResult(int result) {
  std::lock_guard<std::mutex> lock(mu_);
  login_result_ = result;
}
// The key is copied out before the account is moved into the map, so it does not depend on reading
// a moved-from object. A second account with the same exact name replaces the first.
void HallServices::AddAccount(ScriptedAccount account) {
  std::lock_guard<std::mutex> lock(mu_);
  std::string name = account.account;
  accounts_[std::move(name)] = std::move(account);
}
// Compares without regard to letter case, unlike CheckLogin's exact lookup, so a name that differs
// from an existing account only in case counts as taken but cannot log in as it.
bool HallServices::HasAccount(const std::string& account) const {
  std::lock_guard<std::mutex> lock(mu_);
  for (const auto& [name, known] : accounts_) {
    if (strcasecmp(name.c_str(), account.c_str()) == 0)
      return true;
  }
  return false;
}
// Replaces the user's whole fund list; an empty vector leaves the user known but fundless.
void HallServices::SetFunds(uint64_t user_id, std::vector<ScriptedFund> funds) {
  std::lock_guard<std::mutex> lock(mu_);
  funds_[user_id] = std::move(funds);
}
void HallServices::SetRecommended(std::vector<ScriptedPlan> plans) {
  std::lock_guard<std::mutex> lock(mu_);
  recommended_ = std::move(plans);
}
// The change runs while mu_ is held, on a point created with the default count if the plan had
// none. Because std::mutex is not recursive, the change must not call back into any locking
// method.
void HallServices::UpdateStartPoint(uint32_t plan_id,
                                    const std::function<void(ScriptedStartPoint&)>& change) {
  std::lock_guard<std::mutex> lock(mu_);
  change(StartPointOf(plan_id));
}
// Reads without creating anything. A plan with no point gets a default whose signed_count is
// plan_id % 6, for example 1001 gives 5, matching what StartPointOf would create; its other fields
// keep their defaults.
ScriptedStartPoint HallServices::start_point(uint32_t plan_id) const {
  std::lock_guard<std::mutex> lock(mu_);
  const auto it = start_points_.find(plan_id);
  if (it != start_points_.end())
    return it->second;
  ScriptedStartPoint point;
  point.signed_count = plan_id % 6;
  return point;
}
// The observer is copied under the lock and called only after the join reply has been sent, so it
// may call back into these services.
void HallServices::SetJoinObserver(std::function<void(const JoinEvent&)> observer) {
  std::lock_guard<std::mutex> lock(mu_);
  join_observer_ = std::move(observer);
}
// Used for a successful login whose account has no user id of its own, including every login when
// no accounts are scripted.
void HallServices::SetUserId(uint64_t user_id) {
  std::lock_guard<std::mutex> lock(mu_);
  user_id_ = user_id;
}
// When set, a successful login is followed by an AuthInfo frame right after its reply.
void HallServices::SetAuthInfoOnLogin(bool send) {
  std::lock_guard<std::mutex> lock(mu_);
  auth_on_login_ = send;
}
void HallServices::SetCatalogue(std::vector<ScriptedGroup> groups) {
  std::lock_guard<std::mutex> lock(mu_);
  groups_ = std::move(groups);
}
// Sent in group, list and start-point replies, and in plan replies whenever no separate plan reply
// version is set.
void HallServices::SetCatalogueVersion(uint32_t version) {
  std::lock_guard<std::mutex> lock(mu_);
  version_ = version;
}
// Zero means plan replies fall back to version_.
void HallServices::SetPlanReplyVersion(uint32_t version) {
  std::lock_guard<std::mutex> lock(mu_);
  plan_reply_version_ = version;
}
// A detail holding only the app id: no title, player minimum or prizes. It also lets PlanOfService
// map that app id back to the plan.
void HallServices::SetMatchDetail(uint32_t plan_id, uint32_t match_app_id) {
  ScriptedDetail detail;
  detail.match_app_id = match_app_id;
  SetMatchDetail(plan_id, std::move(detail));
}
void HallServices::SetMatchDetail(uint32_t plan_id, ScriptedDetail detail) {
  std::lock_guard<std::mutex> lock(mu_);
  details_[plan_id] = std::move(detail);
}
// Replaces the plan's whole point, including any count that joins had changed.
void HallServices::SetStartPoint(uint32_t plan_id, ScriptedStartPoint point) {
  std::lock_guard<std::mutex> lock(mu_);
  start_points_[plan_id] = point;
}
// The answer to every join that has no queued reply for its app id.
void HallServices::SetJoinResult(int result, std::string info) {
  std::lock_guard<std::mutex> lock(mu_);
  join_result_ = result;
  join_info_ = std::move(info);
}
// Queued per app id and used first in, first out, one per join; once a queue runs dry the default
// from SetJoinResult applies again.
void HallServices::ScriptJoinReply(uint32_t match_app_id, ScriptedJoinReply reply) {
  std::lock_guard<std::mutex> lock(mu_);
  join_replies_[match_app_id].push_back(std::move(reply));
}

// Needs mu_ held. The checks run in order: a scripted result wins, an empty account table accepts
// anyone, then the name must match exactly and the digest must equal one made from the stored
// password, the account and the request's token. Only success fills known; with no accounts it
// stays default, so the login takes user_id_ and the account as its nickname.
int HallServices::CheckLogin(const std::string& account, const std::string& digest, uint32_t token,
                             ScriptedAccount* known) const {
  if (login_result_ != 0)
    return login_result_;
  if (accounts_.empty())
    return 0;
  const auto found = accounts_.find(account);
  if (found == accounts_.end())
    return kLoginNoAccount;
  if (qvc::MakeLoginDigest(found->second.password, account, token) != digest)
    return kLoginWrongPassword;
  *known = found->second;
  return 0;
}

// Every login is recorded before it is checked, refused ones included.
void HallServices::InstallLogin() {
  gate_.OnTransfer(
      kClient, clientcmd::kLoginReq,
      [this](GateConnection& c, const ReceivedFrame&, const std::string& data) {
        qv::client::LoginReq request;
        if (!request.ParseFromString(data))
          return;
        qv::client::LoginRsp reply;
        bool auth = false;
        uint64_t user_id = 0;
        {
          std::lock_guard<std::mutex> lock(mu_);
          logins_.push_back(
              {request.login_account(), request.login_password(), request.logon_token()});
          ScriptedAccount known;
          const int result = CheckLogin(request.login_account(), request.login_password(),
                                        request.logon_token(), &known);
          reply.set_login_result(static_cast<qv::client::LoginRsp::Result>(result));
          if (result == 0) {
            // For example, an account scripted with user id 0 logs in as user_id_, and an empty
            // nickname shows the login account instead.
            user_id = known.user_id != 0 ? known.user_id : user_id_;
            reply.set_user_id(user_id);
            qv::types::BaseUserInfo base;
            base.set_user_id(user_id);
            base.set_nick_name(known.nick_name.empty() ? request.login_account() : known.nick_name);
            if (known.face_id != 0)
              base.set_face_id(known.face_id);
            reply.set_base_info_buff(base.SerializeAsString());
            auth = auth_on_login_;
          } else if (login_result_ != 0) {
            // A scripted refusal says so in words; the account checks leave the hall its texts.
            reply.set_login_info("refused");
          }
        }
        // Sent after the lock is released, with the login service's route.
        SendTransferOn(c, kClient, clientcmd::kLoginRsp, reply.SerializeAsString(), kLogin.apptype,
                       kLogin.appid);
        // The AuthInfo goes out as its own gate frame after the reply, so a client reads the login
        // reply first.
        if (auth) {
          qv::gate::AuthInfo info;
          info.set_user_id(user_id);
          c.SendFrame(kGate, gatecmd::kAuthInfo, info.SerializeAsString());
        }
      });
}

// An unknown user still gets a reply that echoes the user id with no fund items; names are set
// only for funds that have one.
void HallServices::InstallFunds() {
  gate_.OnTransfer(kClient, qv::client::IDQueryFundReq,
                   [this](GateConnection& c, const ReceivedFrame&, const std::string& data) {
                     qv::client::QueryFundReq request;
                     if (!request.ParsePartialFromString(data))
                       return;
                     qv::client::QueryFundRsp reply;
                     reply.set_user_id(request.user_id());
                     {
                       std::lock_guard<std::mutex> lock(mu_);
                       const auto found = funds_.find(request.user_id());
                       if (found != funds_.end()) {
                         for (const ScriptedFund& fund : found->second) {
                           qv::types::FundItem* item = reply.add_fund_items();
                           item->set_id(fund.id);
                           item->set_count(fund.count);
                           if (!fund.name.empty())
                             item->set_name(fund.name);
                         }
                       }
                     }
                     SendTransferOn(c, kClient, qv::client::IDQueryFundRsp,
                                    reply.SerializePartialAsString(), kLogin.apptype, kLogin.appid);
                   });
}

// Records the version the client claimed, then lists every scripted group in its scripted order.
// An unnamed group is shown as "group " plus its id.
void HallServices::InstallCatalogue() {
  gate_.OnTransfer(
      kHall, hc::IDAllGroupReq,
      [this](GateConnection& c, const ReceivedFrame&, const std::string& data) {
        hc::AllGroupReq request;
        if (!Parse(data, &request))
          return;
        hc::AllGroupRsp reply;
        {
          std::lock_guard<std::mutex> lock(mu_);
          group_requests_.push_back(request.ver_code());
          reply.set_ver_code(version_);
          for (const ScriptedGroup& g : groups_) {
            hc::groupItem* item = reply.add_items();
            item->set_group_id(g.group_id);
            item->set_group_order(g.order);
            item->set_show_name(g.name.empty() ? "group " + std::to_string(g.group_id) : g.name);
          }
        }
        SendTransferOn(c, kHall, hc::IDAllGroupRsp, reply.SerializeAsString(), kCatalogue.apptype,
                       kCatalogue.appid);
      });
  // Only lists of the asked group are returned; an unknown group id yields a reply with no items.
  // An unnamed list has no show_name at all.
  gate_.OnTransfer(kHall, hc::IDAllListReq,
                   [this](GateConnection& c, const ReceivedFrame&, const std::string& data) {
                     hc::AllListReq request;
                     if (!Parse(data, &request))
                       return;
                     hc::AllListRsp reply;
                     {
                       std::lock_guard<std::mutex> lock(mu_);
                       reply.set_ver_code(version_);
                       reply.set_group_id(request.group_id());
                       for (const ScriptedGroup& g : groups_) {
                         if (g.group_id != request.group_id())
                           continue;
                         for (const ScriptedList& l : g.lists) {
                           hc::listItem* item = reply.add_items();
                           item->set_list_id(l.list_id);
                           item->set_list_order(l.order);
                           if (!l.name.empty())
                             item->set_show_name(l.name);
                         }
                       }
                     }
                     SendTransferOn(c, kHall, hc::IDAllListRsp, reply.SerializeAsString(),
                                    kCatalogue.apptype, kCatalogue.appid);
                   });
  // A separate plan reply version, when non-zero, lets plan replies disagree with the catalogue
  // version.
  gate_.OnTransfer(
      kHall, hc::IDAllPlanReq,
      [this](GateConnection& c, const ReceivedFrame&, const std::string& data) {
        hc::AllPlanReq request;
        if (!Parse(data, &request))
          return;
        hc::AllPlanRsp reply;
        {
          std::lock_guard<std::mutex> lock(mu_);
          reply.set_ver_code(plan_reply_version_ != 0 ? plan_reply_version_ : version_);
          reply.set_group_id(request.group_id());
          reply.set_list_id(request.list_id());
          // Each plan appends one entry to four parallel arrays, so index i of simple_infos,
          // plan_orders, plan_show_nums and plan_ids always describes the same plan; the show
          // number is always 0.
          const auto add = [&reply](const ScriptedPlan& p) {
            hc::PlanSimpleInfo info;
            info.set_plan_id(p.plan_id);
            info.set_plan_type(p.plan_type);
            info.set_show_name(p.name.empty() ? "plan " + std::to_string(p.plan_id) : p.name);
            info.set_fixed_count(p.fixed_count);
            info.set_game_kind(p.game_kind);
            info.set_app_id(p.app_id);
            info.set_free_join(p.free_join);
            if (!p.show_join.empty())
              info.set_show_join(p.show_join);
            if (p.heat != 0)
              info.set_heat_degree(p.heat);
            reply.add_simple_infos(info.SerializeAsString());
            reply.add_plan_orders(p.order);
            reply.add_plan_show_nums(0);
            reply.add_plan_ids(p.plan_id);
          };
          // The recommended list answers the scripted recommended plans first, then any list of
          // the asked group that also has this id, so both can appear in one reply.
          if (request.list_id() == kRecommendedListId) {
            for (const ScriptedPlan& p : recommended_)
              add(p);
          }
          for (const ScriptedGroup& g : groups_) {
            if (g.group_id != request.group_id())
              continue;
            for (const ScriptedList& l : g.lists) {
              if (l.list_id != request.list_id())
                continue;
              for (const ScriptedPlan& p : l.plans)
                add(p);
            }
          }
        }
        SendTransferOn(c, kHall, hc::IDAllPlanRsp, reply.SerializeAsString(), kCatalogue.apptype,
                       kCatalogue.appid);
      });
  // Start points of every plan asked for: one point each, as scripted or the default.
  gate_.OnTransfer(
      kHall, hc::IDDisplayPlanUpdateReq,
      [this](GateConnection& c, const ReceivedFrame&, const std::string& data) {
        hc::DisplayPlanUpdateReq request;
        if (!Parse(data, &request))
          return;
        std::vector<std::string> replies;
        {
          std::lock_guard<std::mutex> lock(mu_);
          // StartPointOf creates a point for any plan not seen before, so asking for display fixes
          // that plan's default count in the map, and later joins count from it.
          for (uint32_t plan_id : request.array_plan_id()) {
            const ScriptedStartPoint& scripted = StartPointOf(plan_id);
            hc::startPointItem point;
            point.set_plan_id(plan_id);
            // Without a scripted match id the plan's id times 100 is used, for example 1001 gives
            // 100100.
            point.set_match_id(scripted.match_id != 0 ? scripted.match_id : plan_id * 100ull);
            point.set_start_time(scripted.start_time);
            // The flag defaults to allowing sign-up and takes the scripted state only when it is a
            // valid enum value, so an out-of-range state never reaches the wire.
            point.set_start_flag(hc::startPointItem::SIGNUP_ALLOW);
            if (hc::startPointItem::MatchState_IsValid(static_cast<int>(scripted.state)))
              point.set_start_flag(static_cast<hc::startPointItem::MatchState>(scripted.state));
            point.set_player_count(scripted.seats);
            point.set_current_sign(scripted.signed_count);
            hc::PlanAllStartPoint reply;
            reply.set_group_id(request.group_id());
            reply.set_plan_id(plan_id);
            // One reply per requested plan, holding exactly one point, in the order the ids were
            // asked; all are built under the lock and sent after it.
            reply.set_ver_code(version_);
            reply.add_start_points(point.SerializeAsString());
            replies.push_back(reply.SerializeAsString());
          }
        }
        for (const std::string& reply : replies)
          SendTransferOn(c, kHall, hc::IDPlanAllStartPoint, reply, 5, 2);
      });
  // Answers with an empty payload, whatever the request holds.
  gate_.OnTransfer(
      kHall, hc::IDMyMatchDataReq, [](GateConnection& c, const ReceivedFrame&, const std::string&) {
        SendTransferOn(c, kHall, hc::IDMyMatchDataRsp, "", kCatalogue.apptype, kCatalogue.appid);
      });
  // Each asked plan id is recorded, including ids that have no scripted detail.
  gate_.OnTransfer(kHall, hc::IDGetMatchDetailReq,
                   [this](GateConnection& c, const ReceivedFrame&, const std::string& data) {
                     hc::GetMatchDetailReq request;
                     if (!Parse(data, &request))
                       return;
                     std::string reply;
                     {
                       std::lock_guard<std::mutex> lock(mu_);
                       detail_requests_.push_back(request.plan_id());
                       reply = DetailBytes(request.plan_id());
                     }
                     SendTransferOn(c, kHall, hc::IDGetMatchDetailRsp, reply, 5, 2);
                   });
}

// Needs mu_ held. An unknown plan gets a reply that carries only its plan id, with no detail item
// and no app id. Prize rows keep their scripted order, and rows without an award text have none
// set.
std::string HallServices::DetailBytes(uint32_t plan_id) const {
  hc::GetMatchDetailRsp reply;
  reply.set_plan_id(plan_id);
  auto found = details_.find(plan_id);
  if (found != details_.end()) {
    const ScriptedDetail& detail = found->second;
    hc::TitleMatchItem item;
    item.set_plan_id(plan_id);
    item.set_app_id(detail.match_app_id);
    if (!detail.title.empty())
      item.set_show_title(detail.title);
    if (detail.min_players != 0)
      item.set_min_player_count(detail.min_players);
    for (const ScriptedPrize& prize : detail.prizes) {
      hc::PrizeItem* row = item.add_plan_prizes();
      row->set_rank_begein(prize.first_rank);
      row->set_rank_end(prize.last_rank);
      if (!prize.award.empty())
        row->set_other_award(prize.award);
    }
    reply.set_detail_titlematch(item.SerializeAsString());
    reply.set_app_id(detail.match_app_id);
  }
  return reply.SerializeAsString();
}

// Needs mu_ held. Only a newly created point gets the default count plan_id % 6; an existing point
// is returned unchanged, keeping scripted or joined counts.
ScriptedStartPoint& HallServices::StartPointOf(uint32_t plan_id) {
  auto [it, made] = start_points_.try_emplace(plan_id);
  if (made)
    it->second.signed_count = plan_id % 6;
  return it->second;
}

// A linear search of the scripted details. If several plans share one app id, the first in the
// container's order wins; no match gives 0.
uint32_t HallServices::PlanOfService(uint32_t match_app_id) const {
  for (const auto& [plan_id, detail] : details_) {
    if (detail.match_app_id == match_app_id)
      return plan_id;
  }
  return 0;
}

// Needs mu_ held. A queued reply replaces the default answer entirely, and a silent one returns
// false with no reply and no seat change. The plan for seat counting always comes from the
// details, even when the answer reports another plan id. Only accepted answers move the count,
// kept within 0 and seats: with 6 seats and 6 signed, a join is accepted but the count stays 6.
bool HallServices::AnswerJoin(uint32_t match_app_id, bool is_quit,
                              qv::matchclient::JoinRsp* reply) {
  ScriptedJoinReply answer;
  answer.result = join_result_;
  answer.info = join_info_;
  auto queued = join_replies_.find(match_app_id);
  if (queued != join_replies_.end() && !queued->second.empty()) {
    answer = std::move(queued->second.front());
    queued->second.pop_front();
  }
  if (answer.silent)
    return false;
  const uint32_t plan_id = PlanOfService(match_app_id);
  reply->set_is_quit(is_quit);
  reply->set_join_result(static_cast<qv::matchclient::JoinRsp::Result>(answer.result));
  if (!answer.info.empty())
    reply->set_result_info(answer.info);
  reply->set_plan_id(answer.plan_id != 0 ? answer.plan_id : plan_id);
  if (answer.start_game)
    reply->set_start_game(true);
  if (answer.mp_appid != 0)
    reply->set_mp_appid(answer.mp_appid);
  if (answer.game_kind != 0)
    reply->set_game_kind(answer.game_kind);
  if (plan_id != 0) {
    ScriptedStartPoint& point = StartPointOf(plan_id);
    reply->set_match_id(point.match_id != 0 ? point.match_id : plan_id * 100ull);
    // An accepted join takes a seat; an accepted withdrawal gives one back.
    if (answer.result == 0 && !is_quit && point.signed_count < point.seats)
      ++point.signed_count;
    if (answer.result == 0 && is_quit && point.signed_count > 0)
      --point.signed_count;
  }
  return true;
}

// The request's app id is read from the gate frame's own TransferDataReq, since the JoinReq does
// not carry it.
void HallServices::InstallMatch() {
  gate_.OnTransfer(kMatch, matchcmd::kJoinReq,
                   [this](GateConnection& c, const ReceivedFrame& frame, const std::string& data) {
                     qv::matchclient::JoinReq request;
                     if (!request.ParseFromString(data))
                       return;
                     qv::gate::TransferDataReq transfer;
                     transfer.ParseFromString(frame.payload);
                     qv::matchclient::JoinRsp reply;
                     std::function<void(const JoinEvent&)> observer;
                     JoinEvent event;
                     {
                       std::lock_guard<std::mutex> lock(mu_);
                       // Every join is recorded, silent ones included.
                       joins_.emplace_back(transfer.att_appid(), request.is_quit());
                       // A silent answer ends here, so neither a reply nor an observer call
                       // happens.
                       if (!AnswerJoin(transfer.att_appid(), request.is_quit(), &reply))
                         return;
                       observer = join_observer_;
                       event.match_app_id = transfer.att_appid();
                       event.plan_id = PlanOfService(transfer.att_appid());
                       event.is_quit = request.is_quit();
                       // The event reports acceptance from the reply as built, so a queued
                       // non-zero result shows as not accepted.
                       event.accepted = reply.join_result() == 0;
                     }
                     SendTransferOn(c, kMatch, matchcmd::kJoinRsp, reply.SerializeAsString(),
                                    kMatchAppType, transfer.att_appid());
                     if (observer)
                       observer(event);
                   });
}

// Pushes an AuthInfo to a connection by id, outside any request.
void HallServices::SendAuthInfo(int connection, uint64_t user_id) {
  qv::gate::AuthInfo info;
  info.set_user_id(user_id);
  gate_.SendFrame(connection, kGate, gatecmd::kAuthInfo, info.SerializeAsString());
}

// Tells the connection that the account has logged in elsewhere.
void HallServices::SendAnotherLogin(int connection) {
  qv::client::LogoutRsp logout;
  logout.set_logout_reason(qv::client::LogoutRsp::AnotherLogin);
  gate_.SendTransfer(connection, kClient, clientcmd::kLogoutRsp, logout.SerializeAsString(),
                     kLogin.apptype, kLogin.appid);
}

// Each entry fills the same index of the kind, subid and data arrays. The session and route go
// both inside the pack and on the transfer that carries it.
void HallServices::SendPacked(int connection, const std::vector<PackedEntry>& entries,
                              uint64_t session, uint32_t apptype, uint32_t appid) {
  qv::client::PackedMessage pack;
  pack.set_att_sessionid(session);
  pack.set_my_apptype(apptype);
  pack.set_my_appid(appid);
  for (const PackedEntry& e : entries) {
    pack.add_cmd_kind(e.kind);
    pack.add_cmd_subid(e.subid);
    pack.add_cmd_data(e.data);
  }
  gate_.SendTransfer(connection, kClient, clientcmd::kPackedMessage, pack.SerializeAsString(),
                     apptype, appid);
}

// The bytes are built under the lock with the same DetailBytes a detail request uses, then sent
// after it is released.
void HallServices::SendMatchDetail(int connection, uint32_t plan_id) {
  std::string bytes;
  {
    std::lock_guard<std::mutex> lock(mu_);
    bytes = DetailBytes(plan_id);
  }
  gate_.SendTransfer(connection, kHall, hc::IDGetMatchDetailRsp, bytes, 5, 2);
}

// The message's plan id is the key's low 32 bits; every other field comes from the scripted start.
void HallServices::SendMatchStart(int connection, uint64_t key, uint32_t match_app_id,
                                  const ScriptedMatchStart& start) {
  qv::matchclient::MatchStart message;
  message.set_match_id(start.match_id);
  message.set_match_group(start.match_group);
  message.set_rank_appid(start.rank_appid);
  message.set_rank_objectid(start.rank_objectid);
  message.set_mp_id(start.mp_id);
  message.set_game_kind(start.game_kind);
  message.set_plan_id(static_cast<uint32_t>(key));
  SendMatchMessage(connection, key, match_app_id, qv::cmd::matchclient::kMatchStart,
                   message.SerializeAsString());
}

// The lambda captures by value, so it holds its own copies of the data, key and ids rather than
// references to this call's arguments.
void HallServices::SendMatchMessage(int connection, uint64_t key, uint32_t match_app_id,
                                    uint32_t subid, const std::string& data) {
  gate_.Act(connection, [=](GateConnection& c) {
    SendTransferOn(c, kMatch, subid, data, kMatchAppType, match_app_id, key);
  });
}

// Each accessor returns a copy taken under the lock, so callers read it while handlers keep
// appending.
std::vector<HallServices::LoginSeen> HallServices::logins() const {
  std::lock_guard<std::mutex> lock(mu_);
  return logins_;
}
std::vector<std::pair<uint32_t, bool>> HallServices::joins() const {
  std::lock_guard<std::mutex> lock(mu_);
  return joins_;
}
// The same default as start_point, plan_id % 6 for a plan with no point, read without creating
// one.
uint32_t HallServices::signed_count(uint32_t plan_id) const {
  std::lock_guard<std::mutex> lock(mu_);
  const auto it = start_points_.find(plan_id);
  return it != start_points_.end() ? it->second.signed_count : plan_id % 6;
}
std::vector<uint32_t> HallServices::detail_requests() const {
  std::lock_guard<std::mutex> lock(mu_);
  return detail_requests_;
}
std::vector<uint32_t> HallServices::group_requests() const {
  std::lock_guard<std::mutex> lock(mu_);
  return group_requests_;
}

}  // namespace testgate
