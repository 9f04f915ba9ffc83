/*
 * Feeds MyMatch commands built by the test helpers and checks the records it keeps: a sequence of
 * joins, withdrawals, starts and prizes against one object, the dropping of foreign kinds, unknown
 * subids and null together with Clear, and reads on one thread while another writes.
 */
#include "games/hall/app/my_match.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "games/hall/app/testing/match_commands.h"
#include "gateclient/command/typed_commands.h"

namespace hall {
namespace {

using testing::JoinReply;
using testing::MatchPrize;
using testing::MatchStart;

TEST(MyMatchTest, CommandsChangeTheSignupsAsTheyShould) {
  struct Step {
    const char* what;
    std::unique_ptr<qv::CMD_base> command;
    uint32_t plan;  // the plan looked at afterwards
    std::optional<MyMatchRecord> expected;
  };
  // The steps run in order on one MyMatch, so each expected record follows from those before it;
  // the join results 3 and 5 are refusals and leave the map as it was.
  Step steps[] = {
      {"refused join", JoinReply(3, false, 7, 70), 7, std::nullopt},
      {"refused withdrawal", JoinReply(3, true, 7, 70), 7, std::nullopt},
      {"join", JoinReply(0, false, 7, 70), 7, MyMatchRecord{7, 70, false}},
      {"started", MatchStart(7), 7, MyMatchRecord{7, 70, true}},
      {"second join overwrites and clears started", JoinReply(0, false, 7, 71), 7,
       MyMatchRecord{7, 71, false}},
      {"refused withdrawal keeps it", JoinReply(5, true, 7, 0), 7, MyMatchRecord{7, 71, false}},
      {"withdrawal", JoinReply(0, true, 7, 0), 7, std::nullopt},
      {"withdrawal of an unknown plan", JoinReply(0, true, 8, 0), 8, std::nullopt},
      {"start alone", MatchStart(9), 9, MyMatchRecord{0, 0, true}},
      {"prize of an unknown plan", MatchPrize(10), 9, MyMatchRecord{0, 0, true}},
      {"prize", MatchPrize(9), 9, std::nullopt},
      // The wire's plan id is 64-bit; the hall keys by its low half.
      {"join with a high half", JoinReply(0, false, 0x500000000Bull, 5), 0xB,
       MyMatchRecord{0xB, 5, false}},
      {"a join result left unset is no success", std::make_unique<qv::CmdJoinRsp>(), 0,
       std::nullopt},
  };
  MyMatch my_match;
  for (Step& step : steps) {
    my_match.OnMatchClientCmd(step.command.get());
    EXPECT_EQ(my_match.FindSignup(step.plan), step.expected) << step.what;
  }
}

TEST(MyMatchTest, OtherKindsAndSubidsChangeNothingAndClearEmptiesAll) {
  MyMatch my_match;
  my_match.OnMatchClientCmd(JoinReply(0, false, 1, 1).get());
  my_match.OnMatchClientCmd(JoinReply(0, false, 2, 2).get());
  qv::CmdMatchStart start;  // kind 14 subid 15
  // Changing only the kind makes OnMatchClientCmd drop the command, so plan 3 never gets a record.
  start.kind = 18;          // the same bytes under another kind
  start.message.set_plan_id(3);
  my_match.OnMatchClientCmd(&start);
  // Kind 14 with subid 48 has no handler registered, so nothing changes.
  qv::CMD_base unknown(14, 48);
  my_match.OnMatchClientCmd(&unknown);
  my_match.OnMatchClientCmd(nullptr);
  // Only plans 1 and 2, from the two accepted joins, remain.
  EXPECT_EQ(my_match.size(), 2u);
  my_match.Clear();
  EXPECT_EQ(my_match.size(), 0u);
  EXPECT_FALSE(my_match.FindSignup(1).has_value());
}

// The job thread writes while the window thread reads; the sanitizers watch the copies.
TEST(MyMatchTest, ReadsWhileTheJobThreadWrites) {
  MyMatch my_match;
  std::atomic<bool> done{false};
  std::thread job([&] {
    // Even i joins plan i % 64 and odd i withdraws from it, with a Clear every 1000 steps, so
    // every key stays between 0 and 63.
    for (uint32_t i = 0; i < 20000; ++i) {
      my_match.OnMatchClientCmd(JoinReply(0, i % 2 == 1, i % 64, i).get());
      if (i % 1000 == 0)
        my_match.Clear();
    }
    done = true;
  });
  while (!done) {
    for (uint32_t plan = 0; plan < 64; ++plan) {
      if (const auto record = my_match.FindSignup(plan)) {
        // Every record a join writes carries its own key as plan_id.
        EXPECT_EQ(record->plan_id, plan);
      }
    }
  }
  job.join();
  // Keys are i % 64, so at most 64 plans can be signed up when the writer ends.
  EXPECT_LE(my_match.size(), 64u);
}

}  // namespace
}  // namespace hall
