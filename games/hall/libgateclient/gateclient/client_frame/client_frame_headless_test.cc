// The client frame run headless: a manual clock and waiter let its job thread's time pass by hand
// and a scripted agent plays the gate, so the heartbeat, the silence check and reconnecting are
// checked at exact times, without TCP and without waiting.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "gate/gate.pb.h"
#include "gateclient/client_frame/client_frame.h"
#include "gateclient/client_frame/testing/scripted_agent.h"
#include "gateclient/log/log_sink_list.h"
#include "interface/command_ids.h"
#include "platform/waiter.h"
#include "testing/common/temp_folder.h"

namespace qvc {
namespace {

using testing::ScriptedJobAgent;
constexpr uint16_t kGate = qv::cmd::kKindGate;
constexpr uint16_t kPulse = qv::cmd::gate::kPulseReq;
constexpr uint16_t kHello = qv::cmd::gate::kHelloReq;
constexpr uint16_t kHelloReply = qv::cmd::gate::kHelloRsp;
// The clock's time one of Rounds' steps lets pass.
constexpr uint32_t kRoundMs = 20;
// Rounds after which the job thread has surely given the frame a timer round (one comes when
// more than 100 ms of the clock passed since the last).
constexpr int kTimerRoundPolls = 7;

// A frame on a manual clock whose job thread's time passes only when the test lets it.
class HeadlessFrame {
 public:
  explicit HeadlessFrame(const std::string& client_ini = "[main]\n") {
    EXPECT_TRUE(testing_common::PutFile(folder_.path(), "client.ini", client_ini));
    EXPECT_TRUE(
        testing_common::PutFile(folder_.path(), "addr.ini", "[ADDR]\naddr_00=gate.test:7001\n"));
    ClientFrameOptions options;
    options.clock = &clock;
    options.job_clock = &clock;
    options.job_waiter = &waiter_;
    options.make_agent = agent.Maker();
    options.client_ini = folder_.Sub("client.ini");
    options.addr_ini = folder_.Sub("addr.ini");
    frame = std::make_unique<ClientFrame>(options);
  }
  ~HeadlessFrame() {
    waiter_.Open();  // the stopping job thread must not wait for a step
    frame->Stop();
  }

  // Lets `polls` times 20 ms of the clock pass, with every round of the job thread due meanwhile
  // (what was posted before runs first).
  void Rounds(int polls) { waiter_.Pass(static_cast<uint32_t>(polls) * kRoundMs); }

  // Starts the frame and opens its first connection: the connect is due 100 ms after the start.
  void StartConnected() {
    ASSERT_TRUE(frame->Start());
    Rounds(5);
    ASSERT_EQ(agent.connects().size(), 1u);
    agent.AnswerConnect(true);
    Rounds(1);
    ASSERT_TRUE(frame->connected());
  }

  // The gate's side ends the connection and the frame dials and gets the next one.
  void Reconnected() {
    const size_t before = agent.connects().size();
    agent.CloseConnection();
    Rounds(1);
    ASSERT_FALSE(frame->connected());
    Rounds(3);  // the reconnect is due 50 ms after the close
    ASSERT_EQ(agent.connects().size(), before + 1);
    agent.AnswerConnect(true);
    Rounds(1);
    ASSERT_TRUE(frame->connected());
  }

  // Moves the clock on and gives the frame a timer round at the new time.
  void Pass(uint32_t ms) {
    clock.Advance(ms);
    Rounds(1);
  }

  int64_t now() const { return clock.WallSeconds(); }

  ScriptedJobAgent agent;
  platform::ManualClock clock;
  std::unique_ptr<ClientFrame> frame;

