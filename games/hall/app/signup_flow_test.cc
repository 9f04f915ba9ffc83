/*
 * Tests BeginSignup and ShowSignupDialog against a RecordingHallGate, which records each request
 * by name, and a scripted version check. The fixture gives the gate a catalogue of two plans, 7
 * and 8, with start points for plan 7 only. Every modal dialog is answered in advance with
 * TestDriver::AnswerNextModal, whose callback runs when the next modal opens and presses "cancel",
 * "signup" or "button_2". A plan reads as signed up once an accepted JoinRsp has been fed to
 * MyMatch.
 */
#include "games/hall/app/signup_flow.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "games/hall/app/signup_dialog.h"
#include "games/hall/app/testing/recording_hall_gate.h"
#include "games/hall/app/testing/signup_catalogue.h"
#include "gateclient/command/typed_commands.h"
#include "gateclient/client_frame/protocol_test_support.h"
#include "gateclient/log/log_sink_list.h"
#include "skinui/control.h"
#include "skinui/test_driver.h"
#include "skinui/window_wnd.h"

namespace hall {
namespace {

using skinui::TestDriver;
using testing::Detail;
using testing::Plan;
using testing::RecordingHallGate;
using testing::SignupCatalogue;

constexpr uint32_t kGame = 502;
constexpr uint32_t kMatchService = 41;

// Builds an accepted join reply for `plan_id` with match id plan_id * 10, so plan 7 gets 70;
// feeding it to MyMatch::OnMatchClientCmd makes that plan read as signed up.
std::unique_ptr<qv::CMD_base> AcceptedJoin(uint32_t plan_id) {
  auto command = std::make_unique<qv::CmdJoinRsp>();
  command->message.set_join_result(qv::matchclient::JoinRsp::JOIN_RESULT_ACCEPTED);
  command->message.set_plan_id(plan_id);
  command->message.set_match_id(plan_id * 10ull);
  return command;
}

// The version check as the game list answers it.
struct CheckScript {
  // With known false the check leaves `usable` untouched, so it keeps the false that BeginSignup
  // starts it at and nothing is sent.
  bool known = true;        // the game list names the game
  bool usable = true;       // the game is current, or its update succeeded
  bool update_ran = false;  // what the check returns
};

class SignupFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    skinui::CPaintManagerUI::SetResourcePath(HALL_PROGRAM_FOLDER);
    catalogue.SetPlans(
        {Plan(7, "周末欢乐赛", 1, 6, kGame, kMatchService), Plan(8, "每日定时赛", 2, 0, 503, 42)});
    catalogue.SetStartPoint(7, 6, 2);
    gate.SetCatalogue(catalogue.list());
    env.gate = &gate;
    env.my_match = &my_match;
    // Each call records its game id, so an empty checked_games shows the check never ran.
    env.check_game_version = [this](uint32_t game_id, bool& usable) {
      checked_games.push_back(game_id);
      if (script.known)
        usable = script.usable;
      return script.update_ran;
    };
  }

  // The gate's requests by name, in the order they were made, such as {"detail", "display"}.
  std::vector<std::string> RequestNames() const {
    std::vector<std::string> names;
    for (const auto& r : gate.requests())
      names.push_back(r.what);
    return names;
  }

  SignupCatalogue catalogue;
  RecordingHallGate gate;
  MyMatch my_match;
  SignupEnvironment env;
  CheckScript script;
  std::vector<uint32_t> checked_games;
};

