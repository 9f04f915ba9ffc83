// A gate frame's way to its handler on the job thread, beside its baseline in the same run:
//   gate frame:  a peer on loopback writes a small gate frame; the connection manager's thread
//                reads it and the network agent posts it to the job thread (KJobThread, on the
//                system clock and waiter, as the hall runs it). Timed from that post, on the
//                network thread, to the start of the frame's handler on the job thread
//                (p50_us / p99_us); wire_p50_us / wire_p99_us time the same frames from the
//                peer's write.
//   baseline:    a plain condition-variable hand-off: one thread stamps an item and queues it
//                (mutex, deque, notify_one) for a second thread waiting on the variable; timed
//                to the second thread's taking it.
// Each frame or item follows a pseudo-random pause of 0 to 20 ms, the same sequence for both, so
// that it finds the receiving thread asleep at any point of whatever it waits for, as a gate's
// few frames a second do. Every frame carries its sequence number; the handler checks it and the
// frame's kind, subid and size, and a run in which one is missing, repeated or changed fails.
// p50 / p99 are the medians, over interleaved repetitions, of each repetition's percentiles.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/interleaved_main.h"
#include "gateclient/base/network_commands.h"
#include "gateclient/job/kjob_thread.h"
#include "gateclient/net/client_net_agent.h"
#include "platform/byte_order.h"
#include "platform/net.h"

namespace {

constexpr int kFrames = 200;  // per repetition
constexpr int kMaxPauseUs = 20'000;
constexpr uint16_t kGateKind = 12;
constexpr uint16_t kGateSubid = 3;

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The pauses before each frame: the same sequence in every run.
class Pacer {
 public:
  void Pause() { std::this_thread::sleep_for(std::chrono::microseconds(random_() % kMaxPauseUs)); }

 private:
  std::minstd_rand random_{20240611};
};

// Percentiles of one repetition, in microseconds.
void ReportPercentiles(benchmark::State& state, const char* prefix, std::vector<double> us) {
  if (us.empty())
    return;
  std::sort(us.begin(), us.end());
  state.counters[std::string(prefix) + "p50_us"] = us[us.size() / 2];
  state.counters[std::string(prefix) + "p99_us"] =
      us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

// What arrived on the receiving thread, for the sending thread to wait on.
class Arrivals {
 public:
  // Records the arrival of item `sequence` at `ns`; a gap, a repeat or a changed item is wrong.
  void Record(uint64_t sequence, bool intact, int64_t ns) {
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (!intact || sequence != next_)
        ++wrong_;
      next_ = sequence + 1;
      last_ns_ = ns;
      ++count_;
    }
    changed_.notify_all();
  }
  void RecordConnect(bool ok) {
    {
      std::lock_guard<std::mutex> lock(mu_);
      connected_ = ok ? 1 : -1;
    }
    changed_.notify_all();
  }
  // Waits for `count` arrivals (10 s at most); the arrival time of the last, or -1.
  int64_t WaitFor(uint64_t count) {
    std::unique_lock<std::mutex> lock(mu_);
    if (!changed_.wait_for(lock, std::chrono::seconds(10), [&] { return count_ >= count; }))
      return -1;
    return last_ns_;
  }
  bool WaitConnected() {
    std::unique_lock<std::mutex> lock(mu_);
    changed_.wait_for(lock, std::chrono::seconds(10), [&] { return connected_ != 0; });
    return connected_ == 1;
  }
  uint64_t wrong() {
    std::lock_guard<std::mutex> lock(mu_);
    return wrong_;
  }

 private:
  std::mutex mu_;
  std::condition_variable changed_;
  uint64_t next_ = 0;
  uint64_t count_ = 0;
  uint64_t wrong_ = 0;
  int64_t last_ns_ = 0;
  int connected_ = 0;
};

// The job thread's handler of the network commands: records each frame as it starts handling it.
class FrameHandler : public ICmdProcess {
 public:
  explicit FrameHandler(Arrivals* arrivals) : arrivals_(arrivals) {}
  bool OnAttach(uint32_t, IJobProcessPool*) override { return true; }
  void Reset() override {}
  void OnCommand(qv::CMD_base* command, uint32_t) override {
    const int64_t now = NowNs();
    if (command->kind != qv::cmd::kKindNetwork)
      return;
    if (command->subid == qv::CMDNetwork_OnConnectToRet::kSubId) {
      arrivals_->RecordConnect(static_cast<qv::CMDNetwork_OnConnectToRet*>(command)->success != 0);
    } else if (command->subid == qv::CMDNetwork_DataMessage::kSubId) {
      const auto* frame = static_cast<qv::CMDNetwork_DataMessage*>(command);
      const bool intact = frame->gate_kind == kGateKind && frame->gate_subid == kGateSubid &&
                          frame->payload.size() == 8;
      const uint64_t sequence = intact ? platform::DecodeFixed64LE(frame->payload.data()) : 0;
      arrivals_->Record(sequence, intact, now);
    }
  }
  void OnTimer(uint64_t, uint32_t) override {}

