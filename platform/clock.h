// Clocks: the millisecond tick, wall-clock seconds and local time, behind one interface so that
// tests can drive time by hand instead of waiting.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;

  // Milliseconds since an arbitrary start; wraps at 2^32 like the tick counter it stands for.
  // Compare ticks by unsigned difference (`now - then`), never by `<`.
  virtual uint32_t TickCount() const = 0;

  // Seconds since the Unix epoch.
  virtual int64_t WallSeconds() const = 0;

  // Milliseconds since the Unix epoch, on the same clock: WallSeconds is this divided by 1000.
  virtual int64_t WallMilliseconds() const { return WallSeconds() * 1000; }

  // Broken-down local time of `seconds` since the epoch.
  virtual std::tm LocalTime(int64_t seconds) const = 0;
};

// The process-wide real clock.
Clock& SystemClock();

// Milliseconds elapsed from `then` to `now`, correct across one wrap of the tick counter.
inline uint32_t TicksSince(uint32_t now, uint32_t then) {
  return now - then;
}

// A clock that moves only when told to. Safe to read from any thread while a test advances it.
// Local time is computed in UTC so tests do not depend on the machine's time zone.
class ManualClock : public Clock {
 public:
  explicit ManualClock(uint32_t tick = 0, int64_t wall_seconds = 1'700'000'000)
      : tick_(tick), wall_ms_(wall_seconds * 1000) {}

  // Calls `listener` after every move of the clock, on the thread that moved it, until removed:
  // for threads that sleep until a time of this clock and must hear that it moved. Returns the
  // listener's id. A listener must not move the clock or add or remove listeners.
  int AddMoveListener(std::function<void()> listener);
  // Once this returns, the listener is not running and is not called again.
  void RemoveMoveListener(int id);

  uint32_t TickCount() const override { return tick_.load(std::memory_order_acquire); }
  int64_t WallSeconds() const override { return WallMilliseconds() / 1000; }
  int64_t WallMilliseconds() const override { return wall_ms_.load(std::memory_order_acquire); }
  std::tm LocalTime(int64_t seconds) const override;

  // Moves both the tick and the wall clock forward by `ms`.
  void Advance(uint32_t ms) {
    tick_.fetch_add(ms, std::memory_order_acq_rel);
    wall_ms_.fetch_add(ms, std::memory_order_acq_rel);
    Moved();
  }
  void SetTick(uint32_t tick) {
    tick_.store(tick, std::memory_order_release);
    Moved();
  }
  void SetWallSeconds(int64_t seconds) {
    wall_ms_.store(seconds * 1000, std::memory_order_release);
    Moved();
  }

 private:
  void Moved();

  std::atomic<uint32_t> tick_;
  std::atomic<int64_t> wall_ms_;
  std::mutex listeners_mu_;  // held while listeners run
  std::map<int, std::function<void()>> listeners_;
  int next_listener_ = 1;
};

}  // namespace platform
