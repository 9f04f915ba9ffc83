/*
 * Keeps the hall's copy of the match catalogue and drives the requests that fill it. Each request
 * is built under `mu_` into an `Outbox` and handed to the host only after the lock is released.
 * Each reply first passes a version check; a newer version empties the held version so that
 * everything is rebuilt from the groups. The replies form a chain: the group reply asks for each
 * group's lists, and each list reply asks for that list's plans. Once every list of the current
 * group has answered, a forced refresh asks for the plans on display. A refresh thread sleeps on
 * the waiter until a request is due; its start and stop flags live under `thread_mu_`, apart from
 * the catalogue.
 */
#include "gateclient/plan_list/plan_list.h"

#include <algorithm>
#include <string>
#include <utility>

#include "gateclient/log/log_sink_list.h"

namespace qvc {

namespace hc = qv::hallclient;

namespace {

// Moves a request of any protobuf type into a heap object of its own type, so one `Outbox` can
// hold several request types behind the base `Message` pointer.
template <typename Message>
std::unique_ptr<google::protobuf::Message> Boxed(Message message) {
  return std::make_unique<Message>(std::move(message));
}

}  // namespace

// `own_waiter_` is declared before `waiter_`, so `own_waiter_.get()` is already set when `waiter_`
// is initialised from it. `special_lists_` gets one slot per id below `kSpecialListCount`, so a
// special list id indexes it directly.
PlanList::PlanList(PlanListHost* host, PlanListSettings settings, platform::Clock* clock,
                   platform::Waiter* waiter)
    : host_(host),
      settings_(settings),
      clock_(clock),
      own_waiter_(waiter == nullptr ? std::make_unique<platform::SystemWaiter>() : nullptr),
      waiter_(waiter != nullptr ? waiter : own_waiter_.get()),
      special_lists_(kSpecialListCount) {}

PlanList::~PlanList() {
  StopAndJoin();
}

// ---------------------------------------------------------------------------------------------
// Refresh thread

void PlanList::StartRefreshThread() {
  std::lock_guard<std::mutex> lock(thread_mu_);
  // After `StopAndJoin` has set `shut_down_`, no thread is ever started again.
  if (shut_down_)
    return;
  // This is cleared before the `running_` check, so a loop that has not yet reached its check
  // keeps going instead of ending.
  stop_requested_ = false;
  if (running_)
    return;
  // A thread that ended has left its loop and is returning: joining it is immediate.
  if (thread_.joinable())
    thread_.join();
  // `running_` is set under the lock before the thread exists, so a second start or a `running()`
  // call right away already sees it.
  running_ = true;
  thread_ = std::thread(&PlanList::RefreshLoop, this);
}

void PlanList::RequestStop() {
  {
    std::lock_guard<std::mutex> lock(thread_mu_);
    stop_requested_ = true;
  }
  // The wake comes after `thread_mu_` is released, which keeps that lock and the waiter's lock
  // from ever being nested.
  waiter_->Wake();
}

void PlanList::StopAndJoin() {
  // The thread is moved out under the lock but joined after it is released; the loop takes
  // `thread_mu_` to read the stop flag, so joining while holding it could never finish.
  std::thread finished;
  {
    std::lock_guard<std::mutex> lock(thread_mu_);
    shut_down_ = true;
    stop_requested_ = true;
    finished = std::move(thread_);
  }
  waiter_->Wake();
  if (finished.joinable())
    finished.join();
}

bool PlanList::running() const {
  std::lock_guard<std::mutex> lock(thread_mu_);
  return running_;
}

void PlanList::RefreshLoop() {
  // `MsUntilNextPass` never returns a time before `last_pass_ms + kRefreshTickMs`, so seeding this
  // with the start time delays the first pass by at least one tick.
  int64_t last_pass_ms = clock_->WallMilliseconds();  // the first pass comes a tick after the start
  for (;;) {
    {
      // The decision to end is taken under the flag lock so that a start racing it either
      // withdraws the stop in time or finds the thread no longer running.
      std::lock_guard<std::mutex> lock(thread_mu_);
      if (stop_requested_) {
        running_ = false;
        return;
      }
    }
    // Woken early (a stop, or a reply that brought a request forward): look again.
    const bool due = waiter_->WaitMs(MsUntilNextPass(last_pass_ms));
    {
      std::lock_guard<std::mutex> lock(mu_);
      // Cleared once awake, so `WakeIfDueEarlierLocked` does not wake a thread that is already
      // running a pass.
      sleeping_until_ms_.reset();
    }
    if (!due)
      continue;
    // The pass time is stamped before the requests go out, so the tick is counted from the start
    // of the pass.
    last_pass_ms = clock_->WallMilliseconds();
    RequestAllGroups();
    RefreshPlans(false);
  }
}

uint32_t PlanList::MsUntilNextPass(int64_t last_pass_ms) {
  std::lock_guard<std::mutex> lock(mu_);
  const int64_t now = clock_->WallMilliseconds();
  // For example, with the last pass at 1000 ms and a group request already due, `until` is
  // max(now, 1050): the tick still holds the thread back.
  const int64_t until = std::max(NextRequestDueMsLocked(), last_pass_ms + kRefreshTickMs);
  // Set under the lock with the due time it was taken from, so a reply after this sees it.
  sleeping_until_ms_ = until;
  if (until <= now)
    return 0;
  // The sleep is capped one below `kForever`, so a far-off due time is never passed as that value.
  return static_cast<uint32_t>(std::min<int64_t>(until - now, platform::Waiter::kForever - 1));
}

int64_t PlanList::NextRequestDueMsLocked() const {
  const int64_t now_ms = clock_->WallMilliseconds();
  // Seconds as `uint32_t`, like `NowSeconds`. With a stamp of 0 the difference is simply `now`, so
  // a request that was never sent counts as due.
  const uint32_t now = static_cast<uint32_t>(now_ms / 1000);
  // Seconds until `now - last >= period` holds, by the same unsigned difference the requests use.
  auto seconds_left = [now](uint32_t last, uint32_t period) -> uint32_t {
    // Unsigned subtraction: with now=100, last=95 and period=10, passed=5 and 5 seconds are left.
    const uint32_t passed = now - last;
    return passed >= period ? 0 : period - passed;
  };
  uint32_t left = seconds_left(last_plan_refresh_s_, settings_.refresh_interval_s);
  // The group request counts only under the same two conditions `RequestAllGroups` checks before
  // it sends.
  if (held_version_ == 0 || newest_version_ > held_version_)
    left = std::min(left, seconds_left(last_group_request_s_, kGroupRequestPeriodS));
  if (left == 0)
    return now_ms;
  // The first millisecond of the second in which it falls due.
  return (now_ms / 1000 + left) * 1000;
}

void PlanList::WakeIfDueEarlierLocked() {
  // Wakes only while the thread is asleep, and only when the new due time comes before the end of
  // that sleep.
  if (sleeping_until_ms_.has_value() && NextRequestDueMsLocked() < *sleeping_until_ms_)
    waiter_->Wake();
}

uint32_t PlanList::NowSeconds() const {
  return static_cast<uint32_t>(clock_->WallSeconds());
}

// Called without `mu_`, so the host's send path never runs inside the catalogue lock; the outbox
// is emptied for reuse.
void PlanList::Send(Outbox& out) {
  for (Request& request : out) {
    host_->SendHallRequest(request.subid, *request.message, request.to.apptype, request.to.appid);
  }
  out.clear();
}

// ---------------------------------------------------------------------------------------------
// Requests

void PlanList::RequestAllGroups() {
  Outbox out;
  {
    std::lock_guard<std::mutex> lock(mu_);
    const uint32_t now = NowSeconds();
    // Same unsigned difference as `NextRequestDueMsLocked`, so the thread and this check agree on
    // when the request is due.
    if (now - last_group_request_s_ < kGroupRequestPeriodS)
      return;
    if (held_version_ != 0 && newest_version_ <= held_version_)
      return;
    // Stamped before sending, so calls within the next 10 s return early whether or not the reply
    // arrives.
    last_group_request_s_ = now;
    hc::AllGroupReq request;
    request.set_page_id(settings_.page_id);
    // Asks with the newest version seen, not the held one, since a newer version is what makes the
    // request due.
    request.set_ver_code(newest_version_);
    out.push_back({hc::IDAllGroupReq, Boxed(std::move(request)), qv::route::kCatalogue});
  }
  Send(out);
}

void PlanList::RefreshPlans(bool force) {
  Outbox out;
  {
    std::lock_guard<std::mutex> lock(mu_);
    RefreshPlansLocked(force, out);
  }
  Send(out);
}

void PlanList::RefreshPlansLocked(bool force, Outbox& out) {
  const uint32_t now = NowSeconds();
  // `force` skips the interval but still restamps it, so the next timed refresh is a full interval
  // after a forced one.
  if (!force && now - last_plan_refresh_s_ < settings_.refresh_interval_s)
    return;
  last_plan_refresh_s_ = now;
  RequestSpecialListsLocked(out);
  const PlanGroupRecord* group = FindGroupLocked(current_group_);
  // Before any group reply has been applied there is no group, so only the special lists are
  // requested.
  if (group == nullptr)
    return;
  hc::DisplayPlanUpdateReq request;
  request.set_ver_code(held_version_);
  request.set_group_id(current_group_);
  // Plan ids of every list of the current group go into one request; a plan shown in two lists is
  // listed twice.
  for (const PlanListRecord& list : group->lists) {
    for (const PlanEntry& plan : list.plans())
      request.add_array_plan_id(plan.plan_id());
  }
  out.push_back({hc::IDDisplayPlanUpdateReq, Boxed(std::move(request)), qv::route::kPlanDetail});
}

void PlanList::RequestSpecialListsLocked(Outbox& out) {
  // Both special lists are asked for under the current group; a setting of any value other than 1
  // leaves that list out.
  if (settings_.quick_start_list == 1)
    RequestPlansLocked(current_group_, kQuickStartListId, out);
  if (settings_.recommended_list == 1)
    RequestPlansLocked(current_group_, kRecommendedListId, out);
}

void PlanList::RequestPlansLocked(uint32_t group_id, uint32_t list_id, Outbox& out) {
  hc::AllPlanReq request;
  request.set_page_id(settings_.page_id);
  request.set_group_id(group_id);
  request.set_list_id(list_id);
  request.set_ver_code(held_version_);
  request.set_game_kind(settings_.game_kind);
  out.push_back({hc::IDAllPlanReq, Boxed(std::move(request)), qv::route::kCatalogue});
}

// ---------------------------------------------------------------------------------------------
// Replies

bool PlanList::CheckVersionLocked(uint32_t version, bool is_group_reply) {
  // Every reply runs the check, including refused ones, since the reset they cause makes the group
  // request due at once.
  const bool accepted = AcceptVersionLocked(version, is_group_reply);
  // A newer version, or the reset it brings, makes the group request due sooner.
  WakeIfDueEarlierLocked();
  return accepted;
}

bool PlanList::AcceptVersionLocked(uint32_t version, bool is_group_reply) {
  // A late reply of an older version must not hide the newest one seen.
  newest_version_ = std::max(newest_version_, version);
  if (held_version_ == 0) {
    // After a reset only the groups may set the version again: a later reply of the same batch
    // (another plan's start points) would otherwise hold the new version over the old contents
    // and keep the groups from ever being asked for again.
    if (rebuilding_ && !is_group_reply)
      return false;
    rebuilding_ = false;
    held_version_ = version;
    return true;
  }
  // A reply of the held version or an older one is applied; only a newer one is refused.
  if (held_version_ >= version)
    return true;
  host_->PostTrace(" 当前版本=" + std::to_string(held_version_) +
                   ",newversion=" + std::to_string(version) + "\n");
  // Start again from the groups; the refused reply is dropped.
  last_group_request_s_ = 0;
  held_version_ = 0;
  rebuilding_ = true;
  current_group_ = 0;
  last_plan_refresh_s_ = 0;
  return false;
}

void PlanList::OnAllGroupRsp(const hc::AllGroupRsp& reply) {
  Outbox out;
  {
    std::lock_guard<std::mutex> lock(mu_);
    host_->PostTrace("获得所有组的回复:ver=" + std::to_string(reply.ver_code()));
    if (!CheckVersionLocked(reply.ver_code(), /*is_group_reply=*/true))
      return;
    // The groups are replaced as a whole, which drops the lists, plans and reply counts of the old
    // ones.
    groups_.clear();
    for (const hc::groupItem& item : reply.items()) {
      PlanGroupRecord group;
      group.item = item;
      groups_.push_back(std::move(group));
      // The first group in the reply's order becomes current, not the first in display order: the
      // sort comes afterwards.
      if (current_group_ == 0)
        current_group_ = item.group_id();
      hc::AllListReq request;
      request.set_page_id(settings_.page_id);
      request.set_group_id(item.group_id());
      request.set_ver_code(held_version_);
      out.push_back({hc::IDAllListReq, Boxed(std::move(request)), qv::route::kCatalogue});
      if (host_->Logs(kLogTraffic)) {
        host_->Log(kLogTraffic, "group:id=" + std::to_string(item.group_id()) +
                                    ",name=" + item.show_name() +
                                    ",order=" + std::to_string(item.group_order()));
      }
    }
    // Higher `group_order` comes first, then the smaller id. For example, orders 3 and 5 put the 5
    // first; if both orders are 4, ids 7 and 2 put the 2 first.
    std::stable_sort(groups_.begin(), groups_.end(),
                     [](const PlanGroupRecord& a, const PlanGroupRecord& b) {
                       if (a.item.group_order() != b.item.group_order()) {
                         return a.item.group_order() > b.item.group_order();
                       }
                       return a.item.group_id() < b.item.group_id();
                     });
    // The groups reply also asks again for the special lists and for the user's sign-ups (game
    // kind 0).
    RequestSpecialListsLocked(out);
    hc::MyMatchDataReq request;
    request.set_game_kind(0);
    out.push_back({hc::IDMyMatchDataReq, Boxed(std::move(request)), qv::route::kCatalogue});
  }
  Send(out);
}

void PlanList::OnAllListRsp(const hc::AllListRsp& reply) {
  Outbox out;
  {
    std::lock_guard<std::mutex> lock(mu_);
    host_->PostTrace("获得所有列表的回复\n");
    if (!CheckVersionLocked(reply.ver_code(), false))
      return;
    PlanGroupRecord* group = FindGroupLocked(reply.group_id());
    if (group == nullptr)
      return;
    // The group's lists are replaced, and a plan request goes out for each new list under the
    // group's id.
    group->lists.clear();
    for (const hc::listItem& item : reply.items()) {
      PlanListRecord list;
      list.item = item;
      group->lists.push_back(std::move(list));
      RequestPlansLocked(group->group_id(), item.list_id(), out);
      if (host_->Logs(kLogTraffic)) {
        host_->Log(kLogTraffic, "List:groupid=" + std::to_string(group->group_id()) +
                                    ",listid=" + std::to_string(item.list_id()) +
                                    ",listname=" + item.show_name() +
                                    ",list order=" + std::to_string(item.list_order()));
      }
    }
    std::stable_sort(group->lists.begin(), group->lists.end(),
                     [](const PlanListRecord& a, const PlanListRecord& b) {
                       if (a.item.list_order() != b.item.list_order()) {
                         return a.item.list_order() > b.item.list_order();
                       }
                       return a.item.list_id() < b.item.list_id();
                     });
  }
  Send(out);
}

void PlanList::OnAllPlanRsp(const hc::AllPlanRsp& reply) {
  Outbox out;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (!CheckVersionLocked(reply.ver_code(), false))
      return;
    // Ids below 99 fill the special list slot directly, whatever group the reply names and whether
    // or not that group is known.
    if (reply.list_id() < kSpecialListCount) {
      FillPlansLocked(special_lists_[reply.list_id()], reply, reply.group_id());
      return;
    }
    PlanGroupRecord* group = FindGroupLocked(reply.group_id());
    if (group == nullptr)
      return;
    auto list =
        std::find_if(group->lists.begin(), group->lists.end(),
                     [&](const PlanListRecord& l) { return l.list_id() == reply.list_id(); });
    if (list == group->lists.end())
      return;
    // Counts the plan replies for this group. Only the reply that brings the count to exactly the
    // number of lists (say the third of 3) forces the refresh of the current group.
    ++group->plan_replies;
    host_->PostTrace("列表" + std::to_string(reply.list_id()) +
                     "的计划:数量=" + std::to_string(reply.simple_infos_size()) + "\n");
    FillPlansLocked(*list, reply, group->group_id());
    if (group->group_id() == current_group_ && group->plan_replies == group->lists.size()) {
      RefreshPlansLocked(true, out);
    }
  }
  Send(out);
}

