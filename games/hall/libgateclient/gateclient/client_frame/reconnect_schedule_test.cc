#include "gateclient/client_frame/reconnect_schedule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace qvc {
namespace {

std::mutex g_mu;
std::vector<std::string> g_lines;

void Keep(int level, const char* text, const char*, int) {
  std::lock_guard<std::mutex> lock(g_mu);
  g_lines.push_back(std::to_string(level) + " " + text);
}

std::vector<std::string> TakeLines() {
  std::lock_guard<std::mutex> lock(g_mu);
  return std::exchange(g_lines, {});
}

// The wait the schedule may give after `failures` failed attempts in a row (the first is 1).
struct Bounds {
  uint32_t nominal, low, high;
};
Bounds BoundsAfter(int failures) {
  uint64_t nominal = kReconnectInitialDelayMs;
  for (int i = 1; i < failures; ++i)
    nominal = std::min<uint64_t>(nominal * 2, kReconnectMaxDelayMs);
  if (failures == 1)
    return {kReconnectInitialDelayMs, kReconnectInitialDelayMs, kReconnectInitialDelayMs};
  const auto n = static_cast<uint32_t>(nominal);
  return {n, n - n * kReconnectJitterPercent / 100,
          std::min(n + n * kReconnectJitterPercent / 100, kReconnectMaxDelayMs)};
}

// Over many halls (seeds): the first retry after the fixed first wait, each further one doubled up
// to the cap, moved by the jitter within its bounds, and spread over them rather than fixed.
TEST(ReconnectScheduleTest, WaitsDoubleUpToTheCapWithinTheJitter) {
  constexpr int kFailures = 14;
  std::vector<uint32_t> lowest(kFailures + 1, UINT32_MAX), highest(kFailures + 1, 0);
  for (uint32_t seed = 1; seed <= 500; ++seed) {
    LogSinkList quiet;
    ReconnectSchedule schedule(seed, quiet);
    for (int failure = 1; failure <= kFailures; ++failure) {
      schedule.OnAttempt();
      const uint32_t wait = schedule.OnFailure(0);
      const Bounds b = BoundsAfter(failure);
      ASSERT_GE(wait, b.low) << "seed " << seed << ", failure " << failure;
      ASSERT_LE(wait, b.high) << "seed " << seed << ", failure " << failure;
      lowest[failure] = std::min(lowest[failure], wait);
      highest[failure] = std::max(highest[failure], wait);
    }
  }
  EXPECT_EQ(lowest[1], kReconnectInitialDelayMs);
  EXPECT_EQ(highest[1], kReconnectInitialDelayMs);
  for (int failure = 2; failure <= kFailures; ++failure) {
    SCOPED_TRACE("failure " + std::to_string(failure));
    const Bounds b = BoundsAfter(failure);
    // The jitter reaches near both of its ends, at the cap too (where only its lower half is left).
    EXPECT_LT(lowest[failure], b.nominal - b.nominal * 15 / 100);
    if (b.nominal < kReconnectMaxDelayMs)
      EXPECT_GT(highest[failure], b.nominal + b.nominal * 15 / 100);
    else
      EXPECT_EQ(highest[failure], kReconnectMaxDelayMs);
  }
}

// A gate that never answers, every attempt refused at once: how many attempts a minute brings,
// for many halls; and a hello resets the sequence to its first wait.
TEST(ReconnectScheduleTest, AMinuteWithoutAGateAndTheResetAfterAHello) {
  for (uint32_t seed = 1; seed <= 500; ++seed) {
    LogSinkList quiet;
    ReconnectSchedule schedule(seed, quiet);
    uint32_t now = 0;
    int attempts = 0;
    while (now < 60'000) {
      schedule.OnAttempt();
      ++attempts;
      now += schedule.OnFailure(now);
    }
    ASSERT_LE(attempts, 25) << "seed " << seed;
    ASSERT_GE(attempts, 15) << "seed " << seed << ": the cap keeps it dialling";

    schedule.OnAttempt();
    schedule.OnHelloDone(now);
    EXPECT_EQ(schedule.attempts(), 0u);
    EXPECT_EQ(schedule.OnFailure(now), kReconnectInitialDelayMs) << "the first wait again";
    schedule.OnAttempt();
    const uint32_t second = schedule.OnFailure(now);
    EXPECT_GE(second, BoundsAfter(2).low);
    EXPECT_LE(second, BoundsAfter(2).high);
  }
}

// The log of an outage: a line when it begins, one a minute with the attempts so far, one when a
// hello ends it; the attempts in between are quiet. A connection lost after its hello whose first
// retry works is no outage and logs nothing here.
TEST(ReconnectScheduleTest, AnOutageIsLoggedOnceThenOnceAMinute) {
  LogSinkList log;
  ASSERT_TRUE(log.Add(&Keep));
  TakeLines();
  ReconnectSchedule schedule(7, log);

  // Start: the first attempt works; later the connection is lost and the retry works too.
  schedule.OnAttempt();
  EXPECT_FALSE(schedule.quiet());
  schedule.OnHelloDone(100);
  EXPECT_EQ(schedule.OnFailure(1'000), kReconnectInitialDelayMs);
  EXPECT_FALSE(schedule.quiet());
  schedule.OnAttempt();
  schedule.OnHelloDone(1'100);
  EXPECT_TRUE(TakeLines().empty());

  // Then the gate goes away for three and a half minutes.
  const uint32_t lost = 10'000;
  const uint32_t first_attempt = lost + schedule.OnFailure(lost);
  uint32_t now = first_attempt;
  int attempts = 0;
  struct Line {
    int attempts;  // made when the line came
    uint32_t at;   // its time
    std::string text;
  };
  std::vector<Line> lines;
  while (now < lost + 210'000) {
    EXPECT_EQ(schedule.quiet(), attempts > 0) << "only the first attempt logs its own lines";
    schedule.OnAttempt();
    ++attempts;
    const uint32_t failed_at = now;
    now += schedule.OnFailure(now);
    for (std::string& text : TakeLines())
      lines.push_back({attempts, failed_at, std::move(text)});
  }
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].attempts, 1);
  EXPECT_EQ(lines[0].text.rfind("2 连接gate失败", 0), 0u) << lines[0].text;
  for (size_t i = 1; i < lines.size(); ++i) {
    // A line comes with the first failure a minute or more after the one before.
    EXPECT_GE(lines[i].at - lines[i - 1].at, kGateDownReportMs);
    EXPECT_LT(lines[i].at - lines[i - 1].at, kGateDownReportMs + kReconnectMaxDelayMs);
    EXPECT_EQ(lines[i].text, "2 gate仍连接不上:已重连" + std::to_string(lines[i].attempts) +
                                 "次,历时" + std::to_string((lines[i].at - first_attempt) / 1000) +
                                 "秒");
  }

  // The gate is back: one attempt, its hello, one line.
  schedule.OnAttempt();
  schedule.OnHelloDone(now);
  const std::vector<std::string> back = TakeLines();
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0], "2 gate已恢复:重连" + std::to_string(attempts + 1) + "次,历时" +
                         std::to_string((now - first_attempt) / 1000) + "秒");
  EXPECT_FALSE(schedule.quiet());
}

}  // namespace
}  // namespace qvc
