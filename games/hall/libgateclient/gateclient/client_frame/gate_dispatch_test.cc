/*
 * Drives GateDispatch through OnTransferData with real serialized messages. One shared list
 * records the order in which the publisher, plan manager, catalogue and window are reached. The
 * fixture wires a single OrderRecorder as both plan manager and catalogue, plus a standing
 * publisher subscription and a window recorder, to that list, and registers the default factories.
 * Cases cover order per kind, refused ids, packs, kept details, login state, logout and join
 * traces, auth info and factories added from another thread.
 */
#include "gateclient/client_frame/gate_dispatch.h"

#include <gtest/gtest.h>

#include "gateclient/client_frame/protocol_test_support.h"

namespace qvc {
namespace {

using testing_support::LogCapture;
using testing_support::RecordingLink;
using testing_support::WindowRecorder;

// Appends a name for every command it receives.
class OrderRecorder : public PlanManagerSink, public CatalogueSink {
 public:
  // Holds a reference to the fixture's list, which must outlive the recorder.
  explicit OrderRecorder(std::vector<std::string>& order) : order_(order) {}
  void OnClientCmd(qv::CMD_base*, uint64_t) override { order_.push_back("plans13"); }
  void OnMatchClientCmd(qv::CMD_base*, uint64_t) override { order_.push_back("plans14"); }
  void OnHallClientCmd(qv::CMD_base*, uint64_t) override { order_.push_back("plans18"); }
  // Both connect and close arrive through OnNetworkCmd, so a connect is recorded as plans-close
  // too.
  void OnNetworkCmd(qv::CMD_base*) override { order_.push_back("plans-close"); }
  void HandleHallCommand(qv::CMD_base*) override { order_.push_back("catalogue"); }
  void StartRefreshing() override { order_.push_back("start"); }
  void StopRefreshing() override { order_.push_back("stop"); }

 private:
  std::vector<std::string>& order_;
};

// RecordPublished is a plain function for the subscription, so it reaches the fixture's list
// through this global. SetUp sets it and TearDown clears it.
std::vector<std::string>* g_order = nullptr;
int RecordPublished(qv::CMD_base*) {
  if (g_order != nullptr) g_order->push_back("publisher");
  return 0;
}

template <typename Command>
std::string Bytes(const Command& command) {
  return command.message.SerializeAsString();
}

std::unique_ptr<qv::CmdTransferDataReq> Transfer(uint32_t kind, uint32_t subid, std::string data,
                                                 uint64_t session = 31) {
  auto transfer = std::make_unique<qv::CmdTransferDataReq>();
  transfer->message.set_data_cmd_kind(kind);
  transfer->message.set_data_cmd_subid(subid);
  transfer->message.set_data(std::move(data));
  transfer->message.set_att_appid(44);
  transfer->message.set_att_apptype(10);
  transfer->message.set_att_sessionid(session);
  return transfer;
}

std::string DetailBytes(uint32_t plan, uint32_t app_id) {
  qv::CmdGetMatchDetailRsp detail;
  detail.message.set_plan_id(plan);
  detail.message.set_app_id(app_id);
  return Bytes(detail);
}

class GateDispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LogCapture::Install();
    SetMainWindowPoster(&window_);
    dispatch_.RegisterDefaultFactories();
    dispatch_.SetPlanManager(&sinks_);
    dispatch_.SetCatalogue(&sinks_);
    window_.order = &order_;
    g_order = &order_;
    auto* standing = new SubscribeCommand(&RecordPublished);
    // Kept subscribed, it records every published command rather than one; the pack test counts
    // two.
    standing->SetKeepSubscribed(true);
    publisher_.Subscribe(standing, 0, 0);
  }
  void TearDown() override {
    SetMainWindowPoster(nullptr);
    g_order = nullptr;
  }
  void Receive(std::unique_ptr<qv::CmdTransferDataReq> transfer) {
    dispatch_.OnTransferData(*transfer);
  }

  std::vector<std::string> order_;
  OrderRecorder sinks_{order_};
  WindowRecorder window_;
  GateSession session_;
  RecordingLink link_;
  Publisher publisher_;
  // Member order matters. order_ comes before sinks_, which refers to it, and session_, link_ and
  // publisher_ come before dispatch_, which holds references to all three.
  GateDispatch dispatch_{session_, link_, publisher_};
};

