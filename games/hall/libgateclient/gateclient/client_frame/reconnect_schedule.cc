#include "gateclient/client_frame/reconnect_schedule.h"

#include <algorithm>

namespace qvc {

namespace {

// Spreads the bits of a seed: the generator's first numbers follow its seed closely, and halls'
// seeds may lie close together.
uint32_t Mixed(uint32_t seed) {
  seed ^= seed >> 16;
  seed *= 0x85ebca6bu;
  seed ^= seed >> 13;
  seed *= 0xc2b2ae35u;
  seed ^= seed >> 16;
  return seed;
}

}  // namespace

ReconnectSchedule::ReconnectSchedule(uint32_t seed, const LogSinkList& log)
    : log_(log), random_(Mixed(seed)) {}

uint32_t ReconnectSchedule::OnFailure(uint32_t now_ms) {
  // A lost connection that had said hello is not yet an outage: its first retry may well work.
  if (!down_ && attempts_ > 0) {
    down_ = true;
    down_since_ms_ = last_report_ms_ = now_ms;
    GC_LOG_TO(log_, kLogEvent) << "连接gate失败,重连间隔从" << kReconnectInitialDelayMs
                               << "ms起每次加倍,最长" << kReconnectMaxDelayMs
                               << "ms;连上之前每分钟记一行";
  } else if (down_ && now_ms - last_report_ms_ >= kGateDownReportMs) {
    last_report_ms_ = now_ms;
    GC_LOG_TO(log_, kLogEvent) << "gate仍连接不上:已重连" << attempts_ << "次,历时"
                               << (now_ms - down_since_ms_) / 1000 << "秒";
  }
  if (nominal_ms_ == 0) {
    nominal_ms_ = kReconnectInitialDelayMs;
    return nominal_ms_;
  }
  nominal_ms_ = std::min(nominal_ms_ * 2, kReconnectMaxDelayMs);
  return Jittered(nominal_ms_);
}

void ReconnectSchedule::OnHelloDone(uint32_t now_ms) {
  if (down_) {
    GC_LOG_TO(log_, kLogEvent) << "gate已恢复:重连" << attempts_ << "次,历时"
                               << (now_ms - down_since_ms_) / 1000 << "秒";
  }
  down_ = false;
  attempts_ = 0;
  nominal_ms_ = 0;
}

uint32_t ReconnectSchedule::Jittered(uint32_t nominal_ms) {
  const int32_t spread = static_cast<int32_t>(nominal_ms * kReconnectJitterPercent / 100);
  std::uniform_int_distribution<int32_t> jitter(-spread, spread);
  const int64_t wait = int64_t{nominal_ms} + jitter(random_);
  return static_cast<uint32_t>(std::min<int64_t>(wait, kReconnectMaxDelayMs));
}

}  // namespace qvc