void PlanList::FillPlansLocked(PlanListRecord& list, const hc::AllPlanRsp& reply,
                               uint32_t group_id) {
  // The four lists run in parallel; a reply whose lists differ in length is read only as far
  // as all of them reach.
  const int count = std::min({reply.simple_infos_size(), reply.plan_orders_size(),
                              reply.plan_show_nums_size(), reply.plan_ids_size()});
  // Parsed and logged in the reply's order, reading the reply straight through; then put in
  // display order by sorting indices, so that each entry moves once. One message is parsed into
  // again and again, so its texts reuse their room; the entries keep the bytes.
  hc::PlanSimpleInfo info;
  const bool logs_plans = host_->Logs(kLogTraffic);
  std::vector<PlanEntry> parsed;
  parsed.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const std::string& bytes = reply.simple_infos(i);
    // A plan whose description does not parse has no identity to show or sign up for.
    if (!info.ParseFromString(bytes))
      continue;
    // The entry keeps the parsed description together with its original bytes, order, show count
    // and key.
    parsed.emplace_back(info, bytes, reply.plan_orders(i), reply.plan_show_nums(i),
                        reply.plan_ids(i));
    if (logs_plans) {
      host_->Log(kLogTraffic, "Plan:groupid=" + std::to_string(group_id) +
                                  ",listid=" + std::to_string(reply.list_id()) + ",planid=" +
                                  std::to_string(info.plan_id()) + ",showname=" + info.show_name());
    }
  }
  struct SortKey {
    uint32_t order, key, index;
  };
  std::vector<SortKey> keys(parsed.size());
  for (uint32_t i = 0; i < keys.size(); ++i)
    keys[i] = {parsed[i].plan_order, parsed[i].plan_key, i};
  // Higher plan order first, then the higher key. For example, (2, key 7), (2, key 9) and (1, key
  // 3) sort as key 9, key 7, key 3; equal keys stay in reply order.
  std::stable_sort(keys.begin(), keys.end(), [](const SortKey& a, const SortKey& b) {
    return a.order != b.order ? a.order > b.order : a.key > b.key;
  });
  std::vector<PlanEntry> plans;
  plans.reserve(parsed.size());
  for (const SortKey& k : keys)
    plans.push_back(std::move(parsed[k.index]));
  // The list's plans are replaced as a whole; plans missing from this reply are dropped.
  list.SetPlans(std::move(plans));
}

