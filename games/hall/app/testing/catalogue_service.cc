/*
 * Answers the hall client's catalogue requests on a local gate from an in-memory sample hall: all
 * groups, the lists of one group, the plans of one list, and start points for given plans. The
 * constructor registers these transfer handlers once, and `Replace` swaps the hall and its
 * version. Every handler builds its reply under `mu_` and sends it only after the lock is
 * released, so a reply never mixes two halls or versions. A request that fails to parse gets no
 * reply.
 */
#include "games/hall/app/testing/catalogue_service.h"

#include "client/hallclient.pb.h"
#include "interface/command_ids.h"
#include "interface/service_routes.h"
#include "testing/gate/hall_services.h"

namespace hall::testing {
namespace {

namespace hc = qv::hallclient;
constexpr uint16_t kHall = qv::cmd::kKindHallClient;
using qv::route::kCatalogue;
using qv::route::kPlanDetail;

}  // namespace

CatalogueService::CatalogueService(testgate::LocalGate& gate, SampleHall hall)
    : gate_(gate), hall_(std::move(hall)) {
  // The handlers capture `this`, so the gate must not run them after this service is destroyed.
  Install();
}

void CatalogueService::Replace(SampleHall hall, uint32_t version) {
  // A handler that runs after this sees the new hall and version together, since each reply is
  // built under this same lock.
  std::lock_guard<std::mutex> lock(mu_);
  hall_ = std::move(hall);
  version_ = version;
}

void CatalogueService::Install() {
  gate_.OnTransfer(
      kHall, hc::IDAllGroupReq,
      [this](testgate::GateConnection& c, const testgate::ReceivedFrame&, const std::string&) {
        hc::AllGroupRsp reply;
        {
          std::lock_guard<std::mutex> lock(mu_);
          reply.set_ver_code(version_);
          // The order counts down so the first group gets the highest value: with three groups
          // they get 3, 2 and 1.
          uint32_t order = static_cast<uint32_t>(hall_.groups.size());
          for (const SampleGroup& g : hall_.groups) {
            hc::groupItem* item = reply.add_items();
            item->set_group_id(g.group_id);
            item->set_show_name(g.name);
            item->set_group_order(order--);
          }
        }
        // Groups and lists go back on the catalogue route; start points below use the plan-detail
        // route instead.
        testgate::SendTransferOn(c, kHall, hc::IDAllGroupRsp, reply.SerializeAsString(),
                                 kCatalogue.apptype, kCatalogue.appid);
      });
  gate_.OnTransfer(
      kHall, hc::IDAllListReq,
      [this](testgate::GateConnection& c, const testgate::ReceivedFrame&, const std::string& data) {
        hc::AllListReq request;
        if (!request.ParseFromString(data))
          return;
        hc::AllListRsp reply;
        reply.set_group_id(request.group_id());
        {
          std::lock_guard<std::mutex> lock(mu_);
          reply.set_ver_code(version_);
          // An unknown group id still gets a reply, carrying its id and the version but no items.
          for (const SampleGroup& g : hall_.groups) {
            if (g.group_id != request.group_id())
              continue;
            uint32_t order = static_cast<uint32_t>(g.lists.size());
            for (const SampleList& l : g.lists) {
              hc::listItem* item = reply.add_items();
              item->set_list_id(l.list_id);
              item->set_show_name(l.name);
              item->set_list_order(order--);
            }
          }
        }
        testgate::SendTransferOn(c, kHall, hc::IDAllListRsp, reply.SerializeAsString(),
                                 kCatalogue.apptype, kCatalogue.appid);
      });
  gate_.OnTransfer(
      kHall, hc::IDAllPlanReq,
      [this](testgate::GateConnection& c, const testgate::ReceivedFrame&, const std::string& data) {
        hc::AllPlanReq request;
        if (!request.ParseFromString(data))
          return;
        hc::AllPlanRsp reply;
        reply.set_group_id(request.group_id());
        reply.set_list_id(request.list_id());
        // The four repeated fields grow in step, so index i of each describes the same plan; the
        // show count is always 0.
        const auto add = [&](const std::vector<PlanSpec>& plans) {
          uint32_t order = static_cast<uint32_t>(plans.size());
          for (const PlanSpec& spec : plans) {
            reply.add_simple_infos(MakePlan(spec).SerializeAsString());
            reply.add_plan_orders(order--);
            reply.add_plan_show_nums(0);
            reply.add_plan_ids(spec.plan_id);
          }
        };
        {
          std::lock_guard<std::mutex> lock(mu_);
          reply.set_ver_code(version_);
          // The recommended list is looked up by list id alone; the requested group id is only
          // echoed back.
          if (request.list_id() == qvc::PlanList::kRecommendedListId) {
            add(hall_.recommended);
          } else {
            for (const SampleGroup& g : hall_.groups) {
              for (const SampleList& l : g.lists) {
                if (g.group_id == request.group_id() && l.list_id == request.list_id())
                  add(l.plans);
              }
            }
          }
        }
        testgate::SendTransferOn(c, kHall, hc::IDAllPlanRsp, reply.SerializeAsString(),
                                 kCatalogue.apptype, kCatalogue.appid);
      });
  gate_.OnTransfer(
      kHall, hc::IDDisplayPlanUpdateReq,
      [this](testgate::GateConnection& c, const testgate::ReceivedFrame&, const std::string& data) {
        hc::DisplayPlanUpdateReq request;
        if (!request.ParseFromString(data))
          return;
        std::vector<std::string> replies;
        {
          std::lock_guard<std::mutex> lock(mu_);
          for (uint32_t plan_id : request.array_plan_id()) {
            for (const SampleStartPoint& p : hall_.start_points) {
              if (p.plan_id != plan_id || p.group_id != request.group_id())
                continue;
              hc::startPointItem point;
              point.set_plan_id(plan_id);
              // The id is widened before the shift so it cannot overflow 32 bits: plan 1003 gives
              // 1003 × 1048576 = 1051721728.
              point.set_match_id(uint64_t{plan_id} << 20);
              point.set_start_time(p.start_time);
              point.set_current_sign(p.signed_count);
              point.set_player_count(p.players);
              point.set_start_flag(hc::startPointItem::SIGNUP_ALLOW);
              hc::PlanAllStartPoint reply;
              reply.set_group_id(p.group_id);
              reply.set_plan_id(plan_id);
              reply.set_ver_code(version_);
              reply.add_start_points(point.SerializeAsString());
              replies.push_back(reply.SerializeAsString());
              // Only the first start point matching a plan and group is sent. A plan id asked for
              // twice gets two replies, and one with no match gets none.
              break;
            }
          }
        }
        // Each matched plan gets its own transfer.
        for (const std::string& reply : replies)
          testgate::SendTransferOn(c, kHall, hc::IDPlanAllStartPoint, reply, kPlanDetail.apptype,
                                   kPlanDetail.appid);
      });
}

}  // namespace hall::testing
