// The session, the request functions, the dispatch and the catalogue against the local gate.
// A small stand-in for the client frame carries the frames: one socket, a reader thread in the
// job thread's place, payloads ciphered with the session's key after a keyed hello.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "gateclient/client_frame/catalogue_glue.h"
#include "gateclient/client_frame/gate_dispatch.h"
#include "gateclient/client_frame/login_digest.h"
#include "gateclient/client_frame/net_result.h"
#include "gateclient/command/factories.h"
#include "gateclient/net/packet_frame.h"
#include "platform/net.h"
#include "testing/common/wait_until.h"
#include "testing/gate/hall_services.h"

namespace qvc {
namespace {

using namespace std::chrono_literals;
using testing_common::WaitUntil;
namespace hc = qv::hallclient;

// With no cipher the bytes pass through unchanged, as they do before a keyed hello or when the
// hello's key bit is clear.
std::string Transform(const Blowfish* cipher, const std::string& in, bool encrypt) {
  if (cipher == nullptr) return in;
  const std::vector<uint8_t> bytes(in.begin(), in.end());
  const std::vector<uint8_t> out = encrypt ? cipher->Encrypt(bytes) : cipher->Decrypt(bytes);
  return std::string(out.begin(), out.end());
}

// Thread-safe window: kinds and texts that reached it.
class Window : public NetResultPoster {
 public:
  // The window's copy of the data is made under mu_, and FinishNetResult is called after the lock
  // is released. Kind 5 records are kept as texts; all others are kept as kind, subid and
  // application session.
  bool PostToMainWindow(uint32_t, NetResultRecord* record) override {
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (record->command->kind == 5) {
        texts_.push_back(record->command->payload);
      } else {
        seen_.push_back({record->command->kind, record->command->subid, record->app_session});
      }
    }
    FinishNetResult(record);
    return true;
  }
  struct Seen {
    uint16_t kind, subid;
    uint64_t session;
  };
  std::vector<Seen> seen() {
    std::lock_guard<std::mutex> lock(mu_);
    return seen_;
  }
  bool HasText(const std::string& text) {
    std::lock_guard<std::mutex> lock(mu_);
    return std::find(texts_.begin(), texts_.end(), text) != texts_.end();
  }

 private:
  std::mutex mu_;
  std::vector<Seen> seen_;
  std::vector<std::string> texts_;
};

// Stands in for the frame's send path. requests_ and dispatch_ send through *this, and session_
// and publisher_ are declared before them so they already exist when they are passed in.
class MiniFrame : public GateSendPath {
 public:
  MiniFrame() : requests_(session_, *this, publisher_), dispatch_(session_, *this, publisher_) {
    dispatch_.RegisterDefaultFactories();
  }
  ~MiniFrame() override { Join(); }

  // Connects, resets the session and greets the gate; the reader runs until the gate closes.
  bool Connect(uint16_t port) {
    // Join first, so an earlier reader has ended and its socket is closed before fd_ is reused.
    Join();
    fd_ = platform::ConnectToLoopback(port);
    if (fd_ < 0) return false;
    // OnConnected comes before the hello, so the old key is gone and the hello is sent in clear.
    session_.OnConnected();
    requests_.SendHello();
    // The reader starts only after the hello is sent. From then on it is the only thread that
    // reads fd_.
    reader_ = std::thread([this] { ReadLoop(); });
    return true;
  }
  void Join() {
    // The reader leaves its loop only when a read fails, so Join blocks until the gate closes the
    // connection.
    if (reader_.joinable()) reader_.join();
    if (fd_ >= 0) platform::CloseSocket(fd_);
    fd_ = -1;
  }

  bool SendToGate(qv::CMD_base& command) override {
    gateframe::PacketFrame frame;
    frame.kind = command.kind;
    frame.subid = command.subid;
    std::string body;
    command.SerializeBody(&body);
    // Holding the shared_ptr keeps the schedule valid for this frame, even if a hello reply on the
    // reader thread replaces the cipher.
    std::shared_ptr<const Blowfish> cipher = session_.cipher();
    frame.payload = Transform(cipher.get(), body, true);
    std::string bytes;
    EXPECT_TRUE(gateframe::EncodeFrame(frame, &bytes));
    // Logins are sent from the reader thread and requests from the test thread, so write_mu_ keeps
    // their frames from interleaving on the socket.
    std::lock_guard<std::mutex> lock(write_mu_);
    return platform::SendAll(fd_, bytes.data(), bytes.size());
  }
  void SetNoReconnect() override { no_reconnect = true; }