void PlanList::OnPlanAllStartPoint(const hc::PlanAllStartPoint& reply) {
  std::lock_guard<std::mutex> lock(mu_);
  if (!CheckVersionLocked(reply.ver_code(), false))
    return;
  PlanGroupRecord* group = FindGroupLocked(reply.group_id());
  if (group == nullptr)
    return;
  // Start points are stored only for a plan found in one of this group's lists; for a plan in none
  // of them the reply changes nothing.
  const uint32_t plan_id = reply.plan_id();
  for (PlanListRecord& list : group->lists) {
    const PlanEntry* plan = list.FindPlan(plan_id);
    if (plan == nullptr)
      continue;
    // Every occurrence of the plan in the list fills the same record from the same reply, so
    // one pass per list gives the same result.
    StartPointRecord& record = start_points_[plan_id];
    record.version = reply.ver_code();
    // Every point's room is summed first, so the record is emptied once with space for all of them
    // before any point is added.
    size_t room = 0;
    for (const std::string& bytes : reply.start_points())
      room += StartPointRecord::RoomFor(bytes);
    record.ClearPoints(room);
    const uint32_t type = plan->plan_type();
    hc::startPointItem point;
    for (const std::string& bytes : reply.start_points()) {
      if (!point.ParseFromString(bytes))
        continue;
      record.AddPoint(bytes);
      // Only plan types 1 and 2 copy counts from a point that allows sign-up, and only type 2 also
      // copies its start time. When several points qualify, the last one wins.
      if (point.start_flag() == hc::startPointItem::SIGNUP_ALLOW && (type == 1 || type == 2)) {
        record.players = point.player_count();
        record.signed_count = point.current_sign();
        if (type == 2)
          record.start_time = point.start_time();
      }
      const std::string text = "开赛点:planid=" + std::to_string(point.plan_id()) +
                               ",type=" + std::to_string(type) +
                               ",matchid=" + std::to_string(point.match_id()) +
                               ",state=" + std::to_string(point.start_flag()) +
                               ",time=" + std::to_string(point.start_time()) +
                               ",人数=" + std::to_string(point.player_count()) +
                               ",sign=" + std::to_string(point.current_sign());
      if (host_->Logs(kLogTraffic))
        host_->Log(kLogTraffic, text);
      host_->PostTrace(text);
    }
    // Marked even when no point parsed, so the list counts as answered.
    list.start_points_received = true;
  }
}