TEST_F(SignupFlowTest, EachRoadSendsWhatItShouldAndShowsTheDialogOnlyForASignup) {
  struct Case {
    const char* what;
    uint32_t plan;
    CheckScript check;
    bool signed_up;
    bool no_check;  // no version check given
    std::vector<uint32_t> checked;
    std::vector<std::string> sent;
    bool dialog;
  };
  // Fields in order: description, plan, check script, signed up beforehand, no check, games
  // checked, requests expected, dialog expected. Plan 99 is not in the catalogue, so BeginSignup
  // returns before the check.
  const Case cases[] = {
      {"unknown plan: nothing checked, nothing sent", 99, {}, false, false, {}, {}, false},
      {"update declined or failed", 7, {true, false, true}, false, false, {kGame}, {}, false},
      {"game the list does not know", 7, {false, true, false}, false, false, {kGame}, {}, false},
      {"no version check at all", 7, {}, false, true, {}, {}, false},
      {"signed up: withdrawn at once", 7, {}, true, false, {kGame}, {"join"}, false},
      {"signed up after an update", 7, {true, true, true}, true, false, {kGame}, {"join"}, false},
      {"current game: details, display, dialog",
       7,
       {},
       false,
       false,
       {kGame},
       {"detail", "display"},
       true},
      {"updated game: the same",
       8,
       {true, true, true},
       false,
       false,
       {503},
       {"detail", "display"},
       true},
  };
  for (const Case& c : cases) {
    gate.Clear();
    checked_games.clear();
    script = c.check;
    // A fresh MyMatch for each case keeps one case's sign-up from reaching the next.
    MyMatch signed_up;
    if (c.signed_up)
      signed_up.OnMatchClientCmd(AcceptedJoin(c.plan).get());
    env.my_match = &signed_up;
    // A copy, so the no-check case clears the check only for this run and the fixture's check
    // stays in place.
    SignupEnvironment run = env;
    if (c.no_check)
      run.check_game_version = nullptr;
    std::optional<uint32_t> shown;
    std::vector<std::string> sent_before_dialog;
    // The answer is queued before every case. When no dialog opens it stays pending, and the
    // ShowSignupDialog call in the else branch uses it up. Left pending, it would answer the next
    // case's dialog instead.
    TestDriver::AnswerNextModal([&](skinui::WindowImplBase& dialog) {
      shown = static_cast<SignupDialog&>(dialog).plan_id();
      sent_before_dialog = RequestNames();
      TestDriver d;
      d.Click(dialog, "cancel");
    });
    BeginSignup(run, c.plan);
    EXPECT_EQ(checked_games, c.checked) << c.what;
    if (c.dialog) {
      EXPECT_EQ(shown, c.plan) << c.what;
      EXPECT_EQ(sent_before_dialog, c.sent) << c.what;
    } else {
      EXPECT_FALSE(shown.has_value()) << c.what;
      EXPECT_EQ(RequestNames(), c.sent) << c.what;
      // The answer meant for a dialog that never came is used up here.
      ASSERT_EQ(skinui::internal::PendingModalAnswers(), 1u) << c.what;
      ShowSignupDialog(env, 8);
    }
    // Every case ends with "cancel" or with no dialog, so no case may record a "signup" request.
    EXPECT_EQ(gate.RequestsOf("signup").size(), 0u) << c.what << ": cancel signs nothing up";
  }
  // env.my_match was left pointing at the loop's local MyMatch, which is destroyed at the end of
  // each pass; it is pointed back at the fixture's.
  env.my_match = &my_match;
}

TEST_F(SignupFlowTest, AWithdrawalIsOneJoinReqToThePlansMatchService) {
  my_match.OnMatchClientCmd(AcceptedJoin(7).get());
  // Plan 7 is signed up, so BeginSignup takes the withdrawal branch: one join with is_quit set,
  // sent to plan 7's match service 41, and no detail or display request.
  BeginSignup(env, 7);
  const auto joins = gate.RequestsOf("join");
  ASSERT_EQ(joins.size(), 1u);
  EXPECT_TRUE(joins[0].is_quit);
  EXPECT_EQ(joins[0].app_id, kMatchService);
  EXPECT_EQ(gate.requests().size(), 1u);
}

// The link goes down while the dialog is open: "signup" sends nothing, the dialog closes and the
// hall's box says the sign-up was not sent; nothing is signed up, then or later.
TEST_F(SignupFlowTest, ASignupFromTheDialogThatCannotLeaveIsTold) {
  std::vector<std::string> shown;
  // The first answer is for the sign-up dialog. It takes the link down before pressing "signup",
  // so the join is refused rather than sent.
  TestDriver::AnswerNextModal([&](skinui::WindowImplBase& dialog) {
    shown.push_back(dialog.GetWindowClassName());
    gate.SetLinkUp(false);
    TestDriver d;
    d.Click(dialog, "signup");
  });
  std::string box;
  // The second answer is for the message box that reports the refused sign-up; its "content" text
  // is kept and "button_2" closes it.
  TestDriver::AnswerNextModal([&](skinui::WindowImplBase& dialog) {
    shown.push_back(dialog.GetWindowClassName());
    skinui::CControlUI* content = TestDriver::Find(dialog, "content");
    box = content != nullptr ? std::string(content->GetText()) : "";
    TestDriver d;
    d.Click(dialog, "button_2");
  });
  BeginSignup(env, 7);
  EXPECT_EQ(shown, (std::vector<std::string>{"SignupDialog", "MessageDialog"}));
  EXPECT_EQ(box, "未连接到服务器，报名请求没有发出，请稍后再试。");
  EXPECT_EQ(RequestNames(), (std::vector<std::string>{"detail", "display"}));
  // The refused sign-up is recorded apart from the sent requests, which hold only "detail" and
  // "display".
  ASSERT_EQ(gate.refused().size(), 1u);
  EXPECT_EQ(gate.refused()[0].what, "signup");
  EXPECT_FALSE(my_match.FindSignup(7).has_value());
  gate.SetLinkUp(true);
}