TEST_F(GateDispatchTest, EachKindReachesItsReceiversInOrder) {
  struct Case {
    uint16_t kind, subid;
    std::string bytes;
    std::vector<std::string> order;
  };
  qv::CmdLogoutRsp logout;
  logout.message.set_logout_reason(qv::client::LogoutRsp::Normal);
  qv::CmdJoinRsp join;
  join.message.set_join_result(qv::matchclient::JoinRsp::JOIN_RESULT_3);
  // Kind 13 and 14 skip the catalogue, kind 18 reaches the catalogue before the plan manager, and
  // kind 23 has a factory but no dispatch case, so only the publisher and the window see it.
  const Case cases[] = {
      {13, 4, Bytes(logout), {"publisher", "plans13", "window"}},
      {14, 4, Bytes(join), {"publisher", "plans14", "window"}},
      {18, 14, DetailBytes(5, 1), {"publisher", "catalogue", "plans18", "window"}},
      {23, 2, "", {"publisher", "window"}},
  };
  for (const Case& c : cases) {
    order_.clear();
    window_.seen.clear();
    Receive(Transfer(c.kind, c.subid, c.bytes, 99));
    EXPECT_EQ(order_, c.order) << c.kind;
    ASSERT_EQ(window_.seen.size(), 1u) << c.kind;
    // Session 99 was set on the transfer, so this checks that the window is given the transfer's
    // att_sessionid.
    EXPECT_EQ(window_.seen[0].app_session, 99u);
  }
  EXPECT_FALSE(link_.no_reconnect) << "a normal logout lets the link reconnect";
}

TEST_F(GateDispatchTest, UnknownOrOversizedIdsAreDroppedAndOnlyAMissingFactoryIsLogged) {
  struct Case {
    uint32_t kind, subid;
    size_t level4_records;
  };
  // The oversized cases check the 16-bit limit. 0x10000 + 18 is 65554, above 65535, so it is
  // refused and logged rather than read as kind 18. A subid the factory refuses gives null with no
  // log, hence 0 for the last case.
  const Case cases[] = {
      {99, 1, 1},               // no factory
      {0x10000 + 18, 14, 1},    // would truncate to 18: refused, not read as kind 18
      {18, 0x10000 + 14, 1},    // likewise for the subid
      {18, 200, 0},             // a subid the factory refuses: silent
  };
  for (const Case& c : cases) {
    LogCapture::Records().clear();
    order_.clear();
    Receive(Transfer(c.kind, c.subid, DetailBytes(5, 1)));
    EXPECT_TRUE(order_.empty()) << c.kind << "/" << c.subid;
    EXPECT_TRUE(window_.seen.empty());
    size_t level4 = 0;
    for (const LogCapture::Record& r : LogCapture::Records()) level4 += r.level == 4;
    EXPECT_EQ(level4, c.level4_records) << c.kind << "/" << c.subid;
  }
}

TEST_F(GateDispatchTest, PackEntriesAreDispatchedInOrderSkippingBadOnesAndUsingTheShortestList) {
  qv::CmdPackedMessage pack;
  pack.message.set_att_sessionid(777);
  pack.message.set_my_appid(3);
  pack.message.set_my_apptype(13);
  // The second entry (kind 99) has no factory and is skipped. With only three data strings, the
  // fourth entry is never tried.
  const std::pair<uint32_t, uint32_t> ids[] = {{18, 14}, {99, 1}, {14, 4}, {18, 14}};
  for (auto [kind, subid] : ids) {
    pack.message.add_cmd_kind(kind);
    pack.message.add_cmd_subid(subid);
  }
  qv::CmdJoinRsp join;
  join.message.set_join_result(qv::matchclient::JoinRsp::JOIN_RESULT_ACCEPTED);
  pack.message.add_cmd_data(DetailBytes(1, 9));
  pack.message.add_cmd_data("");
  pack.message.add_cmd_data(Bytes(join));  // the fourth kind/subid has no data: not used
  // The pack travels in a kind-13 transfer with session 5, but its entries take the pack's session
  // 777, appid 3 and apptype 13.
  Receive(Transfer(13, 12, Bytes(pack), 5));
  ASSERT_EQ(window_.seen.size(), 2u) << "the pack itself never reaches the window";
  EXPECT_EQ(window_.seen[0].kind, 18);
  EXPECT_EQ(window_.seen[1].kind, 14);
  EXPECT_EQ(window_.seen[0].app_session, 777u);
  EXPECT_EQ(window_.seen[1].app_session, 777u);
  EXPECT_EQ(dispatch_.app_session(), 777u);
  auto detail = dispatch_.FindMatchDetail(1);
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->routing.appid, 3u);
  EXPECT_EQ(detail->routing.apptype, 13u);
  // The publisher sees the two built entries and not the pack itself.
  EXPECT_EQ(std::count(order_.begin(), order_.end(), "publisher"), 2);
}

TEST_F(GateDispatchTest, LaterDetailsReplaceEarlierOnesAndAHeldReferenceOutlivesThem) {
  Receive(Transfer(18, 14, DetailBytes(5, 1)));
  CommandRef<qv::CmdGetMatchDetailRsp> first = dispatch_.FindMatchDetail(5);
  ASSERT_NE(first, nullptr);
  // The second reply for plan 5 replaces the first in the map, while first still holds a reference
  // of its own.
  Receive(Transfer(18, 14, DetailBytes(5, 2)));
  CommandRef<qv::CmdGetMatchDetailRsp> second = dispatch_.FindMatchDetail(5);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->message.app_id(), 2u);
  EXPECT_EQ(first->message.app_id(), 1u) << "the window's reference keeps the replaced reply";
  EXPECT_EQ(dispatch_.FindMatchDetail(6), nullptr);
  Receive(Transfer(18, 14, DetailBytes(0, 3)));  // plan 0 is not kept
  EXPECT_EQ(dispatch_.FindMatchDetail(0), nullptr);
}

