/*
 * Drives the login dialog headlessly through the fixture's driver and checks what ShowLoginDialog
 * returns and what reaches the gate, the account store, the message boxes and the link opener.
 * Each test first registers a handler with Answer, which acts on the live modal dialog, then calls
 * ShowLoginDialog, which returns once the handler's actions have closed or submitted it.
 * Assertions inside a handler see the open window; assertions after the call see the recorded side
 * effects. Most looping tests reset the shared fakes (gate_, record_, boxes_) per case so that
 * exact counts stay per case.
 */
#include "games/hall/app/login_dialog.h"

#include <gtest/gtest.h>

#include "games/hall/app/testing/login_fixture.h"
#include "platform/file_util.h"
#include "skinui/button.h"

namespace hall {
namespace {

using skinui::TestDriver;
using skinui::WindowImplBase;

// An empty subclass, so these tests share LoginFixture's driver, fakes and helpers under their own
// suite name.
class LoginDialogTest : public testing::LoginFixture {};

// Each case is one submission. The first three show that the password rule wins even when the
// account is also bad. Both fields accept 6 to 32 bytes: 5 and 33 fail, 32 passes.
TEST_F(LoginDialogTest, CheckLogonInputTestsThePasswordFirstThenTheAccount) {
  // Thirty-three bytes, one past the upper limit; bytes32 sits exactly on it.
  const std::string bytes33(33, 'a');
  const std::string bytes32(32, 'b');
  struct Case {
    std::string account;
    std::string password;
    const char* text;  // of the message box; null when the login starts
    const char* caption;
  } cases[] = {
      {"player01", "12345", "请输入密码,至少6位\n最多32位", "请输入密码"},
      {"abc", "12345", "请输入密码,至少6位\n最多32位", "请输入密码"},  // both wrong
      {"player01", bytes33, "请输入密码,至少6位\n最多32位", "请输入密码"},
      {bytes33, "secret99", "请输入账号,至少6位,最多32位", "请输入账号"},
      {"abcde", "secret99", "请输入账号,至少6位,最多32位", "请输入账号"},
      {"", "secret99", "请输入账号,至少6位,最多32位", "请输入账号"},
      {bytes32, bytes32, nullptr, nullptr},
      {"玩家01", "密码12", nullptr, nullptr},  // lengths count bytes: 8 each
  };
  for (const Case& c : cases) {
    // The resets matter because the checks below compare against exact counts, one box or two
    // requests.
    gate_.Clear();
    record_ = AccountRecord{};
    boxes_ = skinui::ScriptedMessageBoxes{};
    // On a refusal, the warning leaves the dialog open, so the handler must dismiss it with Escape
    // or ShowLoginDialog would never return.
    Answer([&](WindowImplBase& dialog) {
      driver_.Type(dialog, "LogonAccount", c.account);
      driver_.Type(dialog, "PassWord", c.password);
      driver_.Click(dialog, "LogonBtn");
      if (c.text != nullptr) {
        EXPECT_TRUE(skinui::IsWindow(dialog.GetHWND()));  // the user may correct the fields
        driver_.PressKey(dialog, VK_ESCAPE);
      }
    });
    const UINT result = ShowLoginDialog(nullptr, Services());
    // Labels the failures below with the case's inputs. Being placed after the call, it does not
    // cover the expectations inside the handler.
    SCOPED_TRACE(c.account + " / " + c.password);
    if (c.text != nullptr) {
      EXPECT_EQ(result, kLoginQuit);
      ASSERT_EQ(boxes_.shown().size(), 1u);
      EXPECT_EQ(boxes_.shown()[0].text, c.text);
      EXPECT_EQ(boxes_.shown()[0].caption, c.caption);
      EXPECT_EQ(boxes_.shown()[0].type, MB_ICONWARNING);
      // A refused form sends nothing to the gate and leaves the login record as reset above, with
      // an empty account.
      EXPECT_TRUE(gate_.requests().empty());
      EXPECT_EQ(record_.account, "");
    } else {
      EXPECT_EQ(result, kLoginStarted);
      EXPECT_TRUE(boxes_.shown().empty());
      ASSERT_EQ(gate_.requests().size(), 2u);  // the session's credentials, then one login
      EXPECT_EQ(gate_.requests()[0].what, "credentials");
      EXPECT_EQ(gate_.requests()[0].account, c.account);
      EXPECT_EQ(gate_.requests()[0].password, c.password);
      EXPECT_EQ(gate_.requests()[1].what, "login");
      // The record keeps the clear password exactly as typed, alongside the account.
      EXPECT_EQ(record_.account, c.account);
      EXPECT_EQ(record_.clear_password, c.password);
    }
  }
}

// The fields hold what the user typed, in UTF-8, whatever the code page; their limits count bytes
// of the code page's form (a Chinese character is two in GBK, three in UTF-8).
TEST_F(LoginDialogTest, ATypedPasswordReachesTheSessionAsUtf8ItsLengthCountedInTheCodePage) {
  // Switches the code page that the length rule counts in; the fields' text stays UTF-8
  // regardless.
  ASSERT_TRUE(SetAnsiCodePage(kGbkCodePage));
  // Built by repetition so that one case sits exactly on the 32-byte limit, and one more ASCII
  // byte tips it to 33.
  std::string sixteen;
  for (int i = 0; i < 8; ++i)
    sixteen += "密码";
  struct Case {
    std::string password;
    bool starts;  // else the password's message
  } cases[] = {
      {"密码12", true},   // 6 bytes in GBK
      {"密码1", false},   // 5 in GBK, though 7 in UTF-8
      {sixteen, true},    // 32 in GBK, though 48 in UTF-8
      {sixteen + "1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.password);
    gate_.Clear();
    boxes_ = skinui::ScriptedMessageBoxes{};
    Answer([&](WindowImplBase& dialog) {
      driver_.Type(dialog, "LogonAccount", "player01");
      driver_.Type(dialog, "PassWord", c.password);
      // Checks that the field returns the typed UTF-8 unchanged before the login reads it, so a
      // failure here points at the field rather than at the length check.
      EXPECT_EQ(TextOf(dialog, "PassWord"), c.password);
      driver_.Click(dialog, "LogonBtn");
      if (!c.starts)
        driver_.PressKey(dialog, VK_ESCAPE);
    });
    EXPECT_EQ(ShowLoginDialog(nullptr, Services()), c.starts ? kLoginStarted : kLoginQuit);
    if (c.starts) {
      ASSERT_FALSE(gate_.RequestsOf("credentials").empty());
      // The session gets the UTF-8 form, not the code-page bytes the length was counted in.
      EXPECT_EQ(gate_.RequestsOf("credentials")[0].password, c.password);
      EXPECT_EQ(record_.clear_password, c.password);
    } else {
      ASSERT_EQ(boxes_.shown().size(), 1u);
      EXPECT_EQ(boxes_.shown()[0].caption, "请输入密码");
    }
  }
}

// A saved account keeps its password in the code page; the field shows it as UTF-8 and the login
// sends it so.
TEST_F(LoginDialogTest, ASavedPasswordInTheCodePageIsShownAndSentAsTyped) {
  ASSERT_TRUE(SetAnsiCodePage(kGbkCodePage));
  // The trailing true keeps the password; 10001 is the user id whose registry key holds the
  // record.
  store_.SaveAccount("player01", "密码12", 10001, true);
  ASSERT_EQ(store_.LoadAccountList().size(), 1u);
  // The stored bytes differ from the UTF-8 literal that was saved, so the store writes in the code
  // page and the dialog must convert back on load.
  ASSERT_EQ(store_.LoadAccountList()[0].password,
            "\xC3\xDC\xC2\xEB"
            "12");
  // Both fields are prefilled from the single saved record, so a bare click submits the stored
  // values.
  Answer([&](WindowImplBase& dialog) {
    EXPECT_EQ(TextOf(dialog, "LogonAccount"), "player01");
    EXPECT_EQ(TextOf(dialog, "PassWord"), "密码12");
    driver_.Click(dialog, "LogonBtn");
  });
  EXPECT_EQ(ShowLoginDialog(nullptr, Services()), kLoginStarted);
  ASSERT_FALSE(gate_.RequestsOf("credentials").empty());
  EXPECT_EQ(gate_.RequestsOf("credentials")[0].password, "密码12");
}

TEST_F(LoginDialogTest, EveryWayOfLeavingWithoutALoginEndsTheHall) {
  struct Case {
    const char* what;
    std::function<void(WindowImplBase&)> leave;
  } cases[] = {
      {"the close button", [&](WindowImplBase& d) { driver_.Click(d, "closebtn"); }},
      {"Escape", [&](WindowImplBase& d) { driver_.PressKey(d, VK_ESCAPE); }},
      {"the window manager",
       [&](WindowImplBase& d) {
         // The close is posted rather than handled at once, so it only takes effect when
         // RunUntilIdle pumps the queue.
         skinui::PostMessage(d.GetHWND(), WM_SYSCOMMAND, SC_CLOSE, 0);
         driver_.RunUntilIdle();
       }},
  };
  // gate_ is not cleared between cases: since no case may send anything, a request from an earlier
  // case would fail the later ones too.
  for (const Case& c : cases) {
    Answer([&](WindowImplBase& dialog) {
      driver_.Type(dialog, "LogonAccount", "player01");
      driver_.Type(dialog, "PassWord", "secret99");
      c.leave(dialog);
    });
    EXPECT_EQ(ShowLoginDialog(nullptr, Services()), kLoginQuit) << c.what;
    EXPECT_TRUE(gate_.requests().empty()) << c.what;
  }
}

TEST_F(LoginDialogTest, EnterInAFieldLogsInAndTheBannerMovesTheDialog) {
  Answer([&](WindowImplBase& dialog) {
    const RECT before = dialog.GetWindowRect();
    driver_.Drag(dialog, POINT{60, 40}, 30, 20);  // on the banner, the dialog's caption
    const RECT after = dialog.GetWindowRect();
    // The move is checked as a difference so that it holds wherever the dialog first opened.
    EXPECT_EQ(after.left - before.left, 30);
    EXPECT_EQ(after.top - before.top, 20);
    driver_.Type(dialog, "LogonAccount", "player01");
    driver_.Type(dialog, "PassWord", "secr");
    driver_.PressKey(dialog, VK_RETURN);  // still open: the password is too short
    // The first Enter is refused with the password box, and the dialog stays open for the
    // correction below.
    ASSERT_EQ(boxes_.shown().size(), 1u);
    EXPECT_EQ(boxes_.shown()[0].caption, "请输入密码");
    // Typing appends to the field, so "secr" plus "et99" gives the "secret99" the session receives
    // below.
    driver_.Type(dialog, "PassWord", "et99");
    driver_.PressKey(dialog, VK_RETURN);
  });
  EXPECT_EQ(ShowLoginDialog(nullptr, Services()), kLoginStarted);
  // Only the second Enter reached the gate: exactly one credentials request and one login.
  ASSERT_EQ(gate_.RequestsOf("credentials").size(), 1u);
  EXPECT_EQ(gate_.RequestsOf("credentials")[0].password, "secret99");
  EXPECT_EQ(gate_.RequestsOf("login").size(), 1u);
}

// The last account is matched to a record ignoring case, and the field takes the record's own
// spelling, not the saved last-account text.
TEST_F(LoginDialogTest, TheLastAccountInAnotherCaseSelectsItsRecordAndFillsBothFields) {
  store_.SaveAccount("Player01", "secret99", 10001, true);
  store_.SaveAccount("player02", "pass0002", 10002, true);
  ASSERT_TRUE(store_.SaveLastAccount("PLAYER01"));
  Answer([&](WindowImplBase& dialog) {
    // One row per saved record, in saving order, as the index lookups below assume.
    ASSERT_EQ(AccountList(dialog)->GetCount(), 2);
    EXPECT_EQ(TextOf(dialog, "LogonAccount"), "Player01");
    EXPECT_EQ(TextOf(dialog, "PassWord"), "secret99");
    // Picking the other row from the drop list fills in its account and password.
    OpenAccountList(dialog);
    driver_.ClickControl(dialog, AccountList(dialog)->GetItemAt(1));
    // Choosing a row also closes the drop list.
    EXPECT_FALSE(AccountList(dialog)->IsDropped());
    EXPECT_EQ(TextOf(dialog, "LogonAccount"), "player02");
    EXPECT_EQ(TextOf(dialog, "PassWord"), "pass0002");
    driver_.PressKey(dialog, VK_ESCAPE);
  });
  // The return value is ignored; this test only checks the dialog while it is up.
  ShowLoginDialog(nullptr, Services());
}

// With no record matching, the field takes the last row's account. That record was saved with
// false, without its password, so the password field stays empty.
TEST_F(LoginDialogTest, WithoutAMatchingLastAccountTheLastRowStandsInTheField) {
  store_.SaveAccount("player01", "secret99", 10001, true);
  store_.SaveAccount("player02", "pass0002", 10002, false);
  ASSERT_TRUE(store_.SaveLastAccount("nobody99"));
  Answer([&](WindowImplBase& dialog) {
    EXPECT_EQ(TextOf(dialog, "LogonAccount"), "player02");
    EXPECT_EQ(TextOf(dialog, "PassWord"), "");
    driver_.PressKey(dialog, VK_ESCAPE);
  });
  ShowLoginDialog(nullptr, Services());
}

TEST_F(LoginDialogTest, RemovingTheFirstOfTwoAccountsEmptiesTheFieldsAndForgetsIt) {
  store_.SaveAccount("player01", "secret99", 10001, true);
  store_.SaveAccount("player02", "pass0002", 10002, true);
  Answer([&](WindowImplBase& dialog) {
    // The cast reaches LoginDialog's accounts() list, checked alongside the visible rows.
    auto& login = static_cast<LoginDialog&>(dialog);
    OpenAccountList(dialog);
    ASSERT_TRUE(driver_.ClickControl(dialog, RemoveButton(dialog, 0)));
    // Removing the first row empties both fields even though another record remains.
    EXPECT_EQ(TextOf(dialog, "LogonAccount"), "");
    EXPECT_EQ(TextOf(dialog, "PassWord"), "");
    ASSERT_EQ(AccountList(dialog)->GetCount(), 1);
    EXPECT_EQ(AccountList(dialog)->GetItemAt(0)->GetText(), "player02");
    EXPECT_EQ(AccountList(dialog)->GetCurSel(), -1);  // there is no row at index 1
    ASSERT_EQ(login.accounts().size(), 1u);
    // The remaining record is 10002's, so the removal went by record, not by position alone.
    EXPECT_EQ(login.accounts().front()->user_id, 10002u);
    driver_.PressKey(dialog, VK_ESCAPE);
  });
  ShowLoginDialog(nullptr, Services());
  // The removed record's key, named by its user id under kAccountStoreKey, is deleted from the
  // registry, not just hidden from the list.
  EXPECT_FALSE(registry_.KeyExists(platform::RegistryRoot::kCurrentUser,
                                   std::string(kAccountStoreKey) + "\\10001"));
  const std::vector<UserAccountAndPassword> left = {{"player02", "pass0002", 10002}};
  EXPECT_EQ(store_.LoadAccountList(), left);
}

TEST_F(LoginDialogTest, RemovingTheFirstOfThreeSelectsTheRowAtIndexOne) {
  store_.SaveAccount("player01", "secret99", 10001, true);
  store_.SaveAccount("player02", "pass0002", 10002, true);
  store_.SaveAccount("player03", "pass0003", 10003, true);
  Answer([&](WindowImplBase& dialog) {
    OpenAccountList(dialog);
    driver_.ClickControl(dialog, AccountList(dialog)->GetItemAt(2));  // selected, then removed
    OpenAccountList(dialog);
    ASSERT_TRUE(driver_.ClickControl(dialog, RemoveButton(dialog, 0)));
    ASSERT_EQ(AccountList(dialog)->GetCount(), 2);
    // After row 0 is removed, the list selects index 1; here that is player03, which was selected
    // before, and its record fills both fields.
    EXPECT_EQ(AccountList(dialog)->GetCurSel(), 1);
    EXPECT_EQ(TextOf(dialog, "LogonAccount"), "player03");
    EXPECT_EQ(TextOf(dialog, "PassWord"), "pass0003");
    driver_.PressKey(dialog, VK_ESCAPE);
  });
  ShowLoginDialog(nullptr, Services());
  EXPECT_EQ(store_.LoadAccountList().size(), 2u);
}

// Two records share one account text but differ in user id, so selection and removal must go by
// row and keep each record's own password.
TEST_F(LoginDialogTest, TwoAccountsOfOneTextEachKeepTheirOwnPasswordAndKey) {
  store_.SaveAccount("same0001", "first111", 1, true);
  store_.SaveAccount("same0001", "second22", 2, true);
  Answer([&](WindowImplBase& dialog) {
    OpenAccountList(dialog);
    driver_.ClickControl(dialog, AccountList(dialog)->GetItemAt(1));
    EXPECT_EQ(TextOf(dialog, "PassWord"), "second22");
    OpenAccountList(dialog);
    // This removes row 1, the second "same0001", so what is left must be user 1 with its own
    // password.
    ASSERT_TRUE(driver_.ClickControl(dialog, RemoveButton(dialog, 1)));
    ASSERT_EQ(AccountList(dialog)->GetCount(), 1);
    driver_.PressKey(dialog, VK_ESCAPE);
  });
  ShowLoginDialog(nullptr, Services());
  const std::vector<UserAccountAndPassword> left = {{"same0001", "first111", 1}};
  EXPECT_EQ(store_.LoadAccountList(), left);
}

TEST_F(LoginDialogTest, ARemovalWithNothingWaitingOrAGoneRecordChangesNothing) {
  store_.SaveAccount("player01", "secret99", 10001, true);
  ASSERT_TRUE(store_.SaveLastAccount("player01"));
  Answer([&](WindowImplBase& dialog) {
    auto& login = static_cast<LoginDialog&>(dialog);
    dialog.PostMessage(WM_REMOVE_ACCOUNT);  // no button asked
    // The message is posted, so the dialog only handles it once the queue is pumped, before the
    // checks.
    driver_.RunUntilIdle();
    auto gone =
        std::make_shared<UserAccountAndPassword>(UserAccountAndPassword{"player01", "", 10001});
    login.RemoveSavedAccount(gone);  // same contents, but not a listed record
    // A null record is ignored as well.
    login.RemoveSavedAccount(nullptr);
    EXPECT_EQ(login.accounts().size(), 1u);
    EXPECT_EQ(AccountList(dialog)->GetCount(), 1);
    EXPECT_EQ(TextOf(dialog, "LogonAccount"), "player01");
    EXPECT_EQ(TextOf(dialog, "PassWord"), "secret99");
    driver_.PressKey(dialog, VK_ESCAPE);
  });
  ShowLoginDialog(nullptr, Services());
  // Nothing was deleted from the store either.
  EXPECT_EQ(store_.LoadAccountList().size(), 1u);
}

TEST_F(LoginDialogTest, ADamagedStoreStillOpensTheDialogWithTheGoodRecords) {
  store_.SaveAccount("player01", "secret99", 10001, true);
  // A subkey whose name is not a numeric user id is skipped on load, so its account never shows as
  // a row.
  ASSERT_TRUE(registry_.SetString(platform::RegistryRoot::kCurrentUser,
                                  std::string(kAccountStoreKey) + "\\not-an-id", "UserAccount",
                                  "intruder"));
  // The good record's stored password is overwritten with a value that loads as no password; the
  // record still lists, with an empty password field.
  ASSERT_TRUE(registry_.SetString(platform::RegistryRoot::kCurrentUser,
                                  std::string(kAccountStoreKey) + "\\10001", "UserPassword",
                                  "@@@@"));
  Answer([&](WindowImplBase& dialog) {
    ASSERT_EQ(AccountList(dialog)->GetCount(), 1);
    EXPECT_EQ(AccountList(dialog)->GetItemAt(0)->GetText(), "player01");
    EXPECT_EQ(TextOf(dialog, "PassWord"), "");
    driver_.PressKey(dialog, VK_ESCAPE);
  });
  EXPECT_EQ(ShowLoginDialog(nullptr, Services()), kLoginQuit);
}

TEST_F(LoginDialogTest, TheSavePasswordBoxShowsAndFlipsTheStoredChoice) {
  // The box starts from the stored choice (1 means ticked). Each click below flips both the box
  // and the stored value at once, over three clicks.
  ASSERT_TRUE(store_.SaveSavePassword(1));
  Answer([&](WindowImplBase& dialog) {
    auto* option = static_cast<skinui::COptionUI*>(
        TestDriver::Find(dialog, "SavePassword")->GetInterface("Option"));
    // GetInterface yields null when the control is not an option, so the static_cast is only used
    // after this check.
    ASSERT_NE(option, nullptr);
    EXPECT_TRUE(option->IsSelected());
    for (bool want : {false, true, false}) {
      driver_.Click(dialog, "SavePassword");
      EXPECT_EQ(store_.LoadSavePassword(), want);
      EXPECT_EQ(option->IsSelected(), want);
    }
    driver_.PressKey(dialog, VK_ESCAPE);
  });
  ShowLoginDialog(nullptr, Services());
}

TEST_F(LoginDialogTest, TheLinksOpenTheLobbyPagesThatAreWebAddresses) {
  // The links read their targets from lobby.cfg under the program folder, written here before the
  // dialog opens.
  ASSERT_TRUE(platform::MakeDirectories(folder_.Sub("program/LobbyData")));
  ASSERT_TRUE(platform::WriteFileAtomic(folder_.Sub("program/LobbyData/lobby.cfg"),
                                        "[Lobby]\nUrlHome=https://home.example/\n"
                                        "UrlPay=http://pay.example/?u=\n"
                                        "UrlRegister=https://reg.example/new\n"
                                        "UrlGM=file:///etc/passwd\n"));
  Answer([&](WindowImplBase& dialog) {
    // ChatOnline's entry is not a web address, so clicking it opens nothing, but each of the four
    // clicks must still land on its control.
    for (const char* link : {"WebIndex", "Pay", "RegisterTop", "ChatOnline"})
      EXPECT_TRUE(driver_.Click(dialog, link)) << link;
    // No link click closes the dialog.
    EXPECT_TRUE(skinui::IsWindow(dialog.GetHWND()));
    driver_.PressKey(dialog, VK_ESCAPE);
  });
  ShowLoginDialog(nullptr, Services());
  const std::vector<std::string> want = {"https://home.example/",
                                         "http://pay.example/?u=", "https://reg.example/new"};
  // Only the three web addresses were opened, in click order.
  EXPECT_EQ(links_.opened, want);
}

TEST_F(LoginDialogTest, FillLoginFieldsPutsTheUtf8InWhateverTheCodePageAndFocusesThePassword) {
  ASSERT_TRUE(SetAnsiCodePage(kGbkCodePage));
  Answer([&](WindowImplBase& dialog) {
    // The keys start in the account field, so the focus check below shows that FillLoginFields
    // moves them to the password.
    ASSERT_TRUE(driver_.Click(dialog, "LogonAccount"));
    static_cast<LoginDialog&>(dialog).FillLoginFields("newuser01", "密码12");
    EXPECT_EQ(TextOf(dialog, "LogonAccount"), "newuser01");
    EXPECT_EQ(TextOf(dialog, "PassWord"), "密码12");
    EXPECT_EQ(dialog.GetPaintManager().GetFocus(),
              dialog.GetPaintManager().FindControl("PassWord"));
    driver_.PressKey(dialog, VK_ESCAPE);
  });
  ShowLoginDialog(nullptr, Services());
}

// --- the keys, as a player uses them from the first moment

std::string FocusedName(WindowImplBase& dialog) {
  skinui::CControlUI* f = dialog.GetPaintManager().GetFocus();
  // "(none)" stands for no focused control, so an expected name never matches a missing focus.
  return f != nullptr ? std::string(f->GetName()) : "(none)";
}

// The dialog opens with the keys in the field that wants them, and a player types without a
// click: a new player the account, Tab and the password; a remembered account its password (a
// saved one is selected, so typing replaces it); Enter logs in from the field.
TEST_F(LoginDialogTest, ThePlayerTypesTheLoginWithoutAClick) {
  struct Case {
    const char* what;
    bool remembered;
    bool password_saved;
    const char* opens_in;
    std::vector<std::string> typing;  // typed at no window in particular, Tab between
  } cases[] = {
      {"a new player", false, false, "LogonAccount", {"player01", "secret99"}},
      {"a remembered account", true, false, "PassWord", {"secret99"}},
      {"a remembered account and password", true, true, "PassWord", {"secret99"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gate_.Clear();
    // Each case starts with no record for 10001 and an empty last account, so a remembered account
    // from an earlier case does not carry over.
    store_.DeleteSavedAccount(10001);
    ASSERT_TRUE(store_.SaveLastAccount(""));
    if (c.remembered) {
      // Typing must replace "oldpass1", so the login sending "secret99" shows that the saved text
      // was selected and overwritten, not appended to.
      store_.SaveAccount("player01", "oldpass1", 10001, c.password_saved);
      ASSERT_TRUE(store_.SaveLastAccount("player01"));
    }
    Answer([&](WindowImplBase& dialog) {
      EXPECT_EQ(FocusedName(dialog), c.opens_in);
      for (size_t i = 0; i < c.typing.size(); ++i) {
        if (i > 0)
          driver_.PressKey(dialog, VK_TAB);
        // TypeAtFocus types wherever the keys are, so these checks fail if the dialog opened with
        // focus in the wrong field.
        EXPECT_TRUE(driver_.TypeAtFocus(c.typing[i]));
      }
      driver_.PressKey(dialog, VK_RETURN);
    });
    EXPECT_EQ(ShowLoginDialog(nullptr, Services()), kLoginStarted);
    ASSERT_EQ(gate_.RequestsOf("credentials").size(), 1u);
    EXPECT_EQ(gate_.RequestsOf("credentials")[0].account, "player01");
    EXPECT_EQ(gate_.RequestsOf("credentials")[0].password, "secret99");
  }
}

// Tab goes the way a player fills the form: the two fields, the save-password box, the login
// button, then the links (the register link beside the account field among them, not between
// the fields); the saved accounts' remove buttons in the closed drop list and the close button in
// the banner are not visited. Shift+Tab goes back.
TEST_F(LoginDialogTest, TabVisitsTheFieldsTheBoxTheLoginButtonThenTheLinks) {
  // Two saved accounts give the drop list remove buttons, which Tab must skip.
  store_.SaveAccount("player01", "secret99", 10001, true);
  store_.SaveAccount("player02", "pass0002", 10002, true);
  const std::vector<std::string> order = {"LogonAccount", "PassWord",    "SavePassword",
                                          "LogonBtn",     "Register",    "WebIndex",
                                          "Pay",          "RegisterTop", "ChatOnline"};
  Answer([&](WindowImplBase& dialog) {
    std::vector<std::string> seen;
    // The declared tab order is checked first, then walked with real Tab presses from the account
    // field.
    for (skinui::CControlUI* c : dialog.GetPaintManager().GetTabOrder())
      seen.push_back(c->GetName());
    EXPECT_EQ(seen, order);
    dialog.GetPaintManager().SetFocus(TestDriver::Find(dialog, "LogonAccount"));
    std::vector<std::string> walked = {FocusedName(dialog)};
    for (size_t i = 1; i < order.size(); ++i) {
      driver_.PressKey(dialog, VK_TAB);
      walked.push_back(FocusedName(dialog));
    }
    EXPECT_EQ(walked, order);
    // Tab past the last link wraps to the account field, and Shift+Tab from there wraps back to
    // the last link.
    driver_.PressKey(dialog, VK_TAB);
    EXPECT_EQ(FocusedName(dialog), "LogonAccount");
    driver_.PressKey(dialog, VK_TAB, skinui::MK_SHIFT);
    EXPECT_EQ(FocusedName(dialog), "ChatOnline");
    driver_.PressKey(dialog, VK_ESCAPE);
  });
  ShowLoginDialog(nullptr, Services());
}

// Enter with the keys on the save-password box logs in and leaves the box as it is (it used to
// untick it and write the choice at once); Space ticks and unticks it, writing each choice.
TEST_F(LoginDialogTest, EnterOnTheSavePasswordBoxLogsInAndLeavesItTicked) {
  // Starts unticked (0), so the first Space visibly ticks the box and writes the choice.
  ASSERT_TRUE(store_.SaveSavePassword(0));
  Answer([&](WindowImplBase& dialog) {
    driver_.Type(dialog, "LogonAccount", "player01");
    driver_.Type(dialog, "PassWord", "secret99");
    auto* box = static_cast<skinui::COptionUI*>(
        TestDriver::Find(dialog, "SavePassword")->GetInterface("Option"));
    ASSERT_NE(box, nullptr);
    // Typing leaves the keys in the password field, so one Tab reaches the box, next in the tab
    // order.
    driver_.PressKey(dialog, VK_TAB);
    ASSERT_EQ(FocusedName(dialog), "SavePassword");
    driver_.PressKey(dialog, VK_SPACE);
    EXPECT_TRUE(box->IsSelected());
    EXPECT_TRUE(store_.LoadSavePassword());
    driver_.PressKey(dialog, VK_SPACE);
    EXPECT_FALSE(box->IsSelected());
    EXPECT_FALSE(store_.LoadSavePassword());
    driver_.Click(dialog, "SavePassword");  // as the player did: the box has the keys now
    EXPECT_TRUE(box->IsSelected());
    ASSERT_EQ(FocusedName(dialog), "SavePassword");
    // Enter on the box submits without flipping it.
    driver_.PressKey(dialog, VK_RETURN);
    EXPECT_TRUE(box->IsSelected());
  });
  EXPECT_EQ(ShowLoginDialog(nullptr, Services()), kLoginStarted);
  // After the login, the stored choice stays as the last click left it.
  EXPECT_TRUE(store_.LoadSavePassword());
  EXPECT_EQ(gate_.RequestsOf("login").size(), 1u);
}

// After the box about a field, the keys are in that field, wherever they were before it.
TEST_F(LoginDialogTest, AfterABoxAboutAFieldTheKeysAreInThatField) {
  struct Case {
    const char* account;
    const char* password;
    const char* from;  // where the player pressed Enter, or the button clicked
    const char* caption;
    const char* keys_after;
  } cases[] = {
      {"player01", "secr", "LogonAccount", "请输入密码", "PassWord"},
      {"player01", "secr", "LogonBtn", "请输入密码", "PassWord"},
      {"abc", "secret99", "PassWord", "请输入账号", "LogonAccount"},
      {"abc", "secret99", "LogonBtn", "请输入账号", "LogonAccount"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.caption) + " from " + c.from);
    boxes_ = skinui::ScriptedMessageBoxes{};
    Answer([&](WindowImplBase& dialog) {
      // SetTextOf sets the text without typing, so focus is only moved by the clicks below.
      SetTextOf(dialog, "LogonAccount", c.account);
      SetTextOf(dialog, "PassWord", c.password);
      // A click on the button submits at once; a click on a field gives that field the keys, and
      // Enter then submits from there.
      if (std::string(c.from) == "LogonBtn") {
        driver_.Click(dialog, "LogonBtn");
      } else {
        driver_.Click(dialog, c.from);
        driver_.PressKey(dialog, VK_RETURN);
      }
      ASSERT_EQ(boxes_.shown().size(), 1u);
      EXPECT_EQ(boxes_.shown()[0].caption, c.caption);
      // The keys land in the field the box was about, whether they started in the other field or
      // on the button.
      EXPECT_EQ(FocusedName(dialog), c.keys_after);
      driver_.PressKey(dialog, VK_ESCAPE);
    });
    EXPECT_EQ(ShowLoginDialog(nullptr, Services()), kLoginQuit);
  }
}

}  // namespace
}  // namespace hall
