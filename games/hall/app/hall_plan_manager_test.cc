/*
 * Drives HallPlanManager through its four entry points the way the gate client's dispatch would,
 * and checks how MyMatch's sign-ups, the main window's posts and the catalogue hook change. A
 * fixture builds the manager over a fake environment with a poster lambda that logs each message
 * and MyMatch's size at that moment. A table of steps then runs in order against that one manager,
 * so every expectation is cumulative. Further tests check that the base class still launches games
 * and forwards the gate's loss, that the factory builds a HallPlanManager, and that a post from
 * the job thread reaches a real window once while the window thread reads the sign-ups.
 */
#include "games/hall/app/hall_plan_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "games/hall/app/testing/match_commands.h"
#include "gateclient/base/network_commands.h"
#include "gateclient/command/typed_commands.h"
#include "gateclient/plan_table/plan_fakes_test.h"
#include "skinui/message_queue.h"
#include "skinui/test_driver.h"
#include "skinui/window_impl_base.h"

namespace hall {
namespace {

using qvc::testing_fakes::FakeEnv;
using testing::JoinReply;
using testing::MatchPrize;
using testing::MatchStart;

// A manager whose catalogue hook records the subids that reach it.
class HookedManager : public HallPlanManager {
 public:
  using HallPlanManager::HallPlanManager;
  // Subids in arrival order, duplicates kept; the step table compares the whole vector after each
  // step.
  std::vector<uint16_t> catalogue_hits;

 protected:
  // Replaces the base reaction without calling up, so only the recording is seen; in the step
  // table subids 2, 4 and 8 arrive here while 10, 14, 100 and 101 do not.
  void OnCatalogueReply(qv::CMD_base& command) override { catalogue_hits.push_back(command.subid); }
};

// The main window's posts, with what MyMatch held when each was made.
struct PostLog {
  // Guards both vectors, which the poster fills from whatever thread calls it.
  std::mutex mu;
  std::vector<UINT> messages;
  // Parallel to messages: entry i is MyMatch's size at the moment message i was posted.
  std::vector<size_t> signups_at_post;
};

// A match start of the game the fake environment runs.
std::unique_ptr<qv::CMD_base> Start(uint32_t plan_id) {
  auto command = MatchStart(plan_id);
  command->message.set_game_kind(502);
  return command;
}
std::unique_ptr<qv::CMD_base> Catalogue(uint16_t subid) {
  return std::make_unique<qv::CMD_base>(qv::cmd::kKindHallClient, subid);
}
std::unique_ptr<qv::CMD_base> Connected() {
  return std::make_unique<qv::CMDNetwork_OnConnectionCome>();
}
std::unique_ptr<qv::CMD_base> Closed() {
  return std::make_unique<qv::CMDNetwork_OnConnectionClose>();
}

class HallPlanManagerTest : public ::testing::Test {
 protected:
  // The poster requires both parameters to be zero and always reports success. It captures this
  // and uses posts and my_match, which are built before manager because members initialize in
  // declaration order.
  HallPlanManagerTest()
      : manager(fx.env, my_match, [this](UINT message, WPARAM wParam, LPARAM lParam) {
          std::lock_guard<std::mutex> lock(posts.mu);
          EXPECT_EQ(wParam, 0u);
          EXPECT_EQ(lParam, 0);
          posts.messages.push_back(message);
          posts.signups_at_post.push_back(my_match.size());
          return true;
        }) {}

  // Hands `command` to the manager the way the gate client's dispatch does.
  void Dispatch(qv::CMD_base& command, uint64_t key) {
    // Splits the session into halves: 0x10000000C gives low 12 and high 1, which the "a high half
    // names plan 12" step relies on.
    const auto low = static_cast<uint32_t>(key), high = static_cast<uint32_t>(key >> 32);
    switch (command.kind) {
      case qv::cmd::kKindMatchClient:
        manager.OnMatchClientCmd(command, low, high);
        break;
      case qv::cmd::kKindHallClient:
        manager.OnHallClientCmd(command, low, high);
        break;
      case qv::cmd::kKindClient:
        manager.OnClientCmd(command, low, high);
        break;
      // Any other kind, such as the connection notices, goes to the network entry.
      default:
        manager.OnNetworkCmd(command);
    }
  }

