#include "platform/waiter.h"

#include <chrono>

namespace platform {

bool SystemWaiter::WaitMs(uint32_t ms) {
  std::unique_lock<std::mutex> lock(mu_);
  if (ms == 0)
    return true;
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
  {
    std::lock_guard<std::mutex> lock(mu_);
    woken_ = true;
  }
  cv_.notify_one();
}

bool ManualWaiter::TimesOutLocked() const {
  if (used_ < granted_)
    return true;
  if (!limited_ || wait_ms_ == kForever)
    return false;
  const uint32_t end = wait_start_ + wait_ms_;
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
    if (used_ < granted_)
      ++used_;
    ++rounds_;
    timed_out = true;
    // The clock moves while the lock is held, so Step and Pass cannot return before it has.
    if (clock_ != nullptr && ms != kForever) {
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
