// The sleep of a worker thread between two rounds of work: until another thread wakes it or its
// deadline passes, behind an interface so that tests can step the worker instead of waiting for
// real time to pass.
//
// One waiter belongs to one waiting thread: a wake is meant for the thread that waits on it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <limits>
#include <mutex>

#include "platform/clock.h"

namespace platform {

class Waiter {
 public:
  // A wait without a deadline: only a wake ends it.
  static constexpr uint32_t kForever = std::numeric_limits<uint32_t>::max();

  virtual ~Waiter() = default;

  // Waits until Wake is called or `ms` milliseconds have passed (kForever: no time limit). A wake
  // that came since the previous wait returned ends this one at once; a wait of 0 ms returns at
  // once and leaves a wake for the next. True when the wait ended by its time-out, false when it
  // was woken.
  virtual bool WaitMs(uint32_t ms) = 0;

  // Ends the current wait, or the next one when the thread is not waiting. Any thread.
  virtual void Wake() = 0;
};

// The real waiter: the thread sleeps in poll() on an eventfd that Wake writes to, one system call
// a wait; without a descriptor to spare (or when told so, for tests) on a condition variable.
class SystemWaiter final : public Waiter {
 public:
  explicit SystemWaiter(bool use_descriptor = true);
  ~SystemWaiter() override;
  SystemWaiter(const SystemWaiter&) = delete;
  SystemWaiter& operator=(const SystemWaiter&) = delete;

  bool WaitMs(uint32_t ms) override;
  void Wake() override;

 private:
  bool WaitOnDescriptor(uint32_t ms);

  int fd_ = -1;  // the eventfd, readable once woken; -1: the condition variable instead
  std::mutex mu_;
  std::condition_variable cv_;
  bool woken_ = false;
};

// A waiter for tests, used by one waiting thread. A wait ends when Wake is called (at once, with
// no help from the test), when the test lets its time pass (Step, Pass) or when the waiter is
// opened. Time passing moves `clock` (when given) to the wait's end, so the woken thread sees
// the time it waited for.
class ManualWaiter : public Waiter {
 public:
  explicit ManualWaiter(ManualClock* clock = nullptr) : clock_(clock) {}

  bool WaitMs(uint32_t ms) override;
  void Wake() override;

  // Ends the next `rounds` waits by their time-out, one after the other, and returns once the
  // waiting thread has used them all and is blocked in its next wait with no wake pending, i.e.
  // the work that followed each wait has finished. Each moves the clock to its wait's end (not
  // back when the clock is already past it; a wait without a deadline leaves the clock alone).
  // Returns early when opened. REQUIRES: the waiting thread keeps waiting (it is not stopping).
  void Step(int rounds = 1);

  // Lets `ms` milliseconds of the clock pass: each wait whose end falls within them ends by its
  // time-out with the clock moved to that end, and the clock ends `ms` after where it was.
  // Returns as Step does. REQUIRES: made with a clock; the waiting thread keeps waiting.
  void Pass(uint32_t ms);

  // Returns once the waiting thread is blocked in a wait with no wake pending: whatever woke it
  // has been handled. Returns early when opened.
  void Settle();

  // The length of the wait the thread is blocked in (kForever: no deadline), once settled.
  uint32_t current_wait_ms() const;

  // Ends all waits, now and later, with false.
  void Open();

  // Waits ended by their time-out so far, and waits ended by a wake.
  uint64_t rounds_done() const;
  uint64_t wakes_done() const;

 private:
  // Each REQUIRES mu_ held.
  // True when the current wait ends by its time-out now: granted, or due within Pass's limit.
  bool TimesOutLocked() const;
  bool SettledLocked() const { return open_ || (waiting_ && !woken_ && !TimesOutLocked()); }

  ManualClock* const clock_;
  mutable std::mutex mu_;
  std::condition_variable cv_;
  uint64_t granted_ = 0;  // time-outs given by Step
  uint64_t used_ = 0;     // ... and taken
  uint64_t rounds_ = 0;   // waits ended by their time-out
  uint64_t wakes_ = 0;    // waits ended by a wake
  bool waiting_ = false;
  bool woken_ = false;
  bool open_ = false;
  bool limited_ = false;  // Pass runs: waits ending at or before limit_ time out
  uint32_t limit_ = 0;
  uint32_t wait_ms_ = 0;     // the current or last wait's length
  uint32_t wait_start_ = 0;  // the clock's tick when it began
};

}  // namespace platform
