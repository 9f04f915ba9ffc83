// Bounded waits for what another thread or process brings about. A test asserts on the result:
//   ASSERT_TRUE(testing_common::WaitUntil([&] { return server.pending_sends() == 3; }));
// Where a clock can be injected, a test steps it instead of waiting.
#pragma once

#include <chrono>
#include <thread>

namespace testing_common {

// How long a wait lasts when the test names no limit: far beyond what the awaited work takes on a
// loaded machine under the sanitizers, and far below the test's own time-out, so a hang fails the
// one check that waited.
inline constexpr std::chrono::milliseconds kWaitLimit{10'000};
// The pause between two looks at the condition.
inline constexpr std::chrono::milliseconds kWaitPoll{2};

// Looks at `condition` until it holds (true) or `limit` has passed (false). False only after a
// look that began once the limit had passed, so a condition that holds from the limit on is
// never missed however late a look comes.
template <typename Condition>
bool WaitUntil(Condition&& condition, std::chrono::milliseconds limit = kWaitLimit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (true) {
    const bool last = std::chrono::steady_clock::now() >= end;
    if (condition())
      return true;
    if (last)
      return false;
    std::this_thread::sleep_for(kWaitPoll);
  }
}

}  // namespace testing_common
