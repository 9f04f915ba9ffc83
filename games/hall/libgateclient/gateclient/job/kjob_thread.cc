/*
 * Runs one worker thread that takes commands posted from any thread, hands each to the handler
 * filed under its kind, then releases it. Zero-delay posts go to a FIFO deque, and other posts go
 * to a map ordered by due millisecond and posting sequence. Both queues and the elapsed-time
 * reading are guarded by queue_mu_. Each round of Run reads the time once, drains the deque, runs
 * the delayed commands due by then, gives handlers a timer round, and sleeps until the next due
 * time or a post. RegisterProcess comes before Start, and WaitAndDestroy stops, joins and deletes
 * the pool.
 */
#include "gateclient/job/kjob_thread.h"

#include <algorithm>
#include <limits>
#include <system_error>

KJobThread::KJobThread(const platform::Clock& clock, platform::Waiter* waiter)
    : clock_(clock),
      own_waiter_(waiter == nullptr ? std::make_unique<platform::SystemWaiter>() : nullptr),
      waiter_(waiter != nullptr ? *waiter : *own_waiter_) {}

KJobThread::~KJobThread() {
  // Commands still queued were handed to the pool; their references end here.
  for (qv::CMD_base* command : immediate_)
    qv::ReleaseCommand(command);
  for (auto& [key, command] : timed_)
    qv::ReleaseCommand(command);
}

void KJobThread::RegisterProcess(ICmdProcess* handler, uint16_t kind) {
  // A later registration for the same kind replaces the earlier one; kind 0 also makes the handler
  // the fallback for kinds with no entry.
  handlers_[kind] = handler;
  if (kind == 0)
    default_handler_ = handler;
}

uint64_t KJobThread::ElapsedMsLocked() {
  // Before Start there is no reading, so delayed posts made then count from 0.
  if (!started_)
    return 0;
  const uint32_t now = clock_.TickCount();
  // Adds the ticks since the previous reading to a 64-bit total, so the total keeps growing from
  // call to call.
  elapsed_ms_ += platform::TicksSince(now, last_reading_);
  last_reading_ = now;
  return elapsed_ms_;
}

void KJobThread::PostCommand(qv::CMD_base* command) {
  {
    std::lock_guard<std::mutex> lock(queue_mu_);
    if (command->delay == 0) {
      immediate_.push_back(command);
    } else {
      const uint64_t posted = ElapsedMsLocked();
      uint64_t due = posted;
      // A negative delay leaves due at the posting time. A positive one is added, clamped at the
      // 64-bit maximum: posted at 950 with delay 100 gives due 1050.
      if (command->delay > 0) {
        const auto delay = static_cast<uint64_t>(command->delay);
        due = delay > std::numeric_limits<uint64_t>::max() - posted
                  ? std::numeric_limits<uint64_t>::max()
                  : posted + delay;
      }
      timed_.emplace(std::make_pair(due, post_sequence_++), command);
    }
  }
  // After the queue has it: the worker's next look at the queues comes after this wake. A
  // delayed command may fall due before the worker's current deadline, so it wakes it too.
  waiter_.Wake();
}

bool KJobThread::Start(uint32_t /*ignored*/) {
  // A second Start while the worker exists fails rather than starting another.
  if (worker_.joinable())
    return false;
  {
    std::lock_guard<std::mutex> lock(queue_mu_);
    started_ = true;
    last_reading_ = clock_.TickCount();
    elapsed_ms_ = 0;
  }
  try {
    worker_ = std::thread(&KJobThread::Run, this);
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void KJobThread::Stop() {
  stop_.store(true, std::memory_order_release);
  waiter_.Wake();
}

void KJobThread::WaitAndDestroy() {
  Stop();
  if (worker_.joinable())
    worker_.join();
  delete this;
}

void KJobThread::Run() {
  AttachHandlers();
  while (!stop_.load(std::memory_order_acquire)) {
    uint64_t now;
    {
      std::lock_guard<std::mutex> lock(queue_mu_);
      now = ElapsedMsLocked();
    }
    // Handlers run without queue_mu_ held, so they may post; an immediate command posted meanwhile
    // runs in this same round.
    DispatchImmediate();
    DispatchDue(now);
    TimerRound(now);
    // Checked again so that a Stop during the round does not send the worker back to sleep.
    if (stop_.load(std::memory_order_acquire))
      break;
    waiter_.WaitMs(MsUntilNextRound());
  }
  exited_.store(true, std::memory_order_release);
}

uint32_t KJobThread::MsUntilNextRound() {
  std::lock_guard<std::mutex> lock(queue_mu_);
  const uint64_t now = ElapsedMsLocked();
  // The timer's next round is the first millisecond more than a period after the last one.
  uint64_t next = last_tick_ms_ + kTimerPeriodMs + 1;
  if (!timed_.empty())
    next = std::min(next, timed_.begin()->first.first);
  // next is at most last_tick_ms_ + 101 and now is never below last_tick_ms_, so the difference
  // fits. With a start at 0, at 30 with a command due at 40, this gives min(101, 40) - 30 = 10.
  return next <= now ? 0 : static_cast<uint32_t>(next - now);
}

void KJobThread::AttachHandlers() {
  std::lock_guard<std::mutex> lock(attach_mu_);
  if (attached_)
    return;
  attached_ = true;
  // The fallback is attached first, then the rest in ascending kind, skipping entries that hold
  // the fallback; a handler filed under two other kinds is attached once per kind.
  if (default_handler_ != nullptr)
    default_handler_->OnAttach(0, this);
  for (auto& [kind, handler] : handlers_) {
    if (handler != nullptr && handler != default_handler_)
      handler->OnAttach(0, this);
  }
}

void KJobThread::DispatchImmediate() {
  for (;;) {
    qv::CMD_base* command;
    {
      std::lock_guard<std::mutex> lock(queue_mu_);
      if (immediate_.empty())
        return;
      command = immediate_.front();
      immediate_.pop_front();
    }
    Dispatch(command);
  }
}

void KJobThread::DispatchDue(uint64_t now_ms) {
  for (;;) {
    qv::CMD_base* command;
    {
      std::lock_guard<std::mutex> lock(queue_mu_);
      auto first = timed_.begin();
      // Compares against the time read at the start of the round, so a command due later waits for
      // a later round.
      if (first == timed_.end() || first->first.first > now_ms)
        return;
      command = first->second;
      timed_.erase(first);
    }
    Dispatch(command);
  }
}

void KJobThread::TimerRound(uint64_t now_ms) {
  // The first round only records its time: with a start at 0, the first timer round comes at 101,
  // the first gap above 100 ms.
  if (!timer_started_) {
    timer_started_ = true;
    last_tick_ms_ = now_ms;
    return;
  }
  if (now_ms - last_tick_ms_ <= kTimerPeriodMs)
    return;
  for (auto& [kind, handler] : handlers_) {
    if (handler != nullptr)
      handler->OnTimer(now_ms, 0);
  }
  last_tick_ms_ = now_ms;
}

void KJobThread::Dispatch(qv::CMD_base* command) {
  auto entry = handlers_.find(command->kind);
  // An unfiled kind falls back to the kind-0 handler; with neither, the command is only released.
  ICmdProcess* handler = entry != handlers_.end() ? entry->second : default_handler_;
  if (handler != nullptr)
    handler->OnCommand(command, 0);
  // Released whether or not anyone handled it; a deferred callback runs here.
  qv::ReleaseCommand(command);
}
