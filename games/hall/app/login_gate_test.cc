// The login and register dialogs against the local gate over loopback, through the real hall
// runtime: the captcha is fetched and drawn, a registration succeeds and fills the login dialog,
// whose login then goes out, and the gate's refusals are shown with the gate's own text. Under a
// GBK locale made for the test, the texts still reach the renderer as UTF-8 and a typed Chinese
// password logs in: the gate checks the digest of its UTF-8 bytes.
//
// The results travel as the hall's do: the runtime posts each one to a window of the test's
// thread, which offers it to the registered result windows and finishes it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "games/hall/app/hall_runtime.h"
#include "games/hall/app/png_control.h"
#include "games/hall/app/testing/login_fixture.h"
#include "games/hall/text/code_page.h"
#include "games/hall/ui/message_dialog.h"
#include "games/hall/ui/process_req_win.h"
#include "gateclient/client_frame/gate_client_proc.h"
#include "gateclient/client_frame/gate_session.h"
#include "gateclient/client_frame/login_digest.h"
#include "gateclient/command/factories.h"
#include "interface/command_ids.h"
#include "skinui/headless_backend.h"
#include "skinui/message_queue.h"
#include "skinui/window_wnd.h"
#include "testing/gate/captcha_png.h"
#include "testing/gate/hall_services.h"
#include "testing/common/generated_locale.h"
#include "testing/gate/register_services.h"

namespace hall {
namespace {

using skinui::TestDriver;
using skinui::WindowImplBase;

// The main window's part in the hand-over: results posted from the gate client's threads arrive
// as its messages, are offered to the result windows and finished.
class ResultWindow : public skinui::CWindowWnd, public qvc::NetResultPoster {
 public:
  ResultWindow() { Create(nullptr, "", 0, 0, 0, 0, 1, 1); }
  ~ResultWindow() override { DestroyWindow(); }
  const char* GetWindowClassName() const override { return "ResultWindow"; }

  bool PostToMainWindow(uint32_t message, qvc::NetResultRecord* record) override {
    return skinui::PostMessage(GetHWND(), message, 0, reinterpret_cast<LPARAM>(record));
  }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != qvc::kWmNetResult)
      return CWindowWnd::HandleMessage(message, wParam, lParam);
    auto* record = reinterpret_cast<qvc::NetResultRecord*>(lParam);
    ProcessReqWinRegistry::Instance().Dispatch(record->command,
                                               static_cast<uint32_t>(record->app_session),
                                               static_cast<uint32_t>(record->app_session >> 32));
    qvc::FinishNetResult(record);
    return 0;
  }
};

class LoginGateTest : public testing::LoginFixture {
 protected:
  void SetUp() override {
    testgate::HelloReply hello;
    hello.rsp_flag = qvc::kHelloEncryptInfo | qvc::kHelloLoginToken;
    hello.key = "register-key";
    hello.login_token = 0x77;
    gate_server_.SetHelloReply(hello);
    ASSERT_TRUE(gate_server_.Start());
    ASSERT_TRUE(testing_common::PutFile(
        folder_.Sub("program"), "LobbyData/addr.ini",
        "[ADDR]\naddr_00=127.0.0.1:" + std::to_string(gate_server_.port()) + "\n"));
    HallRuntimeEnvironment options;
    options.program_folder = folder_.Sub("program");
    runtime_ = std::make_unique<HallRuntime>(options);
    ASSERT_TRUE(runtime_->Start(&window_, nullptr));
    // The main window files the captcha's kind when it starts the runtime.
    runtime_->AddCommandFactory(qv::cmd::kKindCaptcha, &qv::CreateCaptchaCommand);
    ASSERT_TRUE(WaitOnWindowThread(
        [&] { return runtime_->session_state() == qvc::GateSession::kHelloDone; }));
  }
  void TearDown() override {
    runtime_->Stop();
    driver_.RunUntilIdle();  // what was posted before the stop is still finished
    gate_server_.Stop();
  }

  LoginDialogEnvironment GateServices() {
    LoginDialogEnvironment s = Services();
    s.gate = runtime_.get();
    return s;
  }

  // Runs the window thread's messages, what is posted already first, until `done` holds (or ten
  // seconds pass).
  bool WaitOnWindowThread(const std::function<bool()>& done) {
    driver_.RunUntilIdle();
    return driver_.RunUntil(done);
  }

  // Waits for the register dialog's first captcha, then fills its form with it.
  void FillForm(WindowImplBase& dialog, const std::string& account, const char* typed = nullptr) {
    auto& reg = static_cast<RegisterDialog&>(dialog);
    ASSERT_TRUE(WaitOnWindowThread([&] { return reg.captcha_image()->image() != nullptr; }));
    const auto issued = registration_.captchas();
    ASSERT_FALSE(issued.empty());
    EXPECT_EQ(reg.captcha_id(), issued.back().id);
    driver_.Type(dialog, "edit_account", account);
    driver_.Type(dialog, "edit_nickname", "新来的玩家");
    driver_.Type(dialog, "edit_password1", "secret99");
    driver_.Type(dialog, "edit_password2", "secret99");
    driver_.Type(dialog, "edit_captcha", typed != nullptr ? typed : issued.back().text);
  }