void PlanList::OnMyMatchDataRsp(const hc::MyMatchDataRsp& reply) {
  std::lock_guard<std::mutex> lock(mu_);
  // Each reply replaces all sign-ups; when a plan appears twice, its last item's match id is kept.
  signed_up_.clear();
  for (const hc::HasSignedMatchItem& item : reply.signed_items()) {
    signed_up_[item.plan_id()] = item.match_id();
  }
}

// ---------------------------------------------------------------------------------------------
// Lookups

PlanGroupRecord* PlanList::FindGroupLocked(uint32_t group_id) {
  // A linear search that returns the first group with the id, or null.
  for (PlanGroupRecord& group : groups_) {
    if (group.group_id() == group_id)
      return &group;
  }
  return nullptr;
}

// Returns the first occurrence in display order: groups first, then their lists.
const PlanEntry* PlanList::FindPlanLocked(uint32_t plan_id) const {
  for (const PlanGroupRecord& group : groups_) {
    for (const PlanListRecord& list : group.lists) {
      if (const PlanEntry* plan = list.FindPlan(plan_id))
        return plan;
    }
  }
  return nullptr;
}

const PlanListRecord* PlanList::FindListLocked(uint32_t group_id, uint32_t list_id) const {
  for (const PlanGroupRecord& group : groups_) {
    if (group.group_id() != group_id)
      continue;
    // Only the first group of that id is searched.
    for (const PlanListRecord& list : group.lists) {
      if (list.list_id() == list_id)
        return &list;
    }
    return nullptr;
  }
  return nullptr;
}

