#include "gateclient/job/kjob_thread.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gateclient/base/lambda_function.h"

namespace {

using ::testing::ElementsAre;

// Records what the pool did to it, with the elapsed-time reading of the clock at that moment.
class RecordingHandler : public ICmdProcess {
 public:
  RecordingHandler(std::string name, std::vector<std::string>* log, std::mutex* mu)
      : name_(std::move(name)), log_(log), mu_(mu) {}

  bool OnAttach(uint32_t, IJobProcessPool* pool) override {
    Add("attach " + name_ + (pool != nullptr ? "" : " null"));
    return true;
  }
  void Reset() override {}
  void OnCommand(qv::CMD_base* command, uint32_t) override {
    Add(name_ + " " + std::to_string(command->kind) + "/" + std::to_string(command->subid) + " " +
        command->payload);
  }
  void OnTimer(uint64_t now_ms, uint32_t) override {
    Add("timer " + name_ + " " + std::to_string(now_ms));
  }

 private:
  void Add(std::string entry) {
    std::lock_guard<std::mutex> lock(*mu_);
    log_->push_back(std::move(entry));
  }
  std::string name_;
  std::vector<std::string>* log_;
  std::mutex* mu_;
};

// A heap command with a releaser that counts its destruction.
class TracedCommand : public qv::CMD_base {
 public:
  TracedCommand(uint16_t kind, uint16_t subid, std::string tag, int64_t delay_ms,
                std::atomic<int>* destroyed)
      : CMD_base(kind, subid), destroyed_(destroyed) {
    payload = std::move(tag);
    delay = delay_ms;
    qv::AttachReleaser(this);
  }
  ~TracedCommand() override { destroyed_->fetch_add(1); }

 private:
  std::atomic<int>* destroyed_;
};

// One pool on a hand-driven clock and waiter: posts wake the worker by themselves; time passes
// only when the test lets it (waiter_.Pass), and each round's time is where the clock stands.
class JobThreadTest : public ::testing::Test {
 protected:
  JobThreadTest() : waiter_(&clock_), pool_(new KJobThread(clock_, &waiter_)) {}
  ~JobThreadTest() override { Shutdown(); }

  void Shutdown() {
    if (pool_ == nullptr)
      return;
    pool_->Stop();
    waiter_.Open();
    pool_->WaitAndDestroy();
    pool_ = nullptr;
  }

  qv::CMD_base* Command(uint16_t kind, uint16_t subid, std::string tag, int64_t delay = 0) {
    return new TracedCommand(kind, subid, std::move(tag), delay, &destroyed_);
  }

  std::vector<std::string> TakeLog() {
    std::lock_guard<std::mutex> lock(mu_);
    std::vector<std::string> out;
    out.swap(log_);
    return out;
  }

  // The log without timer rounds, for tests about commands.
  std::vector<std::string> TakeCommandLog() {
    std::vector<std::string> out;
    for (std::string& entry : TakeLog()) {
      if (entry.rfind("timer ", 0) != 0)
        out.push_back(std::move(entry));
    }
    return out;
  }

  // Lets time pass until the elapsed time reaches `ms`, with every round due meanwhile.
  void RunUntil(uint32_t ms) { waiter_.Pass(ms - clock_.TickCount()); }

