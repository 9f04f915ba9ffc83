#include "platform/clock.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(ClockTest, TicksSinceIsCorrectAcrossTheWrap) {
  EXPECT_EQ(TicksSince(10, 0xFFFFFFF6u), 20u);
  EXPECT_EQ(TicksSince(1000, 900), 100u);
}

TEST(ClockTest, ManualClockMovesOnlyWhenAdvanced) {
  ManualClock clock(0xFFFFFF00u, 100);
  EXPECT_EQ(clock.TickCount(), 0xFFFFFF00u);
  clock.Advance(0x200);
  EXPECT_EQ(clock.TickCount(), 0x100u);  // wrapped
  EXPECT_EQ(clock.WallSeconds(), 100);   // 512 ms later, still in the same second
  EXPECT_EQ(clock.WallMilliseconds(), 100'512);
  clock.Advance(500);
  EXPECT_EQ(clock.WallSeconds(), 101);
  EXPECT_EQ(clock.WallMilliseconds(), 101'012);
  const std::tm t = clock.LocalTime(86400 + 3661);
  EXPECT_EQ(t.tm_mday, 2);
  EXPECT_EQ(t.tm_hour, 1);
  EXPECT_EQ(t.tm_min, 1);
  EXPECT_EQ(t.tm_sec, 1);
}

TEST(ClockTest, ManualClockTellsItsListenersOfEveryMoveUntilRemoved) {
  ManualClock clock(0);
  int first = 0, second = 0;
  const int a = clock.AddMoveListener([&] { ++first; });
  const int b = clock.AddMoveListener([&] { second += clock.TickCount() == 5 ? 1 : 0; });
  clock.Advance(5);  // listeners see the clock already moved
  clock.SetWallSeconds(200);
  clock.SetTick(7);
  EXPECT_EQ(first, 3);
  EXPECT_EQ(second, 2);
  clock.RemoveMoveListener(a);
  clock.Advance(1);
  EXPECT_EQ(first, 3);
  clock.RemoveMoveListener(b);
}

TEST(ClockTest, SystemClockTickIsMonotonicAndWallIsNow) {
  Clock& clock = SystemClock();
  const uint32_t a = clock.TickCount();
  const uint32_t b = clock.TickCount();
  EXPECT_LT(TicksSince(b, a), 1000u);
  EXPECT_GT(clock.WallSeconds(), 1'700'000'000);  // later than Nov 2023
  // The seconds come from the same clock as the milliseconds: read after them, never behind.
  for (int i = 0; i < 1000; ++i) {
    const int64_t ms = clock.WallMilliseconds();
    const int64_t s = clock.WallSeconds();
    EXPECT_GE(s, ms / 1000);
    EXPECT_LE(s, ms / 1000 + 1);
  }
}

}  // namespace
}  // namespace platform