 private:
  testing_common::TempFolder folder_{"tvx_headless_frame"};
  platform::ManualWaiter waiter_{&clock};
};

TEST(ClientFrameHeadlessTest, SilenceAndHeartbeatRounds) {
  struct Step {
    uint32_t advance_ms;
    bool gate_sends_first;  // a frame from the gate just before the clock moves on
    size_t pulses;          // pulses sent so far
    bool kicked;            // the frame dropped the connection by now
  };
  struct Case {
    const char* name;
    const char* client_ini;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"silent past the limit: kicked in the first round that sends a heartbeat",
       "[main]\ntimedisconn=25\n",
       {{26'000, false, 1, true}}},
      {"the silence check rides on the heartbeat: at 25 s no pulse is due, at 30 s one is",
       "[main]\ntimedisconn=25\n",
       {{15'000, false, 1, false}, {10'000, false, 1, false}, {5'000, false, 2, true}}},
      {"a gate that talks is kept; pulses every 15 s",
       "[main]\n",
       {{10'000, true, 0, false},
        {10'000, true, 1, false},
        {10'000, true, 1, false},
        {10'000, true, 2, false}}},
      {"heartbeat off: no pulse and never a kick",
       "[main]\n发送心跳=0\n",
       {{60'000, false, 0, false}, {60'000, false, 0, false}}},
      {"a longer limit",
       "[main]\ntimedisconn=40\n",
       {{30'000, false, 1, false}, {15'000, false, 2, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessFrame t(c.client_ini);
    t.StartConnected();
    t.Rounds(kTimerRoundPolls);  // the first timer round on the connection starts the schedule
    int step = 0;
    for (const Step& s : c.steps) {
      SCOPED_TRACE("step " + std::to_string(step++));
      if (s.gate_sends_first) {
        // Any frame counts as a sign of life, whatever its kind.
        t.agent.SendFrame(99, 1, "");
        t.Rounds(1);
      }
      t.Pass(s.advance_ms);
      EXPECT_EQ(t.agent.CountSent(kGate, kPulse), s.pulses);
      EXPECT_EQ(!t.agent.kicks().empty(), s.kicked);
    }
  }
}

TEST(ClientFrameHeadlessTest, AKickedConnectionIsDialledAgainAtTheSameGate) {
  HeadlessFrame t("[main]\ntimedisconn=25\n");
  t.StartConnected();
  t.Rounds(kTimerRoundPolls);
  t.Pass(26'000);
  ASSERT_EQ(t.agent.kicks(), std::vector<uint64_t>{1});
  EXPECT_FALSE(t.frame->connected());
  t.Rounds(1);  // the close report
  t.Rounds(3);  // the reconnect, 50 ms later
  const std::vector<ScriptedJobAgent::Connect> connects = t.agent.connects();
  ASSERT_EQ(connects.size(), 2u);
  EXPECT_EQ(connects[1].host, "gate.test");
  EXPECT_EQ(connects[1].port, 7001u);
  t.agent.AnswerConnect(true);
  t.Rounds(1);
  EXPECT_EQ(t.agent.CountSent(kGate, kHello, connects[1].connid), 1u) << "hello again";
}

// One 15-second schedule across reconnections: a connection made between two pulses neither
// delays the next pulse nor starts a schedule of its own.
TEST(ClientFrameHeadlessTest, TheHeartbeatKeepsItsScheduleAcrossAReconnection) {
  HeadlessFrame t;
  t.StartConnected();
  t.Rounds(kTimerRoundPolls);
  const int64_t first = t.now();  // the schedule's start
  t.Pass(10'000);
  EXPECT_EQ(t.agent.CountSent(kGate, kPulse), 0u);

  t.Reconnected();
  const uint64_t second_connection = t.agent.open_connid();
  t.Pass(5'000);
  ASSERT_EQ(t.now() - first, 15);
  EXPECT_EQ(t.agent.CountSent(kGate, kPulse, second_connection), 1u)
      << "the pulse is due 15 s after the last one, not 15 s after the reconnection";

  t.Pass(15'000);
  std::vector<uint32_t> pulse_times;
  for (const ScriptedJobAgent::Sent& s : t.agent.sent()) {
    if (s.kind != kGate || s.subid != kPulse)
      continue;
    qv::gate::PulseReq pulse;
    ASSERT_TRUE(pulse.ParseFromString(s.payload));
    pulse_times.push_back(pulse.my_speed());
  }
  EXPECT_EQ(pulse_times, (std::vector<uint32_t>{static_cast<uint32_t>(first + 15),
                                                static_cast<uint32_t>(first + 30)}));
  EXPECT_TRUE(t.agent.kicks().empty());
}

TEST(ClientFrameHeadlessTest, ARefusedConnectIsRetriedAndNothingIsSentMeanwhile) {
  HeadlessFrame t;
  ASSERT_TRUE(t.frame->Start());
  t.Rounds(5);
  ASSERT_EQ(t.agent.connects().size(), 1u);
  t.agent.AnswerConnect(false);
  t.Rounds(1);
  EXPECT_FALSE(t.frame->connected());
  EXPECT_FALSE(t.frame->connecting());
  qv::CmdHelloReq hello;
  EXPECT_FALSE(t.frame->SendToGate(&hello));
  t.Rounds(3);
  EXPECT_EQ(t.agent.connects().size(), 2u) << "retried 50 ms after the refusal";
  EXPECT_TRUE(t.agent.sent().empty());
}

// Every record of the process's log, whatever its level.
std::mutex g_log_mu;
std::vector<std::string> g_log;
void KeepRecord(int level, const char* text, const char*, int) {
  std::lock_guard<std::mutex> lock(g_log_mu);
  g_log.push_back(std::to_string(level) + " " + text);
}
std::vector<std::string> TakeLog() {
  std::lock_guard<std::mutex> lock(g_log_mu);
  return std::exchange(g_log, {});
}
size_t CountStartingWith(const std::vector<std::string>& lines, const std::string& start) {
  size_t n = 0;
  for (const std::string& line : lines)
    n += line.rfind(start, 0) == 0 ? 1 : 0;
  return n;
}

// A gate that is gone for a minute: every connect refused. The hall dials it at most 25 times,
// logs the first attempt and that the gate is down (at every level, nothing per attempt after
// that); once the gate is back the hall is connected within the longest wait and a second, and
// after that connection's hello a lost link is dialled again at the first wait.
TEST(ClientFrameHeadlessTest, AGateThatStaysDownIsDialledWithRestraintAndLoggedOnce) {
  GetLogSinkList().Add(&KeepRecord, kLogDetail);
  HeadlessFrame t;
  TakeLog();
  ASSERT_TRUE(t.frame->Start());
  const uint32_t start = t.clock.TickCount();
  size_t refused = 0;
  while (t.clock.TickCount() - start < 60'000) {
    t.Rounds(1);
    if (t.agent.connects().size() > refused) {
      ASSERT_EQ(t.agent.connects().size(), refused + 1) << "one attempt at a time";
      t.agent.AnswerConnect(false);
      ++refused;
    }
  }
  EXPECT_LE(refused, 25u);
  EXPECT_GE(refused, 15u);
  const std::vector<std::string> down = TakeLog();
  EXPECT_EQ(CountStartingWith(down, "2 重联gate ing"), 1u);
  EXPECT_EQ(CountStartingWith(down, "2 连接地址="), 1u);
  EXPECT_EQ(CountStartingWith(down, "2 连接gate :0"), 1u);
  EXPECT_EQ(CountStartingWith(down, "2 连接gate失败"), 1u);
  EXPECT_LE(down.size(), 5u) << "at most one line a minute besides";

  // The gate is back: the next attempt is answered.
  const uint32_t back = t.clock.TickCount();
  while (t.agent.connects().size() == refused) {
    t.Rounds(1);
    ASSERT_LE(t.clock.TickCount() - back, kReconnectMaxDelayMs + 1'000) << "no attempt";
  }
  t.agent.AnswerConnect(true);
  t.Rounds(1);
  t.agent.SendFrame(kGate, kHelloReply, qv::gate::HelloRsp().SerializeAsString());
  t.Rounds(1);
  EXPECT_TRUE(t.frame->connected());
  EXPECT_EQ(t.frame->session().state(), GateSession::kHelloDone);
  EXPECT_LE(t.clock.TickCount() - back, kReconnectMaxDelayMs + 1'000);
  EXPECT_EQ(CountStartingWith(TakeLog(), "2 gate已恢复"), 1u);

  // The hello reset the waits: a lost connection is dialled again 50 ms later.
  t.Reconnected();
}

// The frame tells each request the connection it left on, and a reply carries the connection
// it came on: a sign-up whose connection is lost before the details arrive joins nothing when
// details for its plan come on the next connection (another request's answer); one made on the
// new connection joins.
TEST(ClientFrameHeadlessTest, ASignUpLostWithItsConnectionJoinsNothingOnTheNext) {
  HeadlessFrame t;
  t.StartConnected();
  auto hello_done = [&t] {
    t.agent.SendFrame(kGate, kHelloReply, qv::gate::HelloRsp().SerializeAsString());
    t.Rounds(1);
    ASSERT_EQ(t.frame->session().state(), GateSession::kHelloDone);
  };
  auto details_arrive = [&t] {
    qv::hallclient::GetMatchDetailRsp detail;
    detail.set_plan_id(7);
    qv::hallclient::TitleMatchItem item;
    item.set_app_id(41);
    detail.set_detail_titlematch(item.SerializeAsString());
    t.agent.SendTransfer(qv::cmd::kKindHallClient, qv::CmdGetMatchDetailRsp::kSubId,
                         detail.SerializeAsString());
    t.Rounds(1);
  };
  auto joins = [&t] {
    size_t n = 0;
    for (const qv::gate::TransferDataReq& sent : t.agent.TransfersSent())
      n += sent.data_cmd_kind() == qv::cmd::kKindMatchClient &&
                   sent.data_cmd_subid() == qv::cmd::matchclient::kJoinReq
               ? 1
               : 0;
    return n;
  };
  ASSERT_NO_FATAL_FAILURE(hello_done());

  EXPECT_TRUE(t.frame->requests().SignUp(7));
  ASSERT_NO_FATAL_FAILURE(t.Reconnected());
  ASSERT_NO_FATAL_FAILURE(hello_done());
  details_arrive();
  EXPECT_EQ(joins(), 0u);

  EXPECT_TRUE(t.frame->requests().SignUp(7));
  details_arrive();
  EXPECT_EQ(joins(), 1u);
}

}  // namespace
}  // namespace qvc
