#include "platform/clock.h"

#include <time.h>

namespace platform {
namespace {

class RealClock : public Clock {
 public:
  uint32_t TickCount() const override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t ms =
        static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1'000'000u;
    return static_cast<uint32_t>(ms);
  }

  // Read from one source, so that a wait computed in milliseconds never ends before the seconds
  // have turned (time() lags the precise clock by up to a kernel tick).
  int64_t WallSeconds() const override { return WallMilliseconds() / 1000; }

  int64_t WallMilliseconds() const override {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
  }

  std::tm LocalTime(int64_t seconds) const override {
    std::tm out{};
    const time_t t = static_cast<time_t>(seconds);
    localtime_r(&t, &out);
    return out;
  }
};

}  // namespace

Clock& SystemClock() {
  static RealClock clock;
  return clock;
}

int ManualClock::AddMoveListener(std::function<void()> listener) {
  std::lock_guard<std::mutex> lock(listeners_mu_);
  const int id = next_listener_++;
  listeners_.emplace(id, std::move(listener));
  return id;
}

void ManualClock::RemoveMoveListener(int id) {
  std::lock_guard<std::mutex> lock(listeners_mu_);
  listeners_.erase(id);
}

void ManualClock::Moved() {
  std::lock_guard<std::mutex> lock(listeners_mu_);
  for (const auto& [id, listener] : listeners_)
    listener();
}

std::tm ManualClock::LocalTime(int64_t seconds) const {
  std::tm out{};
  const time_t t = static_cast<time_t>(seconds);
  gmtime_r(&t, &out);
  return out;
}

}  // namespace platform