  platform::ManualClock clock_{0};
  platform::ManualWaiter waiter_;
  KJobThread* pool_;
  std::mutex mu_;
  std::vector<std::string> log_;
  std::atomic<int> destroyed_{0};
  RecordingHandler client_{"client", &log_, &mu_};
  RecordingHandler match_{"match", &log_, &mu_};
  RecordingHandler fallback_{"default", &log_, &mu_};
};

TEST_F(JobThreadTest, ImmediateCommandsRunFirstInFirstOutAtOnceWithoutWaitingForAPeriod) {
  pool_->RegisterProcess(&client_, 13);
  pool_->PostCommand(Command(13, 1, "a"));
  pool_->PostCommand(Command(13, 2, "b"));
  ASSERT_TRUE(pool_->Start(0));
  EXPECT_FALSE(pool_->Start(0));  // one worker per pool
  waiter_.Settle();
  EXPECT_THAT(TakeLog(), ElementsAre("attach client", "client 13/1 a", "client 13/2 b"));
  EXPECT_EQ(destroyed_.load(), 2);
  // Then it sleeps until its next timer round, the first millisecond more than 100 ms on.
  EXPECT_EQ(waiter_.current_wait_ms(), 101u);

  RunUntil(50);
  pool_->PostCommand(Command(13, 3, "c"));
  pool_->PostCommand(Command(13, 4, "d"));
  waiter_.Settle();  // the post woke it: no time had to pass
  EXPECT_THAT(TakeLog(), ElementsAre("client 13/3 c", "client 13/4 d"));
  EXPECT_EQ(destroyed_.load(), 4);
  EXPECT_EQ(clock_.TickCount(), 50u);
  EXPECT_EQ(waiter_.rounds_done(), 0u) << "no wait had to run out";
  EXPECT_EQ(waiter_.current_wait_ms(), 51u) << "back to sleep until the timer round at 101";
}

TEST_F(JobThreadTest, DelayedCommandsRunInTheFirstRoundAtOrAfterTheirDueTime) {
  pool_->RegisterProcess(&client_, 13);
  ASSERT_TRUE(pool_->Start(0));
  pool_->PostCommand(Command(13, 1, "late", 1000));  // posted at 0 ms
  RunUntil(950);
  pool_->PostCommand(Command(13, 2, "soon", 100));
  EXPECT_THAT(TakeCommandLog(), ElementsAre("attach client"));

  std::vector<std::string> seen;
  while (clock_.TickCount() < 1100) {
    waiter_.Pass(1);
    for (const std::string& entry : TakeCommandLog())
      seen.push_back(std::to_string(clock_.TickCount()) + " " + entry);
  }
  // The worker wakes for each due time itself: neither runs a moment late.
  EXPECT_THAT(seen, ElementsAre("1000 client 13/1 late", "1050 client 13/2 soon"));
  EXPECT_EQ(destroyed_.load(), 2);
}

TEST_F(JobThreadTest, ADelayedCommandShortensTheSleepItFallsDueWithin) {
  pool_->RegisterProcess(&client_, 13);
  ASSERT_TRUE(pool_->Start(0));
  waiter_.Settle();
  ASSERT_EQ(waiter_.current_wait_ms(), 101u);
  RunUntil(30);
  pool_->PostCommand(Command(13, 1, "due at 40", 10));
  waiter_.Settle();
  EXPECT_EQ(waiter_.current_wait_ms(), 10u);
  RunUntil(40);
  EXPECT_THAT(TakeCommandLog(), ElementsAre("attach client", "client 13/1 due at 40"));
  EXPECT_EQ(waiter_.current_wait_ms(), 61u);  // then the timer round at 101 again
}

TEST_F(JobThreadTest, CommandPostedAgainWhilePendingRunsForEachPost) {
  pool_->RegisterProcess(&client_, 13);
  ASSERT_TRUE(pool_->Start(0));
  waiter_.Settle();
  TakeLog();

  qv::CMD_base* twice = Command(13, 5, "again", 100);
  qv::AddRefCommand(twice);  // one reference for each post
  pool_->PostCommand(twice);
  pool_->PostCommand(twice);
  RunUntil(200);
  EXPECT_THAT(TakeCommandLog(), ElementsAre("client 13/5 again", "client 13/5 again"));
  EXPECT_EQ(destroyed_.load(), 1);
}

TEST_F(JobThreadTest, CommandsDueInTheSameRoundRunInPostingOrder) {
  pool_->RegisterProcess(&client_, 13);
  ASSERT_TRUE(pool_->Start(0));
  pool_->PostCommand(Command(13, 1, "first", 30));
  pool_->PostCommand(Command(13, 2, "second", 25));
  pool_->PostCommand(Command(13, 3, "third", 30));
  RunUntil(40);
  EXPECT_THAT(TakeLog(), ElementsAre("attach client", "client 13/2 second", "client 13/1 first",
                                     "client 13/3 third"));
}

TEST_F(JobThreadTest, CommandWithoutHandlerIsReleasedExactlyOnce) {
  pool_->RegisterProcess(&client_, 13);
  int callbacks = 0;
  pool_->PostCommand(Command(14, 4, "nobody"));
  pool_->PostCommand(new qv::CMD_LambdaFunction<int*>([](int* n) { ++*n; }, 0, &callbacks));
  ASSERT_TRUE(pool_->Start(0));
  waiter_.Settle();
  EXPECT_THAT(TakeLog(), ElementsAre("attach client"));
  EXPECT_EQ(destroyed_.load(), 1);
  EXPECT_EQ(callbacks, 1);  // a deferred callback runs when the pool releases it
}

TEST_F(JobThreadTest, DefaultHandlerTakesUnfiledKindsAndGetsTimerRounds) {
  pool_->RegisterProcess(&match_, 14);
  pool_->RegisterProcess(&fallback_, 0);
  pool_->RegisterProcess(&client_, 13);
  pool_->PostCommand(Command(14, 4, "m"));
  pool_->PostCommand(Command(18, 2, "h"));
  pool_->PostCommand(Command(0, 1, "z"));
  ASSERT_TRUE(pool_->Start(0));
  waiter_.Settle();
  // The default handler is attached first, the others in ascending kind order.
  EXPECT_THAT(TakeLog(), ElementsAre("attach default", "attach client", "attach match",
                                     "match 14/4 m", "default 18/2 h", "default 0/1 z"));
  RunUntil(140);
  EXPECT_THAT(TakeLog(), ElementsAre("timer default 101", "timer client 101", "timer match 101"));
}

TEST_F(JobThreadTest, HandlerFiledUnderTwoKindsIsAttachedAndTimedPerKind) {
  pool_->RegisterProcess(&client_, 13);
  pool_->RegisterProcess(&client_, 18);
  ASSERT_TRUE(pool_->Start(0));
  RunUntil(140);
  EXPECT_THAT(TakeLog(), ElementsAre("attach client", "attach client", "timer client 101",
                                     "timer client 101"));
}

TEST_F(JobThreadTest, TimerSkipsTheFirstRoundThenFiresMoreThan100MsApart) {
  pool_->RegisterProcess(&client_, 13);
  ASSERT_TRUE(pool_->Start(0));
  RunUntil(150);
  // Rounds that commands bring in between neither fire the timer nor move its rounds.
  pool_->PostCommand(Command(13, 1, "between"));
  waiter_.Settle();
  RunUntil(210);
  pool_->PostCommand(Command(13, 2, "after", 5));
  RunUntil(400);
  // The first round (at the start) only records; 101 ms later is the first gap above 100 ms.
  EXPECT_THAT(TakeLog(), ElementsAre("attach client", "timer client 101", "client 13/1 between",
                                     "timer client 202", "client 13/2 after", "timer client 303"));
  EXPECT_EQ(waiter_.rounds_done(), 4u) << "the worker slept through to each due time";
}

TEST_F(JobThreadTest, ElapsedTimeSurvivesTheTickCounterWrapping) {
  clock_.SetTick(0xFFFFFFF0u);
  pool_->RegisterProcess(&client_, 13);
  ASSERT_TRUE(pool_->Start(0));
  pool_->PostCommand(Command(13, 1, "wrapped", 50));
  waiter_.Pass(40);
  EXPECT_THAT(TakeLog(), ElementsAre("attach client"));
  waiter_.Pass(20);  // the tick has gone past 2^32
  EXPECT_THAT(TakeLog(), ElementsAre("client 13/1 wrapped"));
  waiter_.Pass(80);
  EXPECT_THAT(TakeLog(), ElementsAre("timer client 101"));
}

TEST_F(JobThreadTest, StopEndsASleepingWorkerWithoutWaitingForItsDeadline) {
  pool_->RegisterProcess(&client_, 13);
  ASSERT_TRUE(pool_->Start(0));
  waiter_.Settle();
  pool_->Stop();
  pool_->WaitAndDestroy();  // joins: would hang if Stop did not wake the worker
  pool_ = nullptr;
  EXPECT_EQ(waiter_.rounds_done(), 0u);
  EXPECT_EQ(clock_.TickCount(), 0u);
}

TEST_F(JobThreadTest, DestroyingThePoolReleasesEveryQueuedCommand) {
  pool_->RegisterProcess(&client_, 13);
  ASSERT_TRUE(pool_->Start(0));
  pool_->PostCommand(Command(13, 2, "later", 60'000));
  waiter_.Settle();
  pool_->Stop();
  while (!pool_->exited())
    std::this_thread::yield();
  pool_->PostCommand(Command(13, 1, "never", 0));  // the worker has ended: stays queued
  Shutdown();
  EXPECT_THAT(TakeLog(), ElementsAre("attach client"));
  EXPECT_EQ(destroyed_.load(), 2);
}

TEST(JobThreadNeverStartedTest, DestroyReleasesQueuedCommands) {
  std::atomic<int> destroyed{0};
  auto* pool = new KJobThread();
  pool->PostCommand(new TracedCommand(13, 1, "", 0, &destroyed));
  pool->PostCommand(new TracedCommand(13, 1, "", 500, &destroyed));
  pool->WaitAndDestroy();
  EXPECT_EQ(destroyed.load(), 2);
}

// On the real clock and waiter: commands posted from other threads while the worker runs all
// arrive, and Stop ends and joins the worker.
TEST(JobThreadRealTimeTest, PostsFromManyThreadsAllArriveAndStopJoins) {
  class Counter : public ICmdProcess {
   public:
    bool OnAttach(uint32_t, IJobProcessPool*) override { return true; }
    void Reset() override {}
    void OnCommand(qv::CMD_base*, uint32_t) override {
      std::lock_guard<std::mutex> lock(mu);
      ++count;
      cv.notify_all();
    }
    void OnTimer(uint64_t, uint32_t) override {}
    std::mutex mu;
    std::condition_variable cv;
    int count = 0;
  } counter;

  constexpr int kThreads = 4;
  constexpr int kPerThread = 50;
  std::atomic<int> destroyed{0};
  auto* pool = new KJobThread();
  pool->RegisterProcess(&counter, 0);
  ASSERT_TRUE(pool->Start(0));
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        pool->PostCommand(new TracedCommand(13, 1, "", (i + t) % 3 == 0 ? 5 : 0, &destroyed));
      }
    });
  }
  for (auto& t : posters)
    t.join();
  {
    std::unique_lock<std::mutex> lock(counter.mu);
    ASSERT_TRUE(counter.cv.wait_for(lock, std::chrono::seconds(10),
                                    [&] { return counter.count == kThreads * kPerThread; }));
  }
  pool->Stop();
  pool->WaitAndDestroy();
  EXPECT_EQ(destroyed.load(), kThreads * kPerThread);
}

}  // namespace
