/*
 * Tests the plan glue with a recording link. PlanManagerAdapter must split each 64-bit application
 * session into a low and a high 32-bit half before handing a command to the manager. GatePlanHost
 * must hand out copies of the stored login reply and match details. The fixture wires one session,
 * link and publisher into GateRequests and GateDispatch, and GatePlanHost reads from all of them.
 */
#include "gateclient/client_frame/plan_glue.h"

#include <gtest/gtest.h>

#include "gateclient/client_frame/protocol_test_support.h"

namespace qvc {
namespace {

using testing_support::RecordingLink;

// Records the keys the manager is handed.
class KeyRecordingManager : public PlanManager {
 public:
  // Overrides all three command hooks so that each call only appends the command's kind and the
  // two halves, whichever hook the adapter picks.
  explicit KeyRecordingManager(PlanTableEnv env) : PlanManager(std::move(env)) {}
  void OnMatchClientCmd(qv::CMD_base& command, uint32_t low, uint32_t high) override {
    keys.push_back({command.kind, low, high});
  }
  void OnHallClientCmd(qv::CMD_base& command, uint32_t low, uint32_t high) override {
    keys.push_back({command.kind, low, high});
  }
  void OnClientCmd(qv::CMD_base& command, uint32_t low, uint32_t high) override {
    keys.push_back({command.kind, low, high});
  }
  struct Key {
    uint16_t kind;
    uint32_t low, high;
  };
  std::vector<Key> keys;
};

class PlanGlueTest : public ::testing::Test {
 protected:
  GateSession session_;
  RecordingLink link_;
  Publisher publisher_;
  // These members are built in declaration order, so session_, link_ and publisher_ already exist
  // when requests_, dispatch_ and host_ take references to them.
  GateRequests requests_{session_, link_, publisher_};
  GateDispatch dispatch_{session_, link_, publisher_};
  GatePlanHost host_{session_, dispatch_, requests_, nullptr};
};

TEST_F(PlanGlueTest, TheApplicationSessionReachesTheManagerAsLowThenHighHalf) {
  PlanTableEnv env;
  env.host = &host_;
  KeyRecordingManager manager(env);
  PlanManagerAdapter adapter(manager);
  qv::CMD_base command13(13, 7), command14(14, 5), command18(18, 10);
  // The session 0x0000000100000002 splits into low 2 and high 1.
  adapter.OnClientCmd(&command13, 0x0000000100000002ull);
  adapter.OnMatchClientCmd(&command14, 0xAABBCCDD11223344ull);
  // A session that fits in 32 bits, here 5, gives a high half of 0.
  adapter.OnHallClientCmd(&command18, 5);
  ASSERT_EQ(manager.keys.size(), 3u);
  EXPECT_EQ(manager.keys[0].low, 2u);
  EXPECT_EQ(manager.keys[0].high, 1u);
  EXPECT_EQ(manager.keys[1].low, 0x11223344u);
  EXPECT_EQ(manager.keys[1].high, 0xAABBCCDDu);
  EXPECT_EQ(manager.keys[2].low, 5u);
  EXPECT_EQ(manager.keys[2].high, 0u);
}

TEST_F(PlanGlueTest, StoredRepliesAreCopiesThatOutliveWhatTheSessionKeeps) {
  EXPECT_EQ(host_.StoredLoginReply(), nullptr);
  EXPECT_EQ(host_.StoredMatchDetail(3), nullptr);

  // Without the default factories, transfer data of kind 18, subid 14 would not decode into a
  // match detail reply, and nothing would be stored for plan 3.
  dispatch_.RegisterDefaultFactories();
  qv::CmdTransferDataReq transfer;
  transfer.message.set_data_cmd_kind(18);
  transfer.message.set_data_cmd_subid(14);
  qv::hallclient::GetMatchDetailRsp detail;
  detail.set_plan_id(3);
  detail.set_app_id(61);
  transfer.message.set_data(detail.SerializeAsString());
  dispatch_.OnTransferData(transfer);
  std::unique_ptr<qv::CMD_base> copy = host_.StoredMatchDetail(3);
  ASSERT_NE(copy, nullptr);
  detail.set_app_id(62);
  transfer.message.set_data(detail.SerializeAsString());
  // The kept detail is replaced, but the copy taken earlier must still read app id 61.
  dispatch_.OnTransferData(transfer);  // replaces and releases the kept one
  EXPECT_EQ(static_cast<qv::CmdGetMatchDetailRsp*>(copy.get())->message.app_id(), 61u);

  qv::CmdLoginRsp login;
  login.message.set_login_result(qv::client::LoginRsp::SUCCESS);
  login.message.set_user_id(9);
  // A successful reply stored in the session becomes visible through the host as a command of kind
  // 13.
  session_.StoreLoginRsp(login);
  std::unique_ptr<qv::CMD_base> stored = host_.StoredLoginReply();
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->kind, 13);
  EXPECT_EQ(static_cast<qv::CmdLoginRsp*>(stored.get())->message.user_id(), 9u);
}

}  // namespace
}  // namespace qvc