const PlanListRecord& PlanList::View::special_list(uint32_t list_id) const {
  // `at` throws `std::out_of_range` for an id of 99 or above, rather than reading outside the
  // slots.
  return list_.special_lists_.at(list_id);
}

const StartPointRecord* PlanList::View::FindStartPoints(uint32_t plan_id) const {
  auto it = list_.start_points_.find(plan_id);
  // The pointer points into `start_points_` and holds only while the lock taken by `Read` is held.
  return it == list_.start_points_.end() ? nullptr : &it->second;
}

std::optional<PlanRecord> PlanList::FindPlan(uint32_t plan_id) const {
  std::lock_guard<std::mutex> lock(mu_);
  const PlanEntry* plan = FindPlanLocked(plan_id);
  if (plan == nullptr)
    return std::nullopt;
  // Returns a copy of the plan's record made under the lock, so the caller may keep it after the
  // lock is released.
  return plan->record();
}

std::optional<StartPointRecord> PlanList::FindStartPoints(uint32_t plan_id) const {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = start_points_.find(plan_id);
  if (it == start_points_.end())
    return std::nullopt;
  return it->second;
}

std::optional<PlanListRecord> PlanList::FindList(uint32_t group_id, uint32_t list_id) const {
  std::lock_guard<std::mutex> lock(mu_);
  const PlanListRecord* list = FindListLocked(group_id, list_id);
  if (list == nullptr)
    return std::nullopt;
  return *list;
}

std::map<uint32_t, uint64_t> PlanList::SignedUp() const {
  std::lock_guard<std::mutex> lock(mu_);
  return signed_up_;
}

uint32_t PlanList::current_group() const {
  std::lock_guard<std::mutex> lock(mu_);
  return current_group_;
}

void PlanList::SetCurrentGroup(uint32_t group_id) {
  std::lock_guard<std::mutex> lock(mu_);
  // Nothing is requested here; the new group is used by the next refresh or forced refresh, and no
  // check is made that it exists.
  current_group_ = group_id;
}

uint32_t PlanList::held_version() const {
  std::lock_guard<std::mutex> lock(mu_);
  return held_version_;
}

uint32_t PlanList::newest_version() const {
  std::lock_guard<std::mutex> lock(mu_);
  return newest_version_;
}

}  // namespace qvc