  GateSession& session() { return session_; }
  GateRequests& requests() { return requests_; }
  GateDispatch& dispatch() { return dispatch_; }
  std::atomic<bool> no_reconnect{false};
  std::atomic<bool> closed{false};

 private:
  void ReadLoop() {
    for (;;) {
      uint8_t prefix[4];
      if (!platform::ReadExact(fd_, prefix, 4)) break;
      // The length prefix is big-endian; for example, bytes 00 00 01 02 give 258.
      const uint32_t length = prefix[0] << 24 | prefix[1] << 16 | prefix[2] << 8 | prefix[3];
      // A length above 1 MiB ends the loop, and so the connection.
      if (length > (1u << 20)) break;
      // DecodeFrame is given the whole frame, the four prefix bytes included.
      std::string bytes(reinterpret_cast<char*>(prefix), 4);
      bytes.resize(4 + length);
      if (!platform::ReadExact(fd_, bytes.data() + 4, length)) break;
      gateframe::PacketFrame frame;
      if (gateframe::DecodeFrame(bytes.data(), bytes.size(), &frame) !=
          gateframe::DecodeError::kNone)
        break;
      // The hello reply travels in clear; everything after a keyed one is ciphered.
      std::shared_ptr<const Blowfish> cipher = session_.cipher();
      const std::string payload =
          frame.subid == 8 ? frame.payload : Transform(cipher.get(), frame.payload, false);
      std::unique_ptr<qv::CMD_base> command(qv::CreateGateCommand(frame.subid, payload));
      // A subid with no command factory is skipped, and the loop reads on.
      if (command == nullptr) continue;
      if (frame.subid == 8) {
        // As the frame's hello handler does, with no link to key between the halves.
        session_.TakeHelloKeys(static_cast<qv::CmdHelloRsp*>(command.get())->message);
        // HelloDone's result goes straight to SendLogin. It carries a login only when StartLogin
        // was called before the reply arrived.
        requests_.SendLogin(session_.HelloDone());
      } else if (frame.subid == 3) {
        dispatch_.OnTransferData(*static_cast<qv::CmdTransferDataReq*>(command.get()));
      } else if (frame.subid == 5) {
        dispatch_.OnAuthInfo(static_cast<qv::CmdAuthInfo*>(command.get())->message);
      }
    }
    // Once reading ends for any reason, the dispatch is told of the disconnect before closed is
    // set, so a test that sees closed also sees the dispatch's handling of it.
    qv::CMD_base close(9, 1);
    dispatch_.OnGateDisconnected(&close);
    closed = true;
  }

  GateSession session_;
  Publisher publisher_;
  GateRequests requests_;
  GateDispatch dispatch_;
  std::mutex write_mu_;
  int fd_ = -1;
  std::thread reader_;
};

class ProtocolEndToEndTest : public ::testing::Test {
 public:
  // Net results reach window_ only while it is set as the main window poster. TearDown removes it
  // after the reader is joined.
  void SetUp() override {
    SetMainWindowPoster(&window_);
    ASSERT_TRUE(gate_.Start());
  }
  // The gate is stopped first so the reader's read fails; otherwise Join would wait forever.
  void TearDown() override {
    gate_.Stop();
    frame_.Join();
    SetMainWindowPoster(nullptr);
  }
  // Sets the reply the gate gives to the next hello.
  void Hello(uint32_t flags, uint32_t token, std::string key = "") {
    testgate::HelloReply hello;
    hello.rsp_flag = flags;
    hello.login_token = token;
    hello.key = std::move(key);
    hello.gate_addresses = {"127.0.0.1:9"};
    gate_.SetHelloReply(hello);
  }

