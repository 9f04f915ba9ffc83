// When the client frame dials the gate again, and what its log says while the gate is down.
//
// The wait: the first retry after a refused or lost connection comes kReconnectInitialDelayMs
// later; each further failed attempt doubles the wait, up to kReconnectMaxDelayMs, and every
// doubled wait is moved at random by up to kReconnectJitterPercent either way (never past the
// maximum), so that halls that lost one gate together do not all dial it again together. A
// connection that completes its hello starts the sequence again.
//
// The log: the gate is down from the first failed attempt after a completed hello (or after the
// start) until the next completed hello. That is logged once when it begins, then once a minute
// with the attempts made so far, and once when it ends; the attempts themselves write nothing
// meanwhile, at any level (quiet()).
//
// Job thread only.
#pragma once

#include <cstdint>
#include <random>

#include "gateclient/log/log_sink_list.h"

namespace qvc {

inline constexpr uint32_t kReconnectInitialDelayMs = 50;
inline constexpr uint32_t kReconnectMaxDelayMs = 5000;
inline constexpr uint32_t kReconnectJitterPercent = 20;
// How often a gate that stays down is logged again.
inline constexpr uint32_t kGateDownReportMs = 60'000;

class ReconnectSchedule {
 public:
  // `seed` picks the jitter; halls should not share it. Records go to `log`.
  explicit ReconnectSchedule(uint32_t seed, const LogSinkList& log = GetLogSinkList());

  // A connect attempt goes out.
  void OnAttempt() { ++attempts_; }
  // The last attempt failed, or a connection closed, at `now_ms` (the job thread's tick).
  // Returns the wait before the next attempt.
  uint32_t OnFailure(uint32_t now_ms);
  // A connection completed its hello at `now_ms`: the gate is up, the next wait is the first.
  void OnHelloDone(uint32_t now_ms);

  // True while the gate is down: an attempt's own lines stay out of the log.
  bool quiet() const { return down_; }
  // Attempts since the last completed hello (or the start).
  uint32_t attempts() const { return attempts_; }

 private:
  uint32_t Jittered(uint32_t nominal_ms);

  const LogSinkList& log_;
  std::minstd_rand random_;
  uint32_t nominal_ms_ = 0;  // the wait last given before jitter; 0: the next is the first
  uint32_t attempts_ = 0;
  bool down_ = false;
  uint32_t down_since_ms_ = 0;
  uint32_t last_report_ms_ = 0;
};

}  // namespace qvc