// A sign-up clicked while the link is down: its details request stays, the box tells the player
// and the log says the same, so a reader of hall.log sees the click and what came of it.
TEST_F(SignupFlowTest, ASignupClickedWhileTheLinkIsDownIsToldAndLogged) {
  // With the link down, RequestMatchDetail fails, so BeginSignup writes the failure line to the
  // log and shows the box without opening the dialog.
  qvc::testing_support::LogCapture::Install();
  gate.SetLinkUp(false);
  std::vector<std::string> shown;
  TestDriver::AnswerNextModal([&](skinui::WindowImplBase& dialog) {
    shown.push_back(dialog.GetWindowClassName());
    TestDriver d;
    d.Click(dialog, "button_2");
  });
  BeginSignup(env, 7);
  EXPECT_EQ(shown, (std::vector<std::string>{"MessageDialog"}));
  std::vector<std::string> failures;
  for (const auto& record : qvc::testing_support::LogCapture::Records()) {
    if (record.level == kLogFailure)
      failures.push_back(record.text);
  }
  EXPECT_EQ(failures, (std::vector<std::string>{" 报名请求没有发出: plan_id=7"}));
  // The refused detail request is not among the sent requests, and no display request follows it.
  EXPECT_TRUE(gate.requests().empty());
  gate.SetLinkUp(true);
}

TEST_F(SignupFlowTest, APlanGoneDuringTheGamesUpdateIsNotWithdrawn) {
  my_match.OnMatchClientCmd(AcceptedJoin(7).get());
  // The check empties the catalogue. BeginSignup reads plan 7 again before withdrawing, finds
  // nothing, and returns without a join.
  env.check_game_version = [this](uint32_t, bool& usable) {
    catalogue.SetPlans({});  // a newer catalogue arrived while the update ran
    usable = true;
    return true;
  };
  BeginSignup(env, 7);
  EXPECT_TRUE(gate.requests().empty());
}

TEST_F(SignupFlowTest, NoCatalogueYetSignsNothingUp) {
  // With no catalogue, BeginSignup returns before the version check runs.
  gate.SetCatalogue(nullptr);
  BeginSignup(env, 7);
  EXPECT_TRUE(checked_games.empty());
  EXPECT_TRUE(gate.requests().empty());
}

TEST_F(SignupFlowTest, TheDialogIsOwnedByTheMainWindowWhileItLives) {
  struct Owner : skinui::WindowImplBase {
    const char* GetWindowClassName() const override { return "Owner"; }
    skinui::CDuiString GetSkinFile() override {
      return "<Window size=\"50,50\"><Control/></Window>";
    }
  } owner;
  // A small real window stands in as the main window, giving the dialog an owner handle.
  owner.Create(nullptr, "", 0, 0);
  env.owner = owner.GetHWND();
  bool owner_disabled = false;
  TestDriver::AnswerNextModal([&](skinui::WindowImplBase& dialog) {
    // A modal dialog disables its owner, so the owner is disabled while the answer runs.
    owner_disabled = !owner.IsWindowEnabled();
    TestDriver d;
    d.Click(dialog, "cancel");
  });
  EXPECT_EQ(ShowSignupDialog(env, 7), SignupDialog::kResultClosed);
  EXPECT_TRUE(owner_disabled) << "a modal dialog holds its owner";
  owner.Close();
  // Running until idle lets the close finish, so IsWindow(env.owner) is false and ShowSignupDialog
  // passes no owner.
  TestDriver().RunUntilIdle();
  // The main window is gone: the dialog opens without an owner.
  TestDriver::AnswerNextModal([](skinui::WindowImplBase& dialog) {
    TestDriver d;
    d.Click(dialog, "cancel");
  });
  EXPECT_EQ(ShowSignupDialog(env, 7), SignupDialog::kResultClosed);
}

}  // namespace
}  // namespace hall
