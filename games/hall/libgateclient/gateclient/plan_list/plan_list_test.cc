/*
 * Tests for the match catalogue PlanList. They drive it through a RecordingHost that keeps every
 * sent request, trace line and log record under one mutex. A manual clock and waiter let the tests
 * step time and the refresh thread by hand. Small builders make the gate's replies (groups, lists,
 * plans, start points) as protobuf messages. The fixture's FillCatalogue feeds them in the order
 * the gate answers, groups, then a group's lists, then each list's plans, so each scenario starts
 * from a catalogue at a known version. The tests cover version handling, sort orders, request
 * pacing, copies owning their bytes, and when the refresh thread wakes.
 */
#include "gateclient/plan_list/plan_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace qvc {
namespace {

namespace hc = qv::hallclient;

// One captured SendHallRequest. The request is kept only as bytes, so a test reads its fields by
// parsing them again with As<>.
struct Sent {
  uint16_t subid;
  uint32_t apptype;
  uint32_t appid;
  std::string bytes;
};

// Each method that touches the recorded vectors takes mu_, because the refresh thread sends from
// its own thread while the test thread reads.
class RecordingHost : public PlanListHost {
 public:
  void SendHallRequest(uint16_t subid, const google::protobuf::Message& request, uint32_t apptype,
                       uint32_t appid) override {
    std::lock_guard<std::mutex> lock(mu_);
    // Partial serialization does not check protobuf required fields, so a request that lacks one
    // is still recorded rather than dropped.
    sent_.push_back({subid, apptype, appid, request.SerializePartialAsString()});
  }
  void PostTrace(const std::string& text) override {
    std::lock_guard<std::mutex> lock(mu_);
    traces_.push_back(text);
  }
  void Log(int level, const std::string& text) override {
    std::lock_guard<std::mutex> lock(mu_);
    logs_.push_back(std::to_string(level) + " " + text);
  }
  // With the default lowest level 0, every level from 0 up is reported as taken. PlanList asks
  // this before building a text, which the logging test relies on.
  bool Logs(int level) const override { return level >= lowest_log_level_; }
  // Records below `level` go nowhere, as below the hall's log level.
  void SetLowestLogLevel(int level) { lowest_log_level_ = level; }
  std::vector<std::string> TakeLogs() {
    std::lock_guard<std::mutex> lock(mu_);
    // std::exchange hands back the records and leaves the member empty, so each call sees only
    // what arrived since the previous call.
    return std::exchange(logs_, {});
  }

  // Takes what was sent so far.
  std::vector<Sent> Take() {
    std::lock_guard<std::mutex> lock(mu_);
    return std::exchange(sent_, {});
  }
  std::vector<std::string> traces() {
    std::lock_guard<std::mutex> lock(mu_);
    // Returns a copy and does not clear it, unlike Take, so traces build up over the whole test
    // and tests look at back().
    return traces_;
  }

 private:
  std::mutex mu_;
  std::vector<Sent> sent_;
  std::vector<std::string> traces_;
  std::vector<std::string> logs_;
  int lowest_log_level_ = 0;
};

// A failed parse is recorded as a non-fatal failure, and whatever was parsed is still returned so
// the test goes on.
template <typename Message>
Message As(const Sent& sent) {
  Message message;
  EXPECT_TRUE(message.ParseFromString(sent.bytes));
  return message;
}

// Reduces a batch to its subids in send order, so a test can compare the exact sequence of
// requests.
std::vector<uint16_t> Subids(const std::vector<Sent>& sent) {
  std::vector<uint16_t> ids;
  for (const Sent& s : sent)
    ids.push_back(s.subid);
  return ids;
}

// Each group gets the show name 'g' followed by its id, so group 4 is "g4". The char plus
// std::string makes a string.
hc::AllGroupRsp Groups(uint32_t version, std::vector<std::pair<uint32_t, uint32_t>> id_order) {
  hc::AllGroupRsp reply;
  reply.set_ver_code(version);
  for (auto [id, order] : id_order) {
    hc::groupItem* item = reply.add_items();
    item->set_group_id(id);
    item->set_group_order(order);
    item->set_show_name('g' + std::to_string(id));
  }
  return reply;
}

// Each pair becomes one listItem of the given group. The pair's first value is the list id and its
// second is the list's order.
hc::AllListRsp Lists(uint32_t version, uint32_t group,
                     std::vector<std::pair<uint32_t, uint32_t>> id_order) {
  hc::AllListRsp reply;
  reply.set_ver_code(version);
  reply.set_group_id(group);
  for (auto [id, order] : id_order) {
    hc::listItem* item = reply.add_items();
    item->set_list_id(id);
    item->set_list_order(order);
  }
  return reply;
}

// key goes into the reply's plan_ids field. type defaults to 1, so a four-value initializer such
// as {13, 0, 1, 2} is the only way to give a plan type 2.
struct PlanRow {
  uint32_t plan_id;
  uint32_t order;
  uint32_t key;
  uint32_t type = 1;
};

// A reply holds four repeated fields read in step by index: simple_infos, plan_orders,
// plan_show_nums and plan_ids. The show number is plan_id * 10, so a test can tell that a show
// number came from the same row as its plan, e.g. plan 62 gives 620.
hc::AllPlanRsp Plans(uint32_t version, uint32_t group, uint32_t list, std::vector<PlanRow> rows) {
  hc::AllPlanRsp reply;
  reply.set_ver_code(version);
  reply.set_group_id(group);
  reply.set_list_id(list);
  for (const PlanRow& row : rows) {
    hc::PlanSimpleInfo info;
    info.set_plan_id(row.plan_id);
    info.set_plan_type(row.type);
    info.set_show_name('p' + std::to_string(row.plan_id));
    // The description goes in as serialized bytes, so a test can overwrite one entry with bytes
    // that do not parse.
    reply.add_simple_infos(info.SerializePartialAsString());
    reply.add_plan_orders(row.order);
    reply.add_plan_show_nums(row.plan_id * 10);
    // The row's key, not its plan id, fills plan_ids. The plan id is carried only inside the
    // description bytes.
    reply.add_plan_ids(row.key);
  }
  return reply;
}

// Returns the start point already serialized, because PlanAllStartPoint carries its points as
// bytes. The same call with the same values gives the same bytes, so tests can compare them.
std::string Point(uint32_t plan, hc::startPointItem::MatchState flag, uint32_t players,
                  uint32_t signed_count, uint64_t start) {
  hc::startPointItem point;
  point.set_plan_id(plan);
  point.set_start_flag(flag);
  point.set_player_count(players);
  point.set_current_sign(signed_count);
  point.set_start_time(start);
  return point.SerializePartialAsString();
}

class PlanListTest : public ::testing::Test {
 protected:
  // Members are built in declaration order: clock_, waiter_, host_, then list_. So the waiter and
  // the list both get the same clock, and Pass advances the time the list reads.
  PlanListTest() : waiter_(&clock_), list_(&host_, PlanListSettings{}, &clock_, &waiter_) {}
  // The destructor body runs before any member is destroyed, so the waiter is opened while list_
  // still exists.
  ~PlanListTest() override { waiter_.Open(); }

