/*
 * Tests GateRequests against a RecordingLink, which records what would go to the gate, and a real
 * Publisher, with log capture installed before each test. PublishDetail feeds detail replies
 * through the publisher, stamped with the link's current connection. Joins drains the recorded
 * transfers and keeps only join requests, so sign-up tests can move the link's connid between the
 * click and the reply. The tests check the routing and payload of each request. They also check
 * that gate-level commands and sends while the link is down never leave and are never logged as
 * sent, and that log records never hold the password or its digest.
 */
#include "gateclient/client_frame/client_functions.h"

#include <gtest/gtest.h>

#include "gateclient/client_frame/login_digest.h"
#include "gateclient/client_frame/protocol_test_support.h"

namespace qvc {
namespace {

using testing_support::LogCapture;
using testing_support::RecordingLink;

class ClientFunctionsTest : public ::testing::Test {
 protected:
  void SetUp() override { LogCapture::Install(); }

  // A GetMatchDetailRsp as the dispatch publishes it, received on the link's connection.
  void PublishDetail(uint32_t plan, std::optional<uint32_t> app_id) {
    qv::CmdGetMatchDetailRsp detail;
    // Stamping the reply with the link's connid is what SignUpSubscriber compares against the
    // connection its request left on, so calling SetConnid before publishing simulates a reply on
    // a later connection.
    detail.routing.connid = link_.connid();
    detail.message.set_plan_id(plan);
    // With nullopt, detail_titlematch stays unset, so the subscriber ends without sending any
    // join.
    if (app_id) {
      qv::hallclient::TitleMatchItem item;
      item.set_app_id(*app_id);
      detail.message.set_detail_titlematch(item.SerializeAsString());
    }
    publisher_.Publish(&detail);
  }
  // The JoinReqs sent, with the app id they were routed to.
  std::vector<std::pair<uint32_t, qv::matchclient::JoinReq>> Joins() {
    std::vector<std::pair<uint32_t, qv::matchclient::JoinReq>> joins;
    // Each take returns only what was sent since the previous one, so earlier detail requests and
    // joins never show up twice.
    for (const qv::gate::TransferDataReq& t : link_.TakeTransfers()) {
      // Skips every transfer whose inner kind and subid differ from this pair, so the detail
      // requests that SignUp sends are never parsed as joins.
      if (t.data_cmd_kind() != 14 || t.data_cmd_subid() != 3) continue;
      qv::matchclient::JoinReq join;
      EXPECT_TRUE(join.ParseFromString(t.data()));
      joins.emplace_back(t.att_appid(), join);
    }
    return joins;
  }

  GateSession session_;
  RecordingLink link_;
  Publisher publisher_;
  // Declared last because members are built in declaration order, so the three references it binds
  // already exist.
  GateRequests requests_{session_, link_, publisher_};
};

TEST_F(ClientFunctionsTest, HelloCarriesOnlyAdIdAndTravelsUnwrapped) {
  requests_.SendHello();
  // Take, not TakeTransfers: the hello must reach the link as its own command and not inside a
  // transfer.
  std::vector<testing_support::SentCommand> sent = link_.Take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].kind, 12);
  EXPECT_EQ(sent[0].subid, 7);
  qv::gate::HelloReq hello;
  ASSERT_TRUE(hello.ParseFromString(sent[0].body));
  EXPECT_TRUE(hello.has_ad_id());
  EXPECT_EQ(hello.ad_id(), 0u);
  // An unset game_kind shows that ad_id is the only field filled.
  EXPECT_FALSE(hello.has_game_kind());
}

TEST_F(ClientFunctionsTest, DetailAndDisplayRequestsAreWrappedForTheCatalogueService) {
  requests_.RequestMatchDetail(77);
  requests_.RequestPlanDisplayUpdate(88);
  std::vector<qv::gate::TransferDataReq> sent = link_.TakeTransfers();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].data_cmd_kind(), 18u);
  EXPECT_EQ(sent[0].data_cmd_subid(), 13u);
  // The route comes from kPlanDetail, which both requests share.
  EXPECT_EQ(sent[0].att_apptype(), 5u);
  EXPECT_EQ(sent[0].att_appid(), 2u);
  qv::hallclient::GetMatchDetailReq detail;
  ASSERT_TRUE(detail.ParseFromString(sent[0].data()));
  EXPECT_EQ(detail.plan_id(), 77u);
  // Present although zero, because FillMatchDetailRequest sets app_id explicitly.
  EXPECT_TRUE(detail.has_app_id());
  qv::hallclient::DisplayPlanUpdateReq display;
  ASSERT_TRUE(display.ParseFromString(sent[1].data()));
  ASSERT_EQ(display.array_plan_id_size(), 1);
  EXPECT_EQ(display.array_plan_id(0), 88u);
  EXPECT_FALSE(display.has_ver_code());
  EXPECT_FALSE(display.has_group_id());
}