 private:
  Arrivals* arrivals_;
};

// The job thread as the network agent sees it, stamping each frame as the network thread posts it.
class StampingPool : public IJobProcessPool {
 public:
  explicit StampingPool(IJobProcessPool* pool) : pool_(pool) {}
  void RegisterProcess(ICmdProcess* handler, uint16_t kind) override {
    pool_->RegisterProcess(handler, kind);
  }
  void PostCommand(qv::CMD_base* command) override {
    if (command->kind == qv::cmd::kKindNetwork &&
        command->subid == qv::CMDNetwork_DataMessage::kSubId)
      posted_ns_.store(NowNs(), std::memory_order_release);
    pool_->PostCommand(command);
  }
  void WaitAndDestroy() override { pool_->WaitAndDestroy(); }
  bool Start(uint32_t ignored) override { return pool_->Start(ignored); }
  void Stop() override { pool_->Stop(); }
  int64_t posted_ns() const { return posted_ns_.load(std::memory_order_acquire); }

 private:
  IJobProcessPool* pool_;
  std::atomic<int64_t> posted_ns_{0};
};

std::string FrameBytes(uint64_t sequence) {
  qv::CMDNetwork_DataMessage message;
  message.gate_kind = kGateKind;
  message.gate_subid = kGateSubid;
  message.payload.resize(8);
  platform::EncodeFixed64LE(message.payload.data(), sequence);
  return EncodeFrame(message);
}

void BM_GateFrameToJobHandler(benchmark::State& state) {
  Arrivals arrivals;
  FrameHandler handler(&arrivals);
  StampingPool pool(new KJobThread());
  pool.RegisterProcess(&handler, qv::cmd::kKindNetwork);
  pool.Start(0);
  ClientNetAgent agent;
  uint16_t port = 0;
  const int listener = platform::ListenOnLoopback(&port);
  int peer = -1;
  if (listener >= 0 && agent.Init(&pool, 0, 0, 0, 0, nullptr)) {
    qv::CMDNetwork_ConnectTo connect;
    connect.host = "127.0.0.1";
    connect.port = port;
    connect.delay = 3000;
    if (agent.HandleCommand(&connect))
      peer = platform::AcceptConnection(listener);
  }
  if (peer < 0 || !arrivals.WaitConnected()) {
    state.SkipWithError("the network agent did not connect");
  } else {
    Pacer pacer;
    std::vector<double> handoff_us, wire_us;
    uint64_t sequence = 0;
    for (auto _ : state) {
      pacer.Pause();
      const std::string bytes = FrameBytes(sequence);
      const int64_t written = NowNs();
      if (!platform::SendAll(peer, bytes.data(), bytes.size())) {
        state.SkipWithError("the peer could not write");
        break;
      }
      const int64_t handled = arrivals.WaitFor(++sequence);
      if (handled < 0) {
        state.SkipWithError("a frame did not reach its handler");
        break;
      }
      const double us = static_cast<double>(handled - pool.posted_ns()) / 1e3;
      state.SetIterationTime(us / 1e6);
      handoff_us.push_back(us);
      wire_us.push_back(static_cast<double>(handled - written) / 1e3);
    }
    if (arrivals.wrong() != 0)
      state.SkipWithError("a frame arrived changed, twice or out of order");
    ReportPercentiles(state, "", std::move(handoff_us));
    ReportPercentiles(state, "wire_", std::move(wire_us));
  }
  agent.Uninit();  // the network thread ends before the job thread
  pool.Stop();
  pool.WaitAndDestroy();
  if (peer >= 0)
    platform::CloseSocket(peer);
  if (listener >= 0)
    platform::CloseSocket(listener);
}
BENCHMARK(BM_GateFrameToJobHandler)->Iterations(kFrames)->UseManualTime();

// The baseline: the least a hand-over between two threads that sleep when idle can cost.
void BM_ConditionVariableHandoff(benchmark::State& state) {
  Arrivals arrivals;
  std::mutex mu;
  std::condition_variable cv;
  std::deque<uint64_t> queue;
  bool done = false;
  std::thread receiver([&] {
    std::unique_lock<std::mutex> lock(mu);
    for (;;) {
      cv.wait(lock, [&] { return done || !queue.empty(); });
      if (queue.empty())
        return;
      const uint64_t sequence = queue.front();
      queue.pop_front();
      lock.unlock();
      arrivals.Record(sequence, true, NowNs());
      lock.lock();
    }
  });
  Pacer pacer;
  std::vector<double> us_list;
  uint64_t sequence = 0;
  for (auto _ : state) {
    pacer.Pause();
    const int64_t posted = NowNs();
    {
      std::lock_guard<std::mutex> lock(mu);
      queue.push_back(sequence);
    }
    cv.notify_one();
    const int64_t handled = arrivals.WaitFor(++sequence);
    if (handled < 0) {
      state.SkipWithError("an item was not taken");
      break;
    }
    const double us = static_cast<double>(handled - posted) / 1e3;
    state.SetIterationTime(us / 1e6);
    us_list.push_back(us);
  }
  {
    std::lock_guard<std::mutex> lock(mu);
    done = true;
  }
  cv.notify_one();
  receiver.join();
  if (arrivals.wrong() != 0)
    state.SkipWithError("an item arrived twice or out of order");
  ReportPercentiles(state, "", std::move(us_list));
}
BENCHMARK(BM_ConditionVariableHandoff)->Iterations(kFrames)->UseManualTime();

}  // namespace

TARVIX_BENCHMARK_MAIN()