  testgate::LocalGate gate_;
  testgate::HallServices services_{gate_};
  Window window_;
  MiniFrame frame_;
};

TEST_F(ProtocolEndToEndTest, HelloFlagsThenLoginWithTheDigestOfTheToken) {
  struct Case {
    uint32_t flags;
    uint32_t token_seen;  // the token the login carries
  };
  // The login carries the gate's token 0x2a only when flag bit 4 is set; with any other flags it
  // carries 0.
  for (const Case c : {Case{0, 0}, Case{1, 0}, Case{2, 0}, Case{4, 0x2a}, Case{7, 0x2a}}) {
    SCOPED_TRACE(c.flags);
    Hello(c.flags, 0x2a, "k3y");
    frame_.session().SetCredentials("alice", "secret");
    // StartLogin comes before Connect, so only the wish is recorded, and the login goes out from
    // HelloDone on the reader thread.
    frame_.requests().StartLogin();
    ASSERT_TRUE(frame_.Connect(gate_.port()));
    ASSERT_TRUE(WaitUntil([&] { return frame_.session().state() == GateSession::kLoggedIn; }));
    EXPECT_EQ(frame_.session().cipher() != nullptr, (c.flags & 1) != 0);
    EXPECT_EQ(frame_.session().gate_addresses().empty(), (c.flags & 2) == 0 &&
                                                             frame_.session().gate_addresses()
                                                                 .empty());
    std::vector<testgate::HallServices::LoginSeen> logins = services_.logins();
    ASSERT_FALSE(logins.empty());
    EXPECT_EQ(logins.back().token, c.token_seen);
    EXPECT_EQ(logins.back().password, MakeLoginDigest("secret", "alice", c.token_seen));
    gate_.CloseConnection(-1);
    ASSERT_TRUE(WaitUntil([&] { return frame_.closed.load(); }));
    frame_.Join();
    // closed is cleared so the next case waits for its own connection to end.
    frame_.closed = false;
  }
  // Token 0 gives the "00000000" suffix: the published vector of the unit tests.
  EXPECT_EQ(services_.logins().front().password, "c5e66428c76e0981b9d43187ad4b7ef5");
  // Five cases, so five logins: each hello produced exactly one.
  EXPECT_EQ(services_.logins().size(), 5u) << "one login per hello, none twice";
}

TEST_F(ProtocolEndToEndTest, EachLoginResultSetsTheState) {
  Hello(4, 1);
  frame_.session().SetCredentials("bob", "pw");
  // With no AuthInfo after login, the dispatch does not start the catalogue in this test.
  services_.SetAuthInfoOnLogin(false);
  for (int result : {1, 2, 3, 4, 5, 6, 0}) {
    services_.SetLoginResult(result);
    ASSERT_TRUE(frame_.Connect(gate_.port()));
    // Here StartLogin runs after Connect, so it may run before or after HelloDone. The
    // single-decision rule makes one login either way.
    frame_.requests().StartLogin();
    const int expected = result == 0 ? GateSession::kLoggedIn : GateSession::kLoginFailed;
    ASSERT_TRUE(WaitUntil([&] { return frame_.session().state() == expected; })) << result;
    EXPECT_TRUE(WaitUntil(
        [&] { return window_.HasText(result == 0 ? "收到登录结果:ok" : "收到登录结果:fail"); }));
    gate_.CloseConnection(-1);
    ASSERT_TRUE(WaitUntil([&] { return frame_.closed.load(); }));
    frame_.Join();
    frame_.closed = false;
  }
}

TEST_F(ProtocolEndToEndTest, AuthInfoRunsTheCatalogueThroughAVersionBump) {
  // A manual clock and waiter let the test step the catalogue's refresh rounds one at a time.
  platform::ManualClock clock;
  platform::ManualWaiter waiter(&clock);
  GatePlanListHost host(frame_.requests());
  PlanListCatalogue catalogue(&host, PlanListSettings{}, &clock, &waiter);
  frame_.dispatch().SetCatalogue(&catalogue);
  // Whatever happens, the connection's reader is gone and the refresh thread can end before
  // the catalogue goes.
  struct Cleanup {
    ProtocolEndToEndTest* test;
    platform::ManualWaiter* waiter;
    // cleanup is declared after catalogue, so it is destroyed first. It stops the gate, joins the
    // reader and opens the waiter, so the refresh thread can end before the catalogue is
    // destroyed.
    ~Cleanup() {
      test->gate_.Stop();
      test->frame_.Join();
      waiter->Open();
    }
  } cleanup{this, &waiter};
  services_.SetCatalogue({{21, 5, {{100, 1, {{7, 2, 1}, {8, 1, 2}}}}}, {22, 9, {}}});
  services_.SetCatalogueVersion(3);
  // Flags 4 with no key: the whole exchange stays in clear.
  Hello(4, 5, "");
  frame_.session().SetCredentials("carol", "pw");
  frame_.requests().StartLogin();
  ASSERT_TRUE(frame_.Connect(gate_.port()));
  // The plan list instance appears only after the gate's AuthInfo that follows the login.
  ASSERT_TRUE(WaitUntil([] { return PlanListInstance() != nullptr; })) << "AuthInfo after login";
  PlanList* list = PlanListInstance();
  waiter.Step(1);  // the first round asks for the groups
  ASSERT_TRUE(WaitUntil([&] {
    return list->FindStartPoints(7).has_value() && list->FindStartPoints(8).has_value();
  }));
  EXPECT_EQ(list->held_version(), 3u);
  EXPECT_EQ(list->current_group(), 21u) << "the first group of the reply is current";
  ASSERT_TRUE(list->FindPlan(8).has_value());
  EXPECT_EQ(list->FindStartPoints(7)->players, 6u);
  EXPECT_EQ(list->FindStartPoints(8)->signed_count, 2u);

  // A newer version: the next start-point reply resets the catalogue, which asks again.
  services_.SetCatalogueVersion(4);
  clock.Advance(31'000);
  waiter.Step(1);  // the refresh interval has passed: start points at version 4 arrive
  ASSERT_TRUE(WaitUntil([&] { return list->newest_version() == 4u; }));
  // Each poll steps the waiter once more, until the reset catalogue has asked again and holds
  // start points at version 4.
  ASSERT_TRUE(WaitUntil([&] {
    waiter.Step(1);
    return list->held_version() == 4u && list->FindStartPoints(7).has_value() &&
           list->FindStartPoints(7)->version == 4u;
  }));
  std::vector<uint32_t> asked = services_.group_requests();
  ASSERT_GE(asked.size(), 2u);
  EXPECT_EQ(asked.back(), 4u) << "the groups are asked for at the new version";

  // AuthInfo 0 stops the refresh thread.
  services_.SendAuthInfo(-1, 0);
  // Opening the waiter releases the refresh thread from its wait, so it can see the stop and end.
  waiter.Open();
  ASSERT_TRUE(WaitUntil([&] { return !list->running(); }));
}

TEST_F(ProtocolEndToEndTest, SignUpRoadEndsInTheJoinReplyOfTheNamedMatchService) {
  Hello(4, 7);
  services_.SetAuthInfoOnLogin(false);
  // Plan 7 maps to match service 55 and plan 8 to 66. Each join is recorded as a service and a
  // withdraw flag.
  services_.SetMatchDetail(7, 55);
  services_.SetMatchDetail(8, 66);
  services_.SetJoinResult(0, "欢迎");
  frame_.session().SetCredentials("dave", "pw");
  frame_.requests().StartLogin();
  ASSERT_TRUE(frame_.Connect(gate_.port()));
  ASSERT_TRUE(WaitUntil([&] { return frame_.session().state() == GateSession::kLoggedIn; }));
  // Details for plan 8 arrive without being asked for, and they must not cause a join with service
  // 66.
  services_.SendMatchDetail(-1, 8);  // another plan's details first: no join for them
  frame_.requests().SignUp(7);
  ASSERT_TRUE(WaitUntil([&] { return !services_.joins().empty(); }));
  // Signing up for plan 7 gives one join, with service 55 and no withdrawal.
  EXPECT_EQ(services_.joins(), (std::vector<std::pair<uint32_t, bool>>{{55, false}}));
  ASSERT_TRUE(WaitUntil([&] { return window_.HasText("报名成功"); }));
  EXPECT_TRUE(WaitUntil([&] { return window_.HasText("欢迎"); }));
  EXPECT_NE(frame_.dispatch().FindMatchDetail(7), nullptr);

  // The withdrawal goes to the same service, with the flag set.
  frame_.requests().SendJoinReq(55, true);  // withdraw
  ASSERT_TRUE(WaitUntil([&] { return services_.joins().size() == 2; }));
  EXPECT_TRUE(services_.joins()[1].second);
}

TEST_F(ProtocolEndToEndTest, PackWithABadMiddleEntryAndALoginElsewhere) {
  Hello(4, 7, "k3y");
  services_.SetAuthInfoOnLogin(false);
  frame_.session().SetCredentials("erin", "pw");
  frame_.requests().StartLogin();
  ASSERT_TRUE(frame_.Connect(gate_.port()));
  ASSERT_TRUE(WaitUntil([&] { return frame_.session().state() == GateSession::kLoggedIn; }));
  ASSERT_TRUE(WaitUntil([&] {
    for (const Window::Seen& s : window_.seen()) {
      if (s.kind == 13 && s.subid == 2) return true;
    }
    return false;
  })) << "the login reply reached the window";
  // The count is taken only after the login reply reached the window, so the count compared below
  // covers just the pack's entries.
  const size_t before = window_.seen().size();
  hc::GetMatchDetailRsp detail;
  detail.set_plan_id(3);
  qv::matchclient::JoinRsp join;
  join.set_join_result(qv::matchclient::JoinRsp::JOIN_RESULT_ACCEPTED);
  // The pack holds three entries, and the middle one's bytes do not parse. Its application session
  // is 4242.
  services_.SendPacked(-1,
                       {{18, 14, detail.SerializeAsString()},
                        {18, 14, "\xff\xff"},
                        {14, 4, join.SerializeAsString()}},
                       4242, 13, 3);
  ASSERT_TRUE(WaitUntil([&] { return window_.seen().size() >= before + 2; }));
  std::vector<Window::Seen> seen = window_.seen();
  // Exactly two entries reach the window, in pack order: kind 18, then kind 14.
  ASSERT_EQ(seen.size(), before + 2) << "the bad entry and the pack itself never reach it";
  EXPECT_EQ(seen[before].kind, 18);
  EXPECT_EQ(seen[before + 1].kind, 14);
  EXPECT_EQ(seen[before].session, 4242u);

  services_.SendAnotherLogin(-1);
  // A login elsewhere makes the dispatch call SetNoReconnect on the send path.
  ASSERT_TRUE(WaitUntil([&] { return frame_.no_reconnect.load(); }));
  EXPECT_TRUE(WaitUntil([&] { return window_.HasText("被顶号了."); }));
  gate_.CloseConnection(-1);
  ASSERT_TRUE(WaitUntil([&] { return frame_.closed.load(); }));
  // After the close the state is back to no connection.
  EXPECT_EQ(frame_.session().state(), GateSession::kNoConnection);
}

TEST_F(ProtocolEndToEndTest, AfterAReconnectTheSameUserLogsInAgainWithTheNewToken) {
  services_.SetAuthInfoOnLogin(false);
  frame_.session().SetCredentials("fay", "pw");
  // The wish is recorded before anything else and survives the reconnect, so the second hello logs
  // in again without another StartLogin.
  frame_.requests().StartLogin();
  Hello(4, 100);
  ASSERT_TRUE(frame_.Connect(gate_.port()));
  ASSERT_TRUE(WaitUntil([&] { return frame_.session().state() == GateSession::kLoggedIn; }));
  gate_.CloseConnection(-1);
  ASSERT_TRUE(WaitUntil([&] { return frame_.closed.load(); }));
  Hello(4, 200);
  ASSERT_TRUE(frame_.Connect(gate_.port()));
  // The check waits for the second login to arrive before checking the state, because the state
  // goes back to 1 on reconnect and only reaches 5 again after this login's reply.
  ASSERT_TRUE(WaitUntil([&] { return services_.logins().size() == 2; }));
  ASSERT_TRUE(WaitUntil([&] { return frame_.session().state() == GateSession::kLoggedIn; }));
  EXPECT_EQ(services_.logins()[1].token, 200u);
  // Tokens 100 and 200 give different digests for the same user.
  EXPECT_NE(services_.logins()[0].password, services_.logins()[1].password);
}

}  // namespace
}  // namespace qvc