  // Reaches version `version` with group 1 (lists 100, 101) as the current group.
  void FillCatalogue(uint32_t version) {
    // One group, 1. Its list 100 (order 2) sorts before list 101 (order 1). Plan 11 is in both
    // lists, and plan 13 has type 2.
    list_.OnAllGroupRsp(Groups(version, {{1, 0}}));
    list_.OnAllListRsp(Lists(version, 1, {{100, 2}, {101, 1}}));
    list_.OnAllPlanRsp(Plans(version, 1, 100, {{11, 0, 1}, {12, 0, 2}}));
    list_.OnAllPlanRsp(Plans(version, 1, 101, {{13, 0, 1, 2}, {11, 0, 1}}));
    // Drops the requests these replies set off, so each test starts with nothing recorded.
    host_.Take();
  }

  platform::ManualClock clock_;
  platform::ManualWaiter waiter_;
  RecordingHost host_;
  PlanList list_;
};

// The catalogue's contents are logged at the traffic level, one record per group, list, plan and
// start point; below that level not one of those texts is made (Log is the only way out of one).
TEST_F(PlanListTest, ContentsAreLoggedOnlyWhenTheLevelIsTaken) {
  // Level 1 records reach the host when the lowest level taken is 0 or 1. At 2 nothing may be
  // logged at all.
  for (const int lowest : {0, 1, 2}) {
    SCOPED_TRACE("lowest level taken " + std::to_string(lowest));
    RecordingHost host;
    host.SetLowestLogLevel(lowest);
    // A host of its own for each level, while the fixture's clock and waiter are shared. No
    // refresh thread is started, so they are never stepped here.
    PlanList list(&host, PlanListSettings{}, &clock_, &waiter_);
    list.OnAllGroupRsp(Groups(1, {{1, 0}}));
    list.OnAllListRsp(Lists(1, 1, {{100, 2}, {101, 1}}));
    list.OnAllPlanRsp(Plans(1, 1, 100, {{11, 0, 1}, {12, 0, 2}}));
    list.OnAllPlanRsp(Plans(1, 1, 101, {{13, 0, 1, 2}, {11, 0, 1}}));
    hc::PlanAllStartPoint points;
    points.set_ver_code(1);
    points.set_group_id(1);
    points.set_plan_id(12);
    points.add_start_points(Point(12, hc::startPointItem::SIGNUP_ALLOW, 6, 1, 0));
    list.OnPlanAllStartPoint(points);
    // Checks that the start point was stored, so an empty log at level 2 means the records were
    // filtered, not that the replies were refused.
    ASSERT_TRUE(list.FindStartPoints(12).has_value()) << "the catalogue took it all";
    const std::vector<std::string> logs = host.TakeLogs();
    if (lowest > 1) {
      EXPECT_TRUE(logs.empty());
      continue;
    }
    // One group, two lists, four plan rows, one start point.
    ASSERT_EQ(logs.size(), 8u);
    for (const std::string& line : logs)
      EXPECT_EQ(line.rfind("1 ", 0), 0u) << line;
    // The start point is the last reply, so its record comes last.
    EXPECT_EQ(logs.back().rfind("1 开赛点:planid=12,", 0), 0u) << logs.back();
  }
}

TEST_F(PlanListTest, GroupRequestRepeatsEveryTenSecondsUntilAReplyIsAccepted) {
  list_.RequestAllGroups();
  std::vector<Sent> sent = host_.Take();
  ASSERT_EQ(Subids(sent), std::vector<uint16_t>{hc::IDAllGroupReq});
  EXPECT_EQ(sent[0].apptype, 10u);
  EXPECT_EQ(sent[0].appid, 2u);

  // 9'999 ms after the first request none is due. At exactly 10'000 ms the next one goes out.
  clock_.Advance(9'999);
  list_.RequestAllGroups();
  EXPECT_TRUE(host_.Take().empty());
  clock_.Advance(1);
  list_.RequestAllGroups();
  EXPECT_EQ(host_.Take().size(), 1u);

  // Once version 5 is accepted and is also the newest version seen, the pacing no longer matters:
  // even 60 s later no request is sent.
  list_.OnAllGroupRsp(Groups(5, {{1, 0}}));
  host_.Take();
  clock_.Advance(60'000);
  list_.RequestAllGroups();
  EXPECT_TRUE(host_.Take().empty()) << "no request while the held version is the newest";
}

TEST_F(PlanListTest, NewerVersionResetsAndAsksAgainOlderIsAccepted) {
  FillCatalogue(5);
  // Moves past the ten-second pacing, so that only the version state decides whether the later
  // group request is sent.
  clock_.Advance(10'000);

  list_.OnAllPlanRsp(Plans(3, 1, 100, {{20, 0, 1}}));  // older: accepted
  EXPECT_EQ(list_.held_version(), 5u);
  EXPECT_EQ(list_.newest_version(), 5u) << "a late old reply must not hide the newest version";
  EXPECT_TRUE(list_.FindPlan(20).has_value());

  // Version 7 is above the held 5. The reply is dropped, the held version and the current group go
  // back to 0, and a trace line names both versions.
  list_.OnAllPlanRsp(Plans(7, 1, 100, {{30, 0, 1}}));  // newer: dropped, catalogue reset
  EXPECT_FALSE(list_.FindPlan(30).has_value());
  EXPECT_EQ(list_.held_version(), 0u);
  EXPECT_EQ(list_.current_group(), 0u);
  ASSERT_FALSE(host_.traces().empty());
  EXPECT_EQ(host_.traces().back(), " 当前版本=5,newversion=7\n");

  list_.RequestAllGroups();
  std::vector<Sent> sent = host_.Take();
  ASSERT_EQ(Subids(sent), std::vector<uint16_t>{hc::IDAllGroupReq});
  // The new group request asks for the newest version seen, 7, not the dropped held version.
  EXPECT_EQ(As<hc::AllGroupReq>(sent[0]).ver_code(), 7u);
}

TEST_F(PlanListTest, AfterANewerVersionOnlyTheGroupsSetTheVersionAgain) {
  FillCatalogue(5);
  clock_.Advance(10'000);
  // The gate answers a display update with one reply per plan, all at the new version 7.
  for (uint32_t plan : {11u, 12u, 13u}) {
    hc::PlanAllStartPoint reply;
    reply.set_ver_code(7);
    reply.set_group_id(1);
    reply.set_plan_id(plan);
    reply.add_start_points(Point(plan, hc::startPointItem::SIGNUP_ALLOW, 6, 1, 0));
    list_.OnPlanAllStartPoint(reply);
  }
  EXPECT_EQ(list_.held_version(), 0u) << "the second and third replies must not adopt 7";
  EXPECT_FALSE(list_.FindStartPoints(12).has_value());
  list_.OnAllListRsp(Lists(7, 1, {{100, 2}}));  // nor may a list reply
  EXPECT_EQ(list_.held_version(), 0u);

  list_.RequestAllGroups();
  std::vector<Sent> sent = host_.Take();
  ASSERT_EQ(Subids(sent), std::vector<uint16_t>{hc::IDAllGroupReq});
  EXPECT_EQ(As<hc::AllGroupReq>(sent[0]).ver_code(), 7u);
  list_.OnAllGroupRsp(Groups(7, {{1, 0}}));
  EXPECT_EQ(list_.held_version(), 7u);
}

// Orders are 5, 9 and 9. Sorting by order descending puts groups 2 and 8 (order 9, by ascending
// id) before group 4 (order 5). The current group is the reply's first entry, 4, not the first one
// sorted.
TEST_F(PlanListTest, GroupsSortByOrderDescendingThenIdAndFirstOfReplyBecomesCurrent) {
  list_.OnAllGroupRsp(Groups(1, {{4, 5}, {8, 9}, {2, 9}}));
  std::vector<uint32_t> ids = list_.Read([](const PlanList::View& view) {
    std::vector<uint32_t> out;
    for (const PlanGroupRecord& g : view.groups())
      out.push_back(g.group_id());
    return out;
  });
  EXPECT_EQ(ids, (std::vector<uint32_t>{2, 8, 4}));
  EXPECT_EQ(list_.current_group(), 4u);

  // One AllListReq per group in reply order, then the recommended list, then the own matches.
  std::vector<Sent> sent = host_.Take();
  EXPECT_EQ(Subids(sent),
            (std::vector<uint16_t>{hc::IDAllListReq, hc::IDAllListReq, hc::IDAllListReq,
                                   hc::IDAllPlanReq, hc::IDMyMatchDataReq}));
  EXPECT_EQ(As<hc::AllListReq>(sent[1]).group_id(), 8u);
  // The plan request is for list 2 of the current group 4.
  hc::AllPlanReq recommended = As<hc::AllPlanReq>(sent[3]);
  EXPECT_EQ(recommended.list_id(), 2u);
  EXPECT_EQ(recommended.group_id(), 4u);
}

TEST_F(PlanListTest, ListsAndPlansSortAndCompletingTheCurrentGroupAsksForItsStartPoints) {
  list_.OnAllGroupRsp(Groups(1, {{1, 0}}));
  // Lists 101 and 102 share order 3 and sort by id, so the order is 101, 102, 100.
  list_.OnAllListRsp(Lists(1, 1, {{100, 1}, {102, 3}, {101, 3}}));
  host_.Take();
  // In list 101, plan 12 (order 2) comes first, then plans 13 and 11, both order 1 and ordered by
  // key 9 then 5.
  list_.OnAllPlanRsp(Plans(1, 1, 101, {{11, 1, 5}, {12, 2, 1}, {13, 1, 9}}));
  list_.OnAllPlanRsp(Plans(1, 1, 102, {{14, 0, 0}}));
  EXPECT_TRUE(host_.Take().empty()) << "the group is not complete yet";
  // The third list completes the group. Only then are the AllPlanReq and the display update for
  // group 1 sent, the update to apptype 5.
  list_.OnAllPlanRsp(Plans(1, 1, 100, {{11, 0, 0}}));

  std::vector<Sent> sent = host_.Take();
  ASSERT_EQ(Subids(sent), (std::vector<uint16_t>{hc::IDAllPlanReq, hc::IDDisplayPlanUpdateReq}));
  hc::DisplayPlanUpdateReq display = As<hc::DisplayPlanUpdateReq>(sent[1]);
  EXPECT_EQ(sent[1].apptype, 5u);
  EXPECT_EQ(display.group_id(), 1u);
  EXPECT_FALSE(display.has_list_id());
  // Lists 101, 102 (order 3, by id), then 100; plans by order then key, both descending.
  // Plan 11 is in two lists and is listed twice.
  EXPECT_EQ(std::vector<uint32_t>(display.array_plan_id().begin(), display.array_plan_id().end()),
            (std::vector<uint32_t>{12, 13, 11, 14, 11}));
  // Plan 11 is found in list 101, which is shown before list 100, so its key is 5 and not 0.
  EXPECT_EQ(list_.FindPlan(11)->plan_key, 5u) << "the first occurrence in display order";
}

// A list of many plans with ties in order and key, plan ids listed more than once and plans that
// do not parse, against whole records sorted stably by the display order.
TEST_F(PlanListTest, ALongListKeepsTheStableDisplayOrderAndFindsFirstOccurrences) {
  FillCatalogue(1);
  // A fixed seed keeps the 600 rows the same on every run. Ids fall in 1000..1399, orders in 0..3
  // and keys in 0..49, so ties and repeated ids are certain.
  std::mt19937 random(7);
  std::vector<PlanRow> rows;
  for (uint32_t i = 0; i < 600; ++i) {
    rows.push_back({static_cast<uint32_t>(1000 + random() % 400),
                    static_cast<uint32_t>(random() % 4), static_cast<uint32_t>(random() % 50)});
  }
  hc::AllPlanRsp reply = Plans(1, 1, 100, rows);
  std::vector<bool> parses(rows.size(), true);
  // Rows 5, 102, 199, 296, 393, 490 and 587 get bytes that do not parse, seven rows in all.
  for (size_t i = 5; i < rows.size(); i += 97) {
    reply.set_simple_infos(static_cast<int>(i), std::string("\xff\xff", 2));
    parses[i] = false;
  }
  host_.TakeLogs();
  list_.OnAllPlanRsp(reply);

  struct Expected {
    uint32_t plan_id, order, key, show_num;
  };
  std::vector<Expected> expected;
  std::vector<std::string> logs;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!parses[i])
      continue;
    expected.push_back({rows[i].plan_id, rows[i].order, rows[i].key, rows[i].plan_id * 10});
    logs.push_back("1 Plan:groupid=1,listid=100,planid=" + std::to_string(rows[i].plan_id) +
                   ",showname=p" + std::to_string(rows[i].plan_id));
  }
  // stable_sort with the catalogue's comparator keeps rows with equal order and key in reply
  // order, which is what the catalogue must match.
  std::stable_sort(expected.begin(), expected.end(), [](const Expected& a, const Expected& b) {
    return a.order != b.order ? a.order > b.order : a.key > b.key;
  });
  // The log is compared line by line, in reply order, and it leaves out the rows that did not
  // parse.
  EXPECT_EQ(host_.TakeLogs(), logs) << "logged in the reply's order";

  list_.Read([&](const PlanList::View& view) {
    const std::vector<PlanEntry>& plans = view.FindList(1, 100)->plans();
    ASSERT_EQ(plans.size(), expected.size());
    std::map<uint32_t, const PlanEntry*> first;
    for (size_t i = 0; i < plans.size(); ++i) {
      EXPECT_EQ(plans[i].plan_id(), expected[i].plan_id) << i;
      EXPECT_EQ(plans[i].plan_order, expected[i].order) << i;
      EXPECT_EQ(plans[i].plan_key, expected[i].key) << i;
      EXPECT_EQ(plans[i].show_num, expected[i].show_num) << i;
      // emplace does not replace an existing key, so the map keeps each id's first entry in
      // display order.
      first.emplace(plans[i].plan_id(), &plans[i]);
    }
    const PlanListRecord* list = view.FindList(1, 100);
    for (const auto& [id, plan] : first)
      EXPECT_EQ(list->FindPlan(id), plan) << "plan " << id;
    EXPECT_EQ(list->FindPlan(999), nullptr);
    // 999 lies below the ids used and 1400 just above the largest possible id, 1399.
    EXPECT_EQ(list->FindPlan(1400), nullptr);
  });
}

// A description with every text set, and a field this client does not know.
std::string FullDescription(uint32_t plan_id) {
  hc::PlanSimpleInfo info;
  info.set_plan_id(plan_id);
  info.set_show_name("每日金币赛 第" + std::to_string(plan_id) + "场");
  info.set_plan_type(2);
  info.set_show_prize("冠军 1000 金币");
  info.set_free_join(true);
  info.set_show_start("每天 20:00 开赛");
  info.set_show_join("报名费 100 金币");
  info.set_heat_degree(77);
  info.set_show_custom("新手");
  info.set_show_title("金币赛");
  std::string bytes = info.SerializePartialAsString();
  bytes += std::string("\xc2\x02\x03new", 6);  // field 40, length-delimited
  return bytes;
}

TEST_F(PlanListTest, ReadersCopyEachPlanAsTheGateSentIt) {
  FillCatalogue(1);
  hc::AllPlanRsp reply = Plans(1, 1, 100, {{21, 0, 1}, {22, 0, 2}});
  reply.set_simple_infos(0, FullDescription(21));
  reply.set_simple_infos(1, FullDescription(22));
  list_.OnAllPlanRsp(reply);

  hc::PlanSimpleInfo expected;
  ASSERT_TRUE(expected.ParseFromString(FullDescription(21)));
  list_.Read([&](const PlanList::View& view) {
    const PlanEntry* plan = view.FindPlan(21);
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->simple_info_bytes(), FullDescription(21)) << "the bytes as received";
    EXPECT_EQ(plan->plan_type(), 2u);
    // The parsed info must serialize the same as a message parsed from the same bytes.
    EXPECT_EQ(plan->info().SerializePartialAsString(), expected.SerializePartialAsString());
    EXPECT_EQ(plan->info().show_name(), "每日金币赛 第21场");
  });
  std::optional<PlanRecord> copy = list_.FindPlan(21);
  ASSERT_TRUE(copy.has_value());
  EXPECT_EQ(copy->simple_info_bytes(), FullDescription(21)) << "the unknown field kept";
  EXPECT_EQ(copy->plan_key, 1u);
  EXPECT_EQ(copy->show_num, 210u);

  // Copies own their bytes: the list replaced, they still read what they were given.
  std::optional<PlanListRecord> list = list_.FindList(1, 100);
  ASSERT_TRUE(list.has_value());
  // Replacing list 100 leaves earlier copies alone. The copy's first plan is 22, because with
  // equal order its key 2 sorts ahead of key 1.
  list_.OnAllPlanRsp(Plans(1, 1, 100, {{23, 0, 1}}));
  ASSERT_EQ(list->plans().size(), 2u);
  EXPECT_EQ(list->plans()[0].info().show_name(), "每日金币赛 第22场");
  EXPECT_EQ(list->FindPlan(21)->simple_info_bytes(), FullDescription(21));
  EXPECT_EQ(copy->info.show_prize(), "冠军 1000 金币");
  // After the replacement plan 21 is in no list, so the catalogue no longer finds it.
  EXPECT_FALSE(list_.FindPlan(21).has_value());
}

TEST(PlanEntryTest, ACopyOwnsItsBytes) {
  hc::PlanSimpleInfo info;
  ASSERT_TRUE(info.ParseFromString(FullDescription(5)));
  // The three numbers become plan_order 3, show_num 4 and plan_key 6, as the checks below show.
  // The optional lets the original be destroyed before the copies are read.
  std::optional<PlanEntry> entry(std::in_place, info, FullDescription(5), 3, 4, 6);
  PlanEntry copy = *entry;
  PlanEntry assigned;
  // A default-built entry has empty bytes and no plan id.
  EXPECT_EQ(assigned.simple_info_bytes(), "");
  EXPECT_FALSE(assigned.info().has_plan_id());
  assigned = copy;
  // Destroys the source, so the reads below pass only if each copy holds bytes of its own.
  entry.reset();
  for (const PlanEntry* e : {&copy, &assigned}) {
    EXPECT_EQ(e->simple_info_bytes(), FullDescription(5));
    EXPECT_EQ(e->plan_id(), 5u);
    EXPECT_EQ(e->plan_type(), 2u);
    EXPECT_EQ(e->record().plan_order, 3u);
    EXPECT_EQ(e->record().show_num, 4u);
    EXPECT_EQ(e->record().plan_key, 6u);
    EXPECT_EQ(e->record().info.heat_degree(), 77u);
  }
}

TEST(PlanEntryTest, ReadingIntoAMessageUsedBeforeLeavesNothingOfTheEarlierPlan) {
  hc::PlanSimpleInfo full;
  ASSERT_TRUE(full.ParseFromString(FullDescription(5)));
  hc::PlanSimpleInfo bare;
  bare.set_plan_id(6);
  const PlanEntry first(full, FullDescription(5), 0, 0, 0);
  const PlanEntry second(bare, bare.SerializePartialAsString(), 0, 0, 0);
  hc::PlanSimpleInfo row;
  // The same message is reused for two plans. The second read must clear every field the first one
  // set, including the text and free_join.
  first.ReadInfo(&row);
  EXPECT_EQ(row.show_join(), "报名费 100 金币");
  second.ReadInfo(&row);
  EXPECT_EQ(row.SerializePartialAsString(), bare.SerializePartialAsString());
  EXPECT_FALSE(row.has_show_name());
  EXPECT_FALSE(row.free_join());
}

TEST(StartPointRecordTest, KeepsEachPointsBytesWhateverTheirLength) {
  // Lengths on both sides of each step of their one- to three-byte prefixes.
  const struct {
    const char* name;
    std::vector<size_t> sizes;
  } cases[] = {
      {"none", {}},
      {"empty points", {0, 0}},
      {"one-byte lengths", {1, 127, 5}},
      {"two-byte lengths", {128, 129, 16383}},
      {"three-byte lengths", {16384, 3, 200'000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> points;
    for (size_t i = 0; i < c.sizes.size(); ++i)
      points.push_back(std::string(c.sizes[i], static_cast<char>('a' + i)));
    StartPointRecord record;
    record.AddPoint("left over");  // dropped by the next fill
    size_t room = 0;
    for (const std::string& p : points)
      room += StartPointRecord::RoomFor(p);
    record.ClearPoints(room);
    for (const std::string& p : points)
      record.AddPoint(p);
    EXPECT_EQ(record.point_count(), points.size());
    EXPECT_EQ(record.point_bytes(), points);
    // The copy is taken before the record is emptied, and it must still hold every point.
    const StartPointRecord copy = record;
    record.ClearPoints(0);
    EXPECT_EQ(record.point_count(), 0u);
    EXPECT_EQ(copy.point_bytes(), points);
  }
}

TEST(StartPointRecordTest, ParsesItsCopiesOfThePoints) {
  const std::vector<std::string> sent = {
      Point(13, hc::startPointItem::SIGNUP_ALLOW, 6, 2, 1'700'000'100),
      Point(13, hc::startPointItem::MATCH_START, 9, 9, 1'700'000'500)};
  StartPointRecord record;
  record.ClearPoints(0);
  for (const std::string& p : sent)
    record.AddPoint(p);
  // points() parses its own copies of the bytes. Serializing the second point again gives back
  // exactly the bytes that were sent.
  const std::vector<hc::startPointItem> points = record.points();
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].start_flag(), hc::startPointItem::SIGNUP_ALLOW);
  EXPECT_EQ(points[0].current_sign(), 2u);
  EXPECT_EQ(points[1].player_count(), 9u);
  EXPECT_EQ(points[1].start_time(), 1'700'000'500u);
  EXPECT_EQ(points[1].SerializePartialAsString(), sent[1]);
}

TEST(PlanRecordTest, KeepsItsDescriptionOnceAndCopiesWhatOthersSetOnIt) {
  hc::PlanSimpleInfo info;
  info.set_plan_id(9);
  info.set_show_name("周末欢乐赛");
  info.set_fixed_count(6);
  PlanRecord plan;
  // info is filled by parsing, and simple_info_bytes then gives the same bytes back.
  ASSERT_TRUE(plan.info.ParseFromString(info.SerializePartialAsString()));
  EXPECT_EQ(plan.simple_info_bytes(), info.SerializePartialAsString());
  EXPECT_TRUE(plan.extra_bytes().empty());
  EXPECT_FALSE(plan.title_match().has_plan_id());

  plan.mutable_title_match()->set_plan_id(9);
  *plan.mutable_extra_bytes() = "extra";
  // The title match and the extra bytes are deep-copied. A later change to plan does not reach
  // copy, and assigning a default PlanRecord clears them.
  PlanRecord copy = plan;
  plan.mutable_title_match()->set_plan_id(10);
  EXPECT_EQ(copy.title_match().plan_id(), 9u) << "a copy owns its own";
  EXPECT_EQ(copy.extra_bytes(), "extra");
  EXPECT_EQ(copy.info.show_name(), "周末欢乐赛");
  copy = PlanRecord();
  EXPECT_FALSE(copy.title_match().has_plan_id());
  copy = plan;
  EXPECT_EQ(copy.title_match().plan_id(), 10u);
}

TEST_F(PlanListTest, SpecialListIsReplacedWhateverTheGroup) {
  FillCatalogue(1);
  // A reply for list 2 fills the special list whatever its group, 77 here. The next reply for list
  // 2, from group 1, replaces it whole.
  list_.OnAllPlanRsp(Plans(1, 77, 2, {{50, 0, 0}}));
  list_.OnAllPlanRsp(Plans(1, 1, 2, {{51, 0, 0}, {52, 0, 0}}));
  std::vector<uint32_t> ids = list_.Read([](const PlanList::View& view) {
    std::vector<uint32_t> out;
    for (const PlanEntry& p : view.special_list(2).plans())
      out.push_back(p.plan_id());
    return out;
  });
  EXPECT_EQ(ids, (std::vector<uint32_t>{51, 52}));
  // FindPlan looks only in the groups' lists, never in special lists.
  EXPECT_FALSE(list_.FindPlan(51).has_value()) << "special lists are not searched";
}

TEST_F(PlanListTest, MismatchedParallelListsAndUnparsablePlansAreCutOrSkipped) {
  FillCatalogue(1);
  hc::AllPlanRsp reply = Plans(1, 1, 100, {{61, 0, 0}, {62, 0, 0}, {63, 0, 0}});
  // The show numbers are one shorter than the other fields, so the rows are cut to the shortest
  // field's two entries.
  reply.mutable_plan_show_nums()->RemoveLast();           // one short
  reply.set_simple_infos(0, std::string("\xff\xff", 2));  // not a PlanSimpleInfo
  // Row 0 is cut as unparsable and row 2 by the short field, which leaves only plan 62 with show
  // number 620.
  list_.OnAllPlanRsp(reply);
  std::optional<PlanListRecord> list = list_.FindList(1, 100);
  ASSERT_TRUE(list.has_value());
  ASSERT_EQ(list->plans().size(), 1u);
  EXPECT_EQ(list->plans()[0].plan_id(), 62u);
  EXPECT_EQ(list->plans()[0].show_num, 620u);
}

TEST_F(PlanListTest, StartPointsOnlyOpenForSignUpChangeTheCounts) {
  FillCatalogue(1);  // plan 11 type 1 (lists 100 and 101), plan 13 type 2 (list 101)
  hc::PlanAllStartPoint reply;
  reply.set_ver_code(1);
  reply.set_group_id(1);
  reply.set_plan_id(13);
  reply.add_start_points(Point(13, hc::startPointItem::SIGNUP_ALLOW, 6, 2, 1'700'000'100));
  reply.add_start_points(Point(13, hc::startPointItem::MATCH_START, 9, 9, 1'700'000'500));
  // Plan 13 is in list 101 only, so only that list is marked as having received start points.
  list_.OnPlanAllStartPoint(reply);

  std::optional<StartPointRecord> record = list_.FindStartPoints(13);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->point_count(), 2u);
  EXPECT_EQ(
      record->point_bytes(),
      (std::vector<std::string>{Point(13, hc::startPointItem::SIGNUP_ALLOW, 6, 2, 1'700'000'100),
                                Point(13, hc::startPointItem::MATCH_START, 9, 9, 1'700'000'500)}));
  // The counts and start time come from the SIGNUP_ALLOW point. The MATCH_START point is stored
  // but changes none of them.
  EXPECT_EQ(record->players, 6u);
  EXPECT_EQ(record->signed_count, 2u);
  EXPECT_EQ(record->start_time, 1'700'000'100u);
  EXPECT_TRUE(list_.FindList(1, 101)->start_points_received);
  EXPECT_FALSE(list_.FindList(1, 100)->start_points_received);

  reply.set_plan_id(11);
  reply.clear_start_points();
  reply.add_start_points(Point(11, hc::startPointItem::SIGNUP_FORBID, 4, 1, 1'700'000'900));
  list_.OnPlanAllStartPoint(reply);
  record = list_.FindStartPoints(11);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->point_count(), 1u);
  // A SIGNUP_FORBID point is stored but leaves the counts and start time at 0.
  EXPECT_EQ(record->players, 0u);
  EXPECT_EQ(record->start_time, 0u);

  reply.set_plan_id(99);  // in no list of the group
  list_.OnPlanAllStartPoint(reply);
  EXPECT_FALSE(list_.FindStartPoints(99).has_value());
}

TEST_F(PlanListTest, DefaultSettingsAskForTheRecommendedListEveryThirtySeconds) {
  // Before any group: the recommended list of group 0, and no display update.
  list_.RefreshPlans(false);
  std::vector<Sent> sent = host_.Take();
  ASSERT_EQ(Subids(sent), std::vector<uint16_t>{hc::IDAllPlanReq});
  EXPECT_EQ(As<hc::AllPlanReq>(sent[0]).list_id(), 2u);
  EXPECT_EQ(As<hc::AllPlanReq>(sent[0]).group_id(), 0u);

  // With the default 30 s interval, 29 s is too early and 30 s is due.
  clock_.Advance(29'000);
  list_.RefreshPlans(false);
  EXPECT_TRUE(host_.Take().empty());
  clock_.Advance(1'000);
  list_.RefreshPlans(false);
  EXPECT_EQ(Subids(host_.Take()), std::vector<uint16_t>{hc::IDAllPlanReq});
  // Passing true sends at once, even though a request went out just before.
  list_.RefreshPlans(true);
  EXPECT_EQ(Subids(host_.Take()), std::vector<uint16_t>{hc::IDAllPlanReq});
}

TEST_F(PlanListTest, OwnSignUpsAreReplacedAndALaterEntryWins) {
  hc::MyMatchDataRsp reply;
  auto add = [&](uint32_t plan, uint64_t match) {
    hc::HasSignedMatchItem* item = reply.add_signed_items();
    item->set_plan_id(plan);
    item->set_match_id(match);
  };
  add(1, 10);
  add(2, 20);
  // A later entry for plan 1 overwrites the earlier one, so plan 1 maps to match 11.
  add(1, 11);
  list_.OnMyMatchDataRsp(reply);
  EXPECT_EQ(list_.SignedUp(), (std::map<uint32_t, uint64_t>{{1, 11}, {2, 20}}));
  // An empty reply empties the map rather than keeping the old sign-ups.
  list_.OnMyMatchDataRsp(hc::MyMatchDataRsp());
  EXPECT_TRUE(list_.SignedUp().empty());
}

TEST_F(PlanListTest, RefreshThreadStartsOnceResumesAfterAStopAndIsJoined) {
  list_.StartRefreshThread();
  list_.StartRefreshThread();  // a second AuthInfo: still one thread
  // The first pass comes one tick after the start and sends both the group request and the plan
  // request.
  waiter_.Pass(PlanList::kRefreshTickMs);
  // First pass: the group request and the recommended list.
  EXPECT_EQ(Subids(host_.Take()), (std::vector<uint16_t>{hc::IDAllGroupReq, hc::IDAllPlanReq}));
  waiter_.Pass(PlanList::kRefreshTickMs);
  EXPECT_TRUE(host_.Take().empty());
  // rounds_done counts passes only, and a wait that ended with nothing due is not one.
  EXPECT_EQ(waiter_.rounds_done(), 1u) << "no pass without a request due";

  list_.RequestStop();
  list_.StartRefreshThread();  // the next login withdraws the stop
  // After a stop that was withdrawn, the next group request is due 10 s on. The plans' refresh at
  // 30 s is not due yet.
  waiter_.Pass(10'000);
  EXPECT_EQ(Subids(host_.Take()), std::vector<uint16_t>{hc::IDAllGroupReq});
  EXPECT_TRUE(list_.running());

  const uint32_t before = clock_.TickCount();
  // Stopping wakes the sleeping thread, so the clock does not move.
  list_.StopAndJoin();  // wakes the sleeping thread: no time has to pass
  EXPECT_FALSE(list_.running());
  EXPECT_EQ(clock_.TickCount(), before);
  list_.StartRefreshThread();
  EXPECT_FALSE(list_.running()) << "no thread starts after the shutdown";
}

// The refresh thread's passes over a minute with nothing answered, for two refresh intervals: it
// wakes exactly when the group request (every 10 s) or the refresh of the plans falls due, and
// at no other time.
TEST(PlanListRefreshTimingTest, TheThreadWakesOnlyWhenARequestFallsDue) {
  struct Case {
    uint32_t refresh_interval_s;
    // The passes of each case: the 4 s interval sends plans every 4 s and groups every 10 s, and
    // their multiples coincide at 20, 40 and 60 s as "gp". With interval 0, passes come every tick
    // of 50 ms.
    std::vector<std::string> passes;  // "ms since the start: g (groups) p (plans)"
  };
  const Case cases[] = {
      {30, {"50 gp", "10000 g", "20000 g", "30000 gp", "40000 g", "50000 g", "60000 gp"}},
      {4,
       {"50 gp", "4000 p", "8000 p", "10000 g", "12000 p", "16000 p", "20000 gp", "24000 p",
        "28000 p", "30000 g", "32000 p", "36000 p", "40000 gp", "44000 p", "48000 p", "50000 g",
        "52000 p", "56000 p", "60000 gp"}},
      // No interval: the plans are asked for at every pass, and passes are a tick apart.
      {0, {"50 gp", "100 p", "150 p", "200 p"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("interval " + std::to_string(c.refresh_interval_s));
    platform::ManualClock clock;
    platform::ManualWaiter waiter(&clock);
    RecordingHost host;
    PlanListSettings settings;
    settings.refresh_interval_s = c.refresh_interval_s;
    PlanList list(&host, settings, &clock, &waiter);
    list.StartRefreshThread();
    const uint32_t start = clock.TickCount();
    // 61 s covers the pass at 60 s. Interval 0 passes every tick, so a 200 ms span is enough.
    const uint32_t span = c.refresh_interval_s == 0 ? 200 : 61'000;
    std::vector<std::string> passes;
    while (clock.TickCount() - start < span) {
      // Steps 10 ms at a time, so each pass is recorded at the 10 ms step in which its requests
      // were sent.
      waiter.Pass(10);
      std::string pass;
      for (const Sent& sent : host.Take())
        pass += sent.subid == hc::IDAllGroupReq ? "g" : sent.subid == hc::IDAllPlanReq ? "p" : "?";
      if (!pass.empty())
        passes.push_back(std::to_string(clock.TickCount() - start) + " " + pass);
    }
    EXPECT_EQ(passes, c.passes);
    // Equal counts show that the thread never woke without sending something.
    EXPECT_EQ(waiter.rounds_done(), c.passes.size());
    list.StopAndJoin();
  }
}

TEST_F(PlanListTest, ANewerVersionWakesTheSleepingThreadToAskForTheGroupsAtOnce) {
  list_.StartRefreshThread();
  waiter_.Pass(PlanList::kRefreshTickMs);
  host_.Take();
  list_.OnAllGroupRsp(Groups(5, {{1, 0}}));
  host_.Take();
  waiter_.Pass(12'000);
  EXPECT_TRUE(host_.Take().empty());
  // The held version is the newest: since its look at 10 s the thread sleeps until the plans'
  // refresh at 30 s.
  EXPECT_EQ(waiter_.current_wait_ms(), 20'000u);

  const uint32_t before = clock_.TickCount();
  const uint64_t wakes = waiter_.wakes_done();
  hc::PlanAllStartPoint newer;
  newer.set_ver_code(7);
  newer.set_group_id(1);
  // The newer version resets the catalogue and wakes the thread, which sends the group request for
  // version 7 together with a plan request.
  list_.OnPlanAllStartPoint(newer);  // refused; the catalogue starts again from the groups
  waiter_.Settle();
  std::vector<Sent> sent = host_.Take();
  ASSERT_EQ(Subids(sent), (std::vector<uint16_t>{hc::IDAllGroupReq, hc::IDAllPlanReq}));
  EXPECT_EQ(As<hc::AllGroupReq>(sent[0]).ver_code(), 7u);
  EXPECT_EQ(clock_.TickCount(), before) << "the reply woke the thread: no time had to pass";
  // Exactly one extra wake, and it came from the reply, since the clock did not move.
  EXPECT_EQ(waiter_.wakes_done(), wakes + 1);

  // An older reply brings nothing forward and leaves the thread asleep.
  list_.OnAllPlanRsp(Plans(3, 1, 100, {}));
  waiter_.Settle();
  EXPECT_EQ(waiter_.wakes_done(), wakes + 1);
  EXPECT_TRUE(host_.Take().empty());
}

}  // namespace
}  // namespace qvc