  testgate::LocalGate gate_server_;
  testgate::HallServices hall_services_{gate_server_};
  testgate::RegisterServices registration_{gate_server_};
  ResultWindow window_;
  std::unique_ptr<HallRuntime> runtime_;
};

TEST_F(LoginGateTest, TheCaptchaArrivesIsDrawnAndAnotherComesOnRequest) {
  registration_.SetCaptchaTexts({"K7WQ", "M3NP"});
  Answer([&](WindowImplBase& dialog) {
    auto& reg = static_cast<RegisterDialog&>(dialog);
    ASSERT_TRUE(WaitOnWindowThread([&] { return reg.captcha_image()->image() != nullptr; }));
    const skinui::Image* first = reg.captcha_image()->image();
    EXPECT_EQ(first->width(), testgate::kCaptchaWidth);
    EXPECT_EQ(first->height(), testgate::kCaptchaHeight);
    EXPECT_EQ(reg.captcha_id(), registration_.captchas().at(0).id);
    EXPECT_EQ(registration_.captchas().at(0).req_session, clock_.TickCount());
    driver_.Click(dialog, "btn_captcha");
    ASSERT_TRUE(WaitOnWindowThread([&] { return reg.captcha_image()->image() != first; }));
    EXPECT_EQ(reg.captcha_id(), registration_.captchas().at(1).id);
    driver_.Click(dialog, "closebtn");
  });
  ShowRegisterDialog(nullptr, RegisterDialogEnvironment{runtime_.get(), &clock_, &throttle_, {}});
  EXPECT_EQ(registration_.captchas().size(), 2u);
}

TEST_F(LoginGateTest, ARegistrationFillsTheLoginDialogWhoseLoginThenGoesOut) {
  Answer([&](WindowImplBase& login) {
    driver_.Click(login, "Register");  // the register dialog below runs inside this click
    EXPECT_EQ(TextOf(login, "LogonAccount"), "newuser01");
    EXPECT_EQ(TextOf(login, "PassWord"), "secret99");
    driver_.Click(login, "LogonBtn");
  });
  Answer([&](WindowImplBase& reg) {
    FillForm(reg, "NewUser01");
    driver_.Click(reg, "btn_register");
    ASSERT_TRUE(WaitOnWindowThread([&] { return !skinui::IsWindow(reg.GetHWND()); }));
  });
  EXPECT_EQ(ShowLoginDialog(nullptr, GateServices()), kLoginStarted);
  ASSERT_EQ(boxes_.shown().size(), 1u);
  EXPECT_EQ(boxes_.shown()[0].text, "注册完成");
  const auto registered = registration_.registrations();
  ASSERT_EQ(registered.size(), 1u);
  EXPECT_EQ(registered[0].account, "newuser01");
  EXPECT_EQ(registered[0].nick_name, "新来的玩家");
  EXPECT_EQ(registered[0].clear_password, "secret99");
  EXPECT_EQ(registered[0].result_code, 0u);
  ASSERT_TRUE(
      WaitOnWindowThread([&] { return runtime_->session_state() == qvc::GateSession::kLoggedIn; }));
  ASSERT_EQ(hall_services_.logins().size(), 1u);
  EXPECT_EQ(hall_services_.logins()[0].account, "newuser01");
  EXPECT_EQ(record_.clear_password, "secret99");
}

TEST_F(LoginGateTest, RefusalsShowTheGatesOwnText) {
  registration_.SetRegisterResult(7, "该账号已被注册，请换一个");
  // The gate's own check of the names it knows, as the demo world makes it.
  hall_services_.AddAccount({"oldhand01", "secret99", 30003});
  registration_.SetAccountExists(
      [&](const std::string& account) { return hall_services_.HasAccount(account); });
  struct Case {
    const char* what;
    const char* account;
    const char* typed;  // null: the captcha's own text
    const char* shown;
  } cases[] = {
      {"a wrong captcha", "player01", "ZZZZ", testgate::RegisterServices::kWrongCaptchaInfo},
      {"an account taken", "player01", nullptr, "该账号已被注册，请换一个"},
      {"an account the gate knows", "OldHand01", nullptr,
       testgate::RegisterServices::kAccountTakenInfo},
  };
  for (const Case& c : cases) {
    boxes_ = skinui::ScriptedMessageBoxes{};
    Answer([&](WindowImplBase& reg) {
      FillForm(reg, c.account, c.typed);
      driver_.Click(reg, "btn_register");
      ASSERT_TRUE(WaitOnWindowThread([&] { return !boxes_.shown().empty(); })) << c.what;
      EXPECT_TRUE(skinui::IsWindow(reg.GetHWND()));
      driver_.Click(reg, "closebtn");
    });
    std::vector<std::pair<std::string, std::string>> filled;
    ShowRegisterDialog(nullptr,
                       RegisterDialogEnvironment{runtime_.get(), &clock_, &throttle_,
                                                 [&](const std::string& a, const std::string& p) {
                                                   filled.emplace_back(a, p);
                                                 }});
    ASSERT_EQ(boxes_.shown().size(), 1u) << c.what;
    EXPECT_EQ(boxes_.shown()[0].text, c.shown) << c.what;
    EXPECT_EQ(boxes_.shown()[0].caption, "注册失败") << c.what;
    EXPECT_TRUE(filled.empty()) << c.what;
    clock_.Advance(1000);  // the next dialog's first captcha is forced anyway
  }
  EXPECT_EQ(registration_.registrations().size(), 3u);
}