TEST_F(GateDispatchTest, LoginResultsSetTheSessionState) {
  // 1000 is outside the listed results; every nonzero result, this one included, must count as a
  // failure.
  for (int result : {0, 1, 2, 3, 4, 5, 6, 1000}) {
    qv::CmdLoginRsp reply;
    reply.message.set_login_result(static_cast<qv::client::LoginRsp::Result>(result));
    reply.message.set_user_id(88);
    Receive(Transfer(13, 2, Bytes(reply)));
    EXPECT_EQ(session_.state(), result == 0 ? GateSession::kLoggedIn : GateSession::kLoginFailed)
        << result;
    EXPECT_EQ(window_.texts.back(), result == 0 ? "收到登录结果:ok" : "收到登录结果:fail");
  }
}

TEST_F(GateDispatchTest, AnotherLoginStopsReconnectingAndJoinResultsAreTraced) {
  qv::CmdLogoutRsp logout;
  logout.message.set_logout_reason(qv::client::LogoutRsp::AnotherLogin);
  // Subid 4 in kind 13 is the logout reply; AnotherLogin must turn reconnecting off.
  Receive(Transfer(13, 4, Bytes(logout)));
  EXPECT_TRUE(link_.no_reconnect);
  EXPECT_EQ(window_.texts.back(), "被顶号了.");

  qv::CmdJoinRsp join;
  join.message.set_join_result(qv::matchclient::JoinRsp::JOIN_RESULT_ACCEPTED);
  Receive(Transfer(14, 4, Bytes(join)));
  EXPECT_EQ(window_.texts.back(), "报名成功");
  join.message.set_join_result(qv::matchclient::JoinRsp::JOIN_RESULT_7);
  join.message.set_result_info("名额已满");
  Receive(Transfer(14, 4, Bytes(join)));
  ASSERT_GE(window_.texts.size(), 2u);
  // The failure trace comes before the result text, so the last two texts are checked in that
  // order.
  EXPECT_EQ(window_.texts[window_.texts.size() - 2], "报名失败");
  EXPECT_EQ(window_.texts.back(), "名额已满");
}

TEST_F(GateDispatchTest, AuthInfoStartsAndStopsTheCatalogueAndConnectionChangesReachThePlanManager) {
  qv::gate::AuthInfo info;
  info.set_user_id(5);
  dispatch_.OnAuthInfo(info);
  info.set_user_id(0);
  dispatch_.OnAuthInfo(info);
  EXPECT_EQ(order_, (std::vector<std::string>{"start", "stop"}));

  // A dispatch with no sinks set, so OnAuthInfo and OnGateConnected must return without effect.
  GateDispatch bare(session_, link_, publisher_);
  bare.OnAuthInfo(info);  // no catalogue: nothing to stop, nothing breaks

  order_.clear();
  // Raises the state first, so the disconnect has a state to reset to no connection.
  session_.OnConnected();
  qv::CMD_base close(9, 1);
  dispatch_.OnGateDisconnected(&close);
  EXPECT_EQ(session_.state(), GateSession::kNoConnection);
  EXPECT_EQ(order_, std::vector<std::string>{"plans-close"});

  order_.clear();
  qv::CMD_base come(9, 0);
  dispatch_.OnGateConnected(&come);
  bare.OnGateConnected(&come);  // no plan manager: nobody to tell
  // The connect reaches the plan manager through OnNetworkCmd, which the recorder names
  // plans-close; bare adds nothing.
  EXPECT_EQ(order_, std::vector<std::string>{"plans-close"});
}

TEST_F(GateDispatchTest, FactoriesAddedFromTheWindowThreadWhileTheJobThreadReceives) {
  // Replaces the same kind's factory over and over from a second thread while this thread builds
  // commands, so both sides work on factories_ together under factories_mu_.
  std::thread window([&] {
    for (int i = 0; i < 200; ++i) dispatch_.AddFactory(159, &qv::CreateCaptchaCommand);
  });
  for (int i = 0; i < 200; ++i) {
    qv::CMD_base* made = dispatch_.CreateCommandByKind(18, 14, DetailBytes(1, 1));
    ASSERT_NE(made, nullptr);
    // A command built directly has no releaser, so it is deleted rather than released.
    delete made;
  }
  window.join();
  qv::CMD_base* captcha = dispatch_.CreateCommandByKind(159, 2, "");
  ASSERT_NE(captcha, nullptr);
  EXPECT_EQ(captcha->kind, 159);
  delete captcha;
}

}  // namespace
}  // namespace qvc
