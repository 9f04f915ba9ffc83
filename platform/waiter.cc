/*
 * Implements both waiters. SystemWaiter sleeps in poll() on a non-blocking eventfd that Wake adds
 * to, or on a condition variable and a flag when there is no eventfd. ManualWaiter keeps all its
 * state under one mutex and one condition variable shared by the waiting thread and the test.
 * WaitMs blocks until a wake, the opening, or a time-out that Step grants or Pass lets fall due.
 * Step, Pass and Settle block until the thread is back in a wait with nothing left to end it.
 */
#include "platform/waiter.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>

namespace platform {

SystemWaiter::SystemWaiter(bool use_descriptor) {
  if (use_descriptor)
    fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

SystemWaiter::~SystemWaiter() {
  if (fd_ >= 0)
    close(fd_);
}

bool SystemWaiter::WaitOnDescriptor(uint32_t ms) {
  using Clock = std::chrono::steady_clock;
  const bool forever = ms == kForever;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(forever ? 0 : ms);
  for (;;) {
    int timeout = -1;
    if (!forever) {
      // Rounded up: the wait never ends before its time.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
      // After a poll that timed out or was interrupted, the loop recomputes what is left from the
      // fixed end. It returns true here once that is spent; for example, 2 ms left after an EINTR
      // polls again for 2.
      if (left <= 0)
        return true;
      timeout = static_cast<int>(std::min<int64_t>(left, INT_MAX));
    }
    pollfd p{fd_, POLLIN, 0};
    const int r = poll(&p, 1, timeout);
    if (r > 0) {
      uint64_t count;
      // Takes the wake; several wakes before the wait are one.
      [[maybe_unused]] const ssize_t n = read(fd_, &count, sizeof count);
      return false;
    }
    if (r < 0 && errno != EINTR)
      return false;  // cannot wait: as if woken, so the caller looks again
  }
}

bool SystemWaiter::WaitMs(uint32_t ms) {
  // Returns before reading the eventfd or clearing woken_, so a pending wake is kept for the next
  // wait.
  if (ms == 0)
    return true;
  if (fd_ >= 0)
    return WaitOnDescriptor(ms);
  std::unique_lock<std::mutex> lock(mu_);
  const auto woken = [this] { return woken_; };
  bool was_woken;
  if (ms == kForever) {
    cv_.wait(lock, woken);
    was_woken = true;
  } else {
    was_woken = cv_.wait_for(lock, std::chrono::milliseconds(ms), woken);
  }
  woken_ = false;
  return !was_woken;
}

void SystemWaiter::Wake() {
  if (fd_ >= 0) {
    const uint64_t one = 1;
    // Fails only when the counter is near its limit, which leaves it readable anyway.
    [[maybe_unused]] const ssize_t n = write(fd_, &one, sizeof one);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mu_);
    woken_ = true;
  }
  // The flag is set under the lock, so a wake that comes before the wait is not lost even though
  // notify happens after unlocking.
  cv_.notify_one();
}

bool ManualWaiter::TimesOutLocked() const {
  if (used_ < granted_)
    return true;
  if (!limited_ || wait_ms_ == kForever)
    return false;
  const uint32_t end = wait_start_ + wait_ms_;
  // A signed difference lets the 32-bit tick wrap. Start 0xFFFFFFFC plus 30 gives an end of 26,
  // and 26 - 36 is negative, so a Pass limit of 36 ends the wait.
  return static_cast<int32_t>(end - limit_) <= 0;
}

bool ManualWaiter::WaitMs(uint32_t ms) {
  std::unique_lock<std::mutex> lock(mu_);
  if (ms == 0)
    return true;
  wait_ms_ = ms;
  wait_start_ = clock_ != nullptr ? clock_->TickCount() : 0;
  waiting_ = true;
  cv_.notify_all();
  cv_.wait(lock, [this] { return open_ || woken_ || TimesOutLocked(); });
  waiting_ = false;
  bool timed_out = false;
  if (open_) {
    // Stopping: every wait ends at once, neither woken nor timed out by the test.
  } else if (woken_) {
    woken_ = false;
    ++wakes_;
  } else {
    // A time-out caused by Pass uses no grant, because used_ already equals granted_ then.
    if (used_ < granted_)
      ++used_;
    ++rounds_;
    timed_out = true;
    // The clock moves while the lock is held, so Step and Pass cannot return before it has.
    if (clock_ != nullptr && ms != kForever) {
      // For example, a 20 ms wait begun at 1080, with the test's clock already at 1095, moves the
      // clock 5 to 1100. A clock already past the end gives a negative difference and is left
      // alone.
      const uint32_t left = wait_start_ + ms - clock_->TickCount();
      if (static_cast<int32_t>(left) > 0)
        clock_->Advance(left);
    }
  }
  cv_.notify_all();
  return timed_out;
}

void ManualWaiter::Wake() {
  std::lock_guard<std::mutex> lock(mu_);
  woken_ = true;
  cv_.notify_all();
}

void ManualWaiter::Step(int rounds) {
  std::unique_lock<std::mutex> lock(mu_);
  // Grants add up. Step(3) after one used grant raises granted_ from 1 to 4 and returns once used_
  // is 4 and the thread waits again.
  granted_ += static_cast<uint64_t>(rounds);
  cv_.notify_all();
  cv_.wait(lock, [this] { return SettledLocked(); });
}

void ManualWaiter::Pass(uint32_t ms) {
  std::unique_lock<std::mutex> lock(mu_);
  limit_ = clock_->TickCount() + ms;
  limited_ = true;
  cv_.notify_all();
  cv_.wait(lock, [this] { return SettledLocked(); });
  limited_ = false;
  const uint32_t left = limit_ - clock_->TickCount();
  // After the due waits the clock stands at the last one's end, and the rest is added here, for
  // example from 26 to the limit 36. Over a wait without a deadline, the whole `ms` is added.
  if (!open_ && static_cast<int32_t>(left) > 0)
    clock_->Advance(left);
}

void ManualWaiter::Settle() {
  std::unique_lock<std::mutex> lock(mu_);
  cv_.wait(lock, [this] { return SettledLocked(); });
}

uint32_t ManualWaiter::current_wait_ms() const {
  std::lock_guard<std::mutex> lock(mu_);
  return wait_ms_;
}

void ManualWaiter::Open() {
  std::lock_guard<std::mutex> lock(mu_);
  open_ = true;
  cv_.notify_all();
}

uint64_t ManualWaiter::rounds_done() const {
  std::lock_guard<std::mutex> lock(mu_);
  return rounds_;
}

uint64_t ManualWaiter::wakes_done() const {
  std::lock_guard<std::mutex> lock(mu_);
  return wakes_;
}

}  // namespace platform