// The hall under a GBK locale, as a user of one would run it: the locale's character set is the
// hall's ANSI code page.
class GbkLoginGateTest : public LoginGateTest {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(locale_.Use(&error)) << error;
    ASSERT_EQ(CharsetOfLocale(""), "GBK");
    ASSERT_TRUE(SetAnsiCodePage(CharsetOfLocale("")));
    LoginGateTest::SetUp();
  }

  // The texts of the window's last paint, as handed to the renderer.
  static std::vector<std::string> DrawnTexts(WindowImplBase& window) {
    std::vector<std::string> texts;
    for (const skinui::DrawOp& op : skinui::HeadlessWindowOf(window.GetHWND())->ops()) {
      if (op.kind == skinui::DrawOp::kText)
        texts.push_back(op.text);
    }
    return texts;
  }

  testing_common::GeneratedLocale locale_{"zh_CN", "GBK"};
};

TEST_F(GbkLoginGateTest, ChineseTextsReachTheRendererAsUtf8) {
  std::vector<std::string> drawn;
  TestDriver::AnswerNextModal([&](WindowImplBase& box) {
    skinui::InvalidateWindow(box.GetHWND());
    driver_.RunUntilIdle();
    drawn = DrawnTexts(box);
    driver_.Click(box, "button_2");
  });
  ShowMessageDialog(1, "登录失败：密码错误", "登录", "确定", "");
  EXPECT_THAT(drawn, ::testing::IsSupersetOf({"登录失败：密码错误", "登录", "确定"}));

  // A field's refusal in the register dialog, and the Chinese of its own skin.
  Answer([&](WindowImplBase& reg) {
    driver_.Type(reg, "edit_account", "abc");
    driver_.Click(reg, "btn_register");
    skinui::InvalidateWindow(reg.GetHWND());
    driver_.RunUntilIdle();
    drawn = DrawnTexts(reg);
    driver_.Click(reg, "closebtn");
  });
  ShowRegisterDialog(nullptr, RegisterDialogEnvironment{runtime_.get(), &clock_, &throttle_, {}});
  EXPECT_THAT(drawn, ::testing::Contains("账号长度为6-32位。"));
}

TEST_F(GbkLoginGateTest, ATypedChinesePasswordIsHashedFromItsUtf8BytesAndComesBackFromTheStore) {
  const std::string password = "密码ab12";  // 8 bytes in GBK, 10 in UTF-8
  hall_services_.AddAccount({"gbkuser01", password, 30001});
  Answer([&](WindowImplBase& login) {
    driver_.Type(login, "LogonAccount", "gbkuser01");
    driver_.Type(login, "PassWord", password);
    driver_.Click(login, "LogonBtn");
  });
  EXPECT_EQ(ShowLoginDialog(nullptr, GateServices()), kLoginStarted);
  EXPECT_EQ(record_.clear_password, password);
  ASSERT_TRUE(
      WaitOnWindowThread([&] { return runtime_->session_state() == qvc::GateSession::kLoggedIn; }));
  ASSERT_EQ(hall_services_.logins().size(), 1u);
  const auto login = hall_services_.logins()[0];
  EXPECT_EQ(login.password, qvc::MakeLoginDigest(password, "gbkuser01", login.token));

  // Kept as the store keeps passwords, in the code page; shown again as typed.
  store_.SaveAccount(record_.account, record_.clear_password, 30001, true);
  ASSERT_EQ(store_.LoadAccountList().size(), 1u);
  EXPECT_EQ(store_.LoadAccountList()[0].password,
            "\xC3\xDC\xC2\xEB"
            "ab12");
  Answer([&](WindowImplBase& login) {
    EXPECT_EQ(TextOf(login, "LogonAccount"), "gbkuser01");
    EXPECT_EQ(TextOf(login, "PassWord"), password);
    driver_.PressKey(login, VK_ESCAPE);
  });
  ShowLoginDialog(nullptr, GateServices());
}

}  // namespace
}  // namespace hall