  FakeEnv fx;
  MyMatch my_match;
  PostLog posts;
  // Declared last: its constructor takes fx.env and my_match and its poster writes posts, so
  // moving it up would hand it members not yet built.
  HookedManager manager;
};

TEST_F(HallPlanManagerTest, CommandsChangeTheSignupsAndTellTheWindowOfTheGatesLoss) {
  struct Step {
    const char* what;
    std::unique_ptr<qv::CMD_base> command;
    uint64_t key;   // the application session the command came with
    uint32_t plan;  // the plan looked at afterwards
    std::optional<MyMatchRecord> expected;
    size_t signups;  // records MyMatch holds afterwards
    std::vector<UINT> posts;
    std::vector<uint16_t> catalogue_hits;
  };
  const std::vector<UINT> kNoPost;
  const std::vector<UINT> kClosed{1145};
  // One manager and one MyMatch serve every row, so each row includes the earlier rows' effects:
  // after "join accepted" plan 7 holds {7, 70, false}, the refused withdrawal keeps it, the second
  // join replaces 70 with 71 without adding a record, the start of plan 9 raises the count to 2,
  // and the accepted withdrawal of plan 7 drops it back to 1.
  Step steps[] = {
      {"join accepted",
       JoinReply(0, false, 7, 70),
       7,
       7,
       MyMatchRecord{7, 70, false},
       1,
       kNoPost,
       {}},
      {"join refused", JoinReply(4, false, 8, 80), 8, 8, std::nullopt, 1, kNoPost, {}},
      {"withdrawal refused",
       JoinReply(4, true, 7, 0),
       7,
       7,
       MyMatchRecord{7, 70, false},
       1,
       kNoPost,
       {}},
      {"second join for the plan overwrites",
       JoinReply(0, false, 7, 71),
       7,
       7,
       MyMatchRecord{7, 71, false},
       1,
       kNoPost,
       {}},
      {"match start of an unknown plan", Start(9), 9, 9, MyMatchRecord{0, 0, true}, 2, kNoPost, {}},
      {"prize of an unknown plan", MatchPrize(10), 10, 10, std::nullopt, 2, kNoPost, {}},
      {"withdrawal accepted", JoinReply(0, true, 7, 0), 7, 7, std::nullopt, 1, kNoPost, {}},
      {"a high half names plan 12",
       JoinReply(0, false, 0x10000000Cull, 5),
       12,
       12,
       MyMatchRecord{12, 5, false},
       2,
       kNoPost,
       {}},
      {"catalogue replies reach the hall's table",
       Catalogue(2),
       0,
       12,
       MyMatchRecord{12, 5, false},
       2,
       kNoPost,
       {2}},
      {"lists", Catalogue(4), 0, 12, MyMatchRecord{12, 5, false}, 2, kNoPost, {2, 4}},
      {"plans", Catalogue(8), 0, 12, MyMatchRecord{12, 5, false}, 2, kNoPost, {2, 4, 8}},
      {"start points: no slot",
       Catalogue(10),
       0,
       12,
       MyMatchRecord{12, 5, false},
       2,
       kNoPost,
       {2, 4, 8}},
      {"details: no slot",
       Catalogue(14),
       0,
       12,
       MyMatchRecord{12, 5, false},
       2,
       kNoPost,
       {2, 4, 8}},
      {"last slot empty",
       Catalogue(100),
       0,
       12,
       MyMatchRecord{12, 5, false},
       2,
       kNoPost,
       {2, 4, 8}},
      {"past the table", Catalogue(101), 0, 12, MyMatchRecord{12, 5, false}, 2, kNoPost, {2, 4, 8}},
      {"gate connected: base only",
       Connected(),
       0,
       12,
       MyMatchRecord{12, 5, false},
       2,
       kNoPost,
       {2, 4, 8}},
      {"gate closed", Closed(), 0, 12, std::nullopt, 0, kClosed, {2, 4, 8}},
      {"no plan reads as signed up", Catalogue(3), 0, 9, std::nullopt, 0, kClosed, {2, 4, 8}},
      {"a join after the loss counts again",
       JoinReply(0, false, 7, 72),
       7,
       7,
       MyMatchRecord{7, 72, false},
       1,
       kClosed,
       {2, 4, 8}},
  };
  // Each step checks its plan's record, the record count, the whole post log and the whole hook
  // log, so a stray post or hook call fails the step by name.
  for (Step& step : steps) {
    Dispatch(*step.command, step.key);
    EXPECT_EQ(my_match.FindSignup(step.plan), step.expected) << step.what;
    EXPECT_EQ(my_match.size(), step.signups) << step.what;
    EXPECT_EQ(posts.messages, step.posts) << step.what;
    EXPECT_EQ(manager.catalogue_hits, step.catalogue_hits) << step.what;
  }
  // The window that handles the post already sees the sign-ups emptied.
  EXPECT_EQ(posts.signups_at_post, std::vector<size_t>{0});
}

TEST_F(HallPlanManagerTest, TheBaseStillRunsTheGamesBeforeTheSignupsChange) {
  auto start = Start(33);
  Dispatch(*start, 33);
  // The launch and the single table come from the base class; the started flag then shows the
  // hall's reaction ran on the same start.
  EXPECT_EQ(fx.launcher.launch_count(), 1u) << "the base launched the match's game";
  ASSERT_EQ(manager.table_count(), 1u);
  EXPECT_TRUE(my_match.FindSignup(33)->started);

  // The loss reaches the running game as well as the window.
  auto closed = Closed();
  Dispatch(*closed, 0);
  // Channel 0 belongs to the started game's table; its last frame must carry the command the loss
  // sends to the game.
  const std::vector<std::string> frames = fx.channel(0)->Frames();
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(qvc::testing_fakes::CarriedCommand(frames.back()), (std::pair<int, int>{9, 1}));
  EXPECT_EQ(posts.messages, std::vector<UINT>{WM_GATE_CLOSED});
}

TEST(HallPlanManagerFactoryTest, BuildsAHallManagerThatPostsThroughItsPoster) {
  FakeEnv fx;
  MyMatch my_match;
  int posted = 0;
  // Counts only the gate-closed message; any other post leaves posted unchanged.
  auto factory = HallPlanManagerFactory(my_match, [&](UINT message, WPARAM, LPARAM) {
    posted += message == WM_GATE_CLOSED;
    return true;
  });
  // Called with the environment as the frame would call it; the cast checks the result is the
  // hall's subclass and not a plain PlanManager.
  std::unique_ptr<qvc::PlanManager> manager = factory(fx.env);
  ASSERT_NE(dynamic_cast<HallPlanManager*>(manager.get()), nullptr);
  auto join = JoinReply(0, false, 5, 50);
  manager->OnMatchClientCmd(*join, 5, 0);
  EXPECT_TRUE(my_match.FindSignup(5).has_value());
  qv::CMDNetwork_OnConnectionClose closed;
  // One close must both post once and empty MyMatch.
  manager->OnNetworkCmd(closed);
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(my_match.size(), 0u);
}

// A main window that counts the gate's loss.
class CountingWindow : public skinui::WindowImplBase {
 public:
  const char* GetWindowClassName() const override { return "CountingWindow"; }
  skinui::CDuiString GetSkinFile() override {
    return "<Window size=\"100,100\"><Control/></Window>";
  }
  // Any other message stays unhandled and returns 0.
  LRESULT HandleCustomMessage(UINT message, WPARAM, LPARAM, BOOL& handled) override {
    if (message == WM_GATE_CLOSED) {
      ++closed;
      handled = TRUE;
    }
    return 0;
  }
  int closed = 0;
};

// The job thread posts; the window thread receives exactly one message and reads the sign-ups
// while the job thread goes on writing them.
TEST(HallPlanManagerWindowTest, TheJobThreadsPostReachesTheWindowOnce) {
  FakeEnv fx;
  MyMatch my_match;
  CountingWindow window;
  // A real window gives PostToWindow a live handle to post to.
  window.Create(nullptr, "main", 0, 0, 0, 0, 100, 100);
  ASSERT_TRUE(skinui::IsWindow(window.GetHWND()));
  HallPlanManager manager(fx.env, my_match, PostToWindow(window.GetHWND()));
  auto join = JoinReply(0, false, 3, 30);
  manager.OnMatchClientCmd(*join, 3, 0);

  std::atomic<bool> closed_sent{false};
  // After the close, 2000 replies alternate between joins and withdrawals over plans 100 to 107: i
  // = 3 withdraws plan 103, i = 10 joins plan 102 with value 10, so MyMatch keeps changing while
  // the window thread reads it.
  std::thread job([&] {
    qv::CMDNetwork_OnConnectionClose closed;
    manager.OnNetworkCmd(closed);
    closed_sent = true;
    for (uint32_t i = 0; i < 2000; ++i) {
      auto later = JoinReply(0, i % 2 == 1, 100 + i % 8, i);
      manager.OnMatchClientCmd(*later, 100 + i % 8, 0);
    }
  });
  skinui::TestDriver driver;
  // Pumps the window's queue and reads the records until the close has been sent; each record read
  // must name its own plan.
  while (!closed_sent) {
    driver.RunUntilIdle();
    for (uint32_t plan = 100; plan < 108; ++plan) {
      if (const auto record = my_match.FindSignup(plan)) {
        EXPECT_EQ(record->plan_id, plan);
      }
    }
  }
  job.join();
  // The post may be queued after the loop ended, so the queue is run once more before counting.
  driver.RunUntilIdle();
  EXPECT_EQ(window.closed, 1);
  EXPECT_FALSE(my_match.FindSignup(3).has_value());
  // Closing and running the queue destroys the window, so its handle no longer names a live
  // window.
  window.Close();
  driver.RunUntilIdle();
  // A post to a window that is gone fails and is not counted anywhere.
  EXPECT_FALSE(PostToWindow(window.GetHWND())(WM_GATE_CLOSED, 0, 0));
  EXPECT_FALSE(PostToWindow(nullptr)(WM_GATE_CLOSED, 0, 0));
}

}  // namespace
}  // namespace hall