TEST_F(ClientFunctionsTest, GateCommandsDoNotTravelThroughTheGate) {
  qv::CmdPulseReq pulse;
  // WrapForGate refuses a gate-level command. The send returns before the link is reached and
  // before the log line, so neither the link nor the capture sees anything.
  requests_.SendThroughGate(pulse);
  EXPECT_TRUE(link_.Take().empty());
  EXPECT_TRUE(LogCapture::Records().empty());
}

TEST_F(ClientFunctionsTest, SignUpWaitsForTheDetailsOfItsOwnPlan) {
  requests_.SignUp(7);
  link_.Take();  // the detail request
  // A reply for another plan leaves done_ false, so the subscriber stays for its own plan.
  PublishDetail(8, 900);  // another plan's reply passes by
  EXPECT_TRUE(Joins().empty());
  PublishDetail(7, 901);
  std::vector<std::pair<uint32_t, qv::matchclient::JoinReq>> joins = Joins();
  ASSERT_EQ(joins.size(), 1u);
  EXPECT_EQ(joins[0].first, 901u);
  // is_quit is written even when false, so the field is present.
  EXPECT_TRUE(joins[0].second.has_is_quit());
  EXPECT_FALSE(joins[0].second.is_quit());
  EXPECT_FALSE(joins[0].second.has_plan_id());
  PublishDetail(7, 902);  // the subscriber is gone
  EXPECT_TRUE(Joins().empty());
}

TEST_F(ClientFunctionsTest, DetailsWithoutTheMatchServiceEndTheSignUpWithoutAJoin) {
  requests_.SignUp(7);
  link_.Take();
  PublishDetail(7, std::nullopt);
  EXPECT_TRUE(Joins().empty());
  PublishDetail(7, 903);
  EXPECT_TRUE(Joins().empty()) << "the subscriber was removed by the first reply of its plan";
}

