/*
 * Tests WaitUntil's contract. A condition already true is looked at once. A flag set by another
 * thread ends the wait. A condition that is never true fails only after the limit, with several
 * looks in between. A condition that becomes true at the limit is still seen.
 */
#include "testing/common/wait_until.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace testing_common {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(WaitUntilTest, AConditionThatHoldsIsLookedAtOnce) {
  int looks = 0;
  EXPECT_TRUE(WaitUntil([&] {
    ++looks;
    return true;
  }));
  EXPECT_EQ(looks, 1);
}

TEST(WaitUntilTest, WhatAnotherThreadBringsAboutEndsTheWait) {
  std::atomic<bool> done{false};
  std::thread worker([&] {
    // The delay makes the first looks return false, so the wait must poll.
    std::this_thread::sleep_for(20ms);
    done = true;
  });
  EXPECT_TRUE(WaitUntil([&] { return done.load(); }));
  worker.join();
}

TEST(WaitUntilTest, AConditionThatNeverHoldsFailsOnlyOnceTheLimitHasPassed) {
  const auto start = Clock::now();
  int looks = 0;
  EXPECT_FALSE(WaitUntil(
      [&] {
        ++looks;
        return false;
      },
      50ms));
  EXPECT_GE(Clock::now() - start, 50ms);
  // With 2 ms pauses across 50 ms there are many looks; more than one shows that the wait polls.
  EXPECT_GT(looks, 1) << "looked at again between the start and the limit";
}

// The last look begins after the limit: a condition that holds from the limit on is seen, on a
// machine however slow.
TEST(WaitUntilTest, AConditionThatHoldsFromTheLimitOnIsSeen) {
  for (const auto limit : {0ms, 1ms, 5ms, 30ms}) {
    // from is taken before WaitUntil computes its end, so from <= end. The look that begins after
    // end sees now >= from, and for a 0 ms limit the very first look already holds.
    const auto from = Clock::now() + limit;
    EXPECT_TRUE(WaitUntil([&] { return Clock::now() >= from; }, limit)) << limit.count();
  }
}

}  // namespace
}  // namespace testing_common
