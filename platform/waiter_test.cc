#include "platform/waiter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

// A worker as the job thread runs one: wait as long as `next_wait` says, then record how the wait
// ended and the clock's tick, until the waiter is opened.
class Loop {
 public:
  Loop(Waiter* waiter, ManualClock* clock, std::function<uint32_t()> next_wait)
      : thread_([this, waiter, clock, next_wait] {
          for (;;) {
            const uint32_t ms = next_wait();
            const bool timed_out = waiter->WaitMs(ms);
            if (stopping_.load())
              break;
            std::lock_guard<std::mutex> lock(mu_);
            seen_.push_back((timed_out ? "time-out " : "woken ") +
                            std::to_string(clock->TickCount()));
          }
        }) {}
  ~Loop() { thread_.join(); }

  // REQUIRES: the waiter lets the next wait end (opened or woken).
  void Stop() { stopping_.store(true); }

  std::vector<std::string> Take() {
    std::lock_guard<std::mutex> lock(mu_);
    return std::exchange(seen_, {});
  }

 private:
  std::atomic<bool> stopping_{false};
  std::mutex mu_;
  std::vector<std::string> seen_;
  std::thread thread_;
};

using Seen = std::vector<std::string>;

TEST(ManualWaiterTest, StepEndsExactlyTheGrantedWaitsAndMovesTheClockToTheirEnd) {
  ManualClock clock(1000);
  ManualWaiter waiter(&clock);
  Loop loop(&waiter, &clock, [] { return 20u; });

  waiter.Step(1);
  EXPECT_EQ(loop.Take(), Seen{"time-out 1020"});
  waiter.Step(3);
  EXPECT_EQ(loop.Take(), (Seen{"time-out 1040", "time-out 1060", "time-out 1080"}));
  EXPECT_EQ(waiter.rounds_done(), 4u);
  EXPECT_EQ(waiter.current_wait_ms(), 20u);

  // Time the test moved by hand counts towards the wait: it ends at 1100, not 20 ms later.
  clock.Advance(15);
  waiter.Step();
  EXPECT_EQ(loop.Take(), Seen{"time-out 1100"});

  loop.Stop();
  waiter.Open();
}

TEST(ManualWaiterTest, AWakeEndsTheWaitWithoutTheTestAndWithoutMovingTheClock) {
  ManualClock clock(0);
  ManualWaiter waiter(&clock);
  Loop loop(&waiter, &clock, [] { return Waiter::kForever; });
  waiter.Settle();
  EXPECT_EQ(waiter.current_wait_ms(), Waiter::kForever);

  waiter.Wake();
  waiter.Settle();  // the loop has recorded the wake and waits again
  EXPECT_EQ(loop.Take(), Seen{"woken 0"});
  EXPECT_EQ(waiter.wakes_done(), 1u);
  EXPECT_EQ(waiter.rounds_done(), 0u);

  loop.Stop();
  waiter.Wake();
}

TEST(ManualWaiterTest, PassEndsTheWaitsThatFallDueWithinItAndMovesTheClockTheRestOfTheWay) {
  ManualClock clock(0xFFFFFFC0u);  // the tick wraps within the passage
  ManualWaiter waiter(&clock);
  Loop loop(&waiter, &clock, [] { return 30u; });

  waiter.Pass(100);
  EXPECT_EQ(loop.Take(), (Seen{"time-out " + std::to_string(0xFFFFFFDEu),
                               "time-out " + std::to_string(0xFFFFFFFCu), "time-out 26"}));
  EXPECT_EQ(clock.TickCount(), 36u);  // the wait begun at 26 ends at 56: not yet
  waiter.Pass(20);
  EXPECT_EQ(loop.Take(), Seen{"time-out 56"});
  EXPECT_EQ(clock.TickCount(), 56u);  // a wait ending exactly at the limit ends

  loop.Stop();
  waiter.Open();
}

TEST(ManualWaiterTest, PassOverAWaitWithoutDeadlineOnlyMovesTheClock) {
  ManualClock clock(0);
  ManualWaiter waiter(&clock);
  Loop loop(&waiter, &clock, [] { return Waiter::kForever; });
  waiter.Pass(60'000);
  EXPECT_EQ(loop.Take(), Seen{});
  EXPECT_EQ(clock.TickCount(), 60'000u);
  loop.Stop();
  waiter.Wake();
}

TEST(ManualWaiterTest, ZeroWaitReturnsAtOnceAndLeavesAWakeForTheNext) {
  ManualWaiter waiter;
  waiter.Wake();
  EXPECT_TRUE(waiter.WaitMs(0));
  EXPECT_FALSE(waiter.WaitMs(Waiter::kForever));  // the wake was kept for it
  EXPECT_EQ(waiter.wakes_done(), 1u);
}

TEST(ManualWaiterTest, OpenedWaiterNeverBlocks) {
  ManualWaiter waiter;
  waiter.Open();
  EXPECT_FALSE(waiter.WaitMs(20));
  waiter.Step(2);  // returns at once
  waiter.Settle();
  EXPECT_EQ(waiter.rounds_done(), 0u);
}

// Both ways the real waiter sleeps: on its eventfd, and on the condition variable it falls back
// to without one.
class SystemWaiterTest : public ::testing::TestWithParam<bool> {};

TEST_P(SystemWaiterTest, ReportsTheTimeOutNeverEarly) {
  SystemWaiter waiter(GetParam());
  for (uint32_t ms : {1u, 5u, 12u}) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(waiter.WaitMs(ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(ms));
  }
  EXPECT_TRUE(waiter.WaitMs(0));
}

TEST_P(SystemWaiterTest, AWakeEndsAWaitWithoutDeadlineAndIsUsedOnce) {
  SystemWaiter waiter(GetParam());
  std::atomic<bool> returned{false};
  bool timed_out = true;
  std::thread sleeper([&] {
    timed_out = waiter.WaitMs(Waiter::kForever);
    returned.store(true);
  });
  waiter.Wake();
  sleeper.join();  // would hang if the wake were lost
  EXPECT_TRUE(returned.load());
  EXPECT_FALSE(timed_out);

  // Wakes before the wait end it at once, all of them together; the next is a plain wait again.
  waiter.Wake();
  waiter.Wake();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(waiter.WaitMs(0)) << "a wait of no length leaves the wakes alone";
  EXPECT_FALSE(waiter.WaitMs(60'000));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_TRUE(waiter.WaitMs(1));
}

INSTANTIATE_TEST_SUITE_P(Ways, SystemWaiterTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Descriptor" : "ConditionVariable";
                         });

}  // namespace
}  // namespace platform