// A sign-up joins for its own request only: one that could not leave says so and no join
// follows when a reply for its plan comes later, nor does one follow a reply that arrives on a
// later connection (the request was lost with the one it left on).
TEST_F(ClientFunctionsTest, ASignUpJoinsOnlyForItsOwnRequest) {
  // A click on connid 0 makes the detail request fail and marks it kNotSent. Example for the third
  // case: the request is stored as sent on 1, the reply carries 2, and 2 != 1, so the subscriber
  // gives up.
  struct Case {
    const char* name;
    uint64_t connection_at_click;  // 0: the link is down
    uint64_t connection_of_reply;
    size_t joins;
  };
  const Case cases[] = {
      {"sent, the reply on its connection", 1, 1, 1},
      {"not sent", 0, 1, 0},
      {"sent, its connection lost before the reply", 1, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture is shared across cases. Each case's first reply ends its subscriber, so no
    // earlier subscriber can join in a later case.
    link_.SetConnid(c.connection_at_click);
    EXPECT_EQ(requests_.SignUp(7), c.connection_at_click != 0);
    EXPECT_EQ(link_.Take().size(), c.connection_at_click != 0 ? 1u : 0u) << "the detail request";
    link_.SetConnid(c.connection_of_reply);
    PublishDetail(7, 901);
    EXPECT_EQ(Joins().size(), c.joins);
    PublishDetail(7, 902);
    EXPECT_TRUE(Joins().empty()) << "the first reply ended the sign-up";
  }
}

// Every request says whether it left; none that could not is sent later.
TEST_F(ClientFunctionsTest, RequestsWhileTheLinkIsDownSaySoAndNeverLeave) {
  link_.SetConnid(0);
  qv::CmdQueryFundReq funds;
  EXPECT_FALSE(requests_.SendThroughGate(funds));
  EXPECT_FALSE(requests_.RequestMatchDetail(7));
  EXPECT_FALSE(requests_.RequestPlanDisplayUpdate(7));
  EXPECT_FALSE(requests_.SendJoinReq(41, true));
  // SignUp subscribes before it sends, so a subscriber marked kNotSent is left behind here.
  EXPECT_FALSE(requests_.SignUp(7));
  link_.SetConnid(1);
  // The link is up again, but the leftover subscriber sees kNotSent and ends without a join; the
  // empty Take proves nothing left.
  PublishDetail(7, 901);
  EXPECT_TRUE(link_.Take().empty());
  auto logged_as_sent = [] {
    size_t n = 0;
    for (const LogCapture::Record& r : LogCapture::Records())
      n += r.text.find(">>>> gate 1") != std::string::npos ? 1 : 0;
    return n;
  };
  EXPECT_EQ(logged_as_sent(), 0u) << "no request that stayed is logged as sent";
  // The click's requests that stayed say so in the log: a reader sees what the player was told.
  std::vector<std::string> not_sent;
  for (const LogCapture::Record& r : LogCapture::Records()) {
    if (r.text.find("请求没有发出") != std::string::npos)
      not_sent.push_back(r.text);
  }
  // Only SendJoinReq and SignUp log a not-sent line; the other three requests fail without one.
  // The order follows the calls: the withdrawal comes first, then the sign-up.
  ASSERT_EQ(not_sent.size(), 2u);
  EXPECT_NE(not_sent[0].find(" 退赛请求没有发出: match_app=41"), std::string::npos) << not_sent[0];
  EXPECT_NE(not_sent[1].find(" 报名请求没有发出: plan_id=7"), std::string::npos) << not_sent[1];

  EXPECT_TRUE(requests_.SendThroughGate(funds));
  EXPECT_TRUE(requests_.RequestMatchDetail(7));
  EXPECT_TRUE(requests_.RequestPlanDisplayUpdate(7));
  EXPECT_TRUE(requests_.SendJoinReq(41, true));
  EXPECT_EQ(link_.Take().size(), 4u);
  // Four requests left, but only three lines: SendJoinReq goes through WrapAndSend, which writes
  // no ">>>> gate 1" line.
  EXPECT_EQ(logged_as_sent(), 3u);
}

TEST_F(ClientFunctionsTest, WithdrawalCarriesIsQuit) {
  requests_.SendJoinReq(55, true);
  std::vector<std::pair<uint32_t, qv::matchclient::JoinReq>> joins = Joins();
  ASSERT_EQ(joins.size(), 1u);
  EXPECT_EQ(joins[0].first, 55u);
  EXPECT_TRUE(joins[0].second.is_quit());
}

TEST_F(ClientFunctionsTest, LoginIsWrappedForTheLoginServiceAndNeverLogged) {
  session_.SetCredentials("alice", "secret");
  session_.OnConnected();
  requests_.StartLogin();
  // Before a hello reply is in, StartLogin only records the wish, so nothing is sent yet.
  EXPECT_TRUE(link_.Take().empty());
  qv::gate::HelloRsp hello;
  hello.set_rsp_flag(4);
  hello.set_login_token(0);
  session_.TakeHelloKeys(hello);
  // HelloDone hands back the pending login, which SendLogin wraps and sends.
  requests_.SendLogin(session_.HelloDone());
  std::vector<qv::gate::TransferDataReq> sent = link_.TakeTransfers();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].data_cmd_kind(), 13u);
  EXPECT_EQ(sent[0].data_cmd_subid(), 1u);
  EXPECT_EQ(sent[0].att_apptype(), 7u);
  EXPECT_EQ(sent[0].att_appid(), 2u);
  qv::client::LoginReq login;
  ASSERT_TRUE(login.ParseFromString(sent[0].data()));
  EXPECT_EQ(login.login_password(), "c5e66428c76e0981b9d43187ad4b7ef5");  // token 0 vector

  // SignUp writes a log record, so the loop below checks real records rather than an empty
  // capture.
  requests_.SignUp(1);  // a log record of its own, to show the capture works
  EXPECT_FALSE(LogCapture::Records().empty());
  for (const LogCapture::Record& record : LogCapture::Records()) {
    EXPECT_EQ(record.text.find("secret"), std::string::npos) << record.text;
    EXPECT_EQ(record.text.find(login.login_password()), std::string::npos) << record.text;
  }
}

}  // namespace
}  // namespace qvc
