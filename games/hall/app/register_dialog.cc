/*
 * Runs the account registration dialog: it finds its fields, asks the gate for a captcha, checks
 * the form and sends it, then shows the gate's answer. InitWindow forces the first captcha request
 * and starts a 3 s timer; each timer tick asks again, through the shared throttle, until
 * OnCaptchaRsp has loaded an image and noted its id, which kills the timer. OnNetResult routes the
 * two replies the dialog cares about. OnRegisterClick checks the fields in a fixed order, stops at
 * the first refusal, and sends the form with the kept captcha id; OnRegisterResult either shows
 * the refusal or hands account_ and password_, set during the last click, to the login dialog and
 * closes.
 */
#include "games/hall/app/register_dialog.h"

#include <strings.h>

#include <string_view>

#include "games/hall/app/account_fields.h"
#include "games/hall/app/hall_gate.h"
#include "games/hall/app/png_control.h"
#include "games/hall/text/utf.h"
#include "games/hall/ui/control_text.h"
#include "games/hall/ui/request_not_sent.h"
#include "gateclient/command/typed_commands.h"
#include "gateclient/log/debug_trace.h"
#include "interface/command_ids.h"
#include "interface/service_routes.h"
#include "platform/clock.h"
#include "skinui/message_box.h"
#include "skinui/message_queue.h"

namespace hall {
namespace {

// Byte limits of the fields as typed, beside the account's and password's (account_fields.h).
constexpr size_t kMaxNicknameBytes = 32;
// The captcha field's ANSI text must have exactly this many bytes, neither more nor fewer.
constexpr size_t kCaptchaBytes = 4;
// Units of UTF-16 a check takes.
constexpr size_t kMinAccountUnits = 6;
// Both account limits count UTF-16 units, not bytes.
constexpr size_t kMaxAccountUnits = 32;
// A width, not a count: CheckNickname counts each unit below 0x7F as one and every other unit as
// two, so three Chinese characters already reach 6.
constexpr int kMinNicknameWidth = 6;
constexpr size_t kMaxNicknameUnits = 32;
// The most of a server's refusal text shown; the text arrives from the gate.
constexpr size_t kMaxResultInfoUnits = 256;

// Any of these units anywhere in a nickname refuses it, the trailing blank included.
constexpr char16_t kNicknameForbidden[] = u"',\"!#$%^&*()`@~=:;<>,/?[]{}\\| ";

bool IsAsciiLetter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool IsAsciiDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

// At most kMaxResultInfoUnits of `utf8`, cut at a whole character; malformed bytes become U+FFFD.
std::string ShownResultInfo(const std::string& utf8) {
  std::u16string text = Utf8ToUtf16(utf8);
  if (text.size() > kMaxResultInfoUnits) {
    text.resize(kMaxResultInfoUnits);
    // A high surrogate left last by the cut has lost its partner and is dropped: with a pair at
    // units 255 and 256 of 300, the resize keeps 256 units and this leaves 255.
    if (text.back() >= 0xD800 && text.back() <= 0xDBFF)
      text.pop_back();
  }
  return Utf16ToUtf8(text);
}

}  // namespace

// TicksSince measures across the 32-bit tick wrap, so a tick just after the wrap still counts as
// shortly after one just before it.
bool CaptchaThrottle::Allow(uint32_t now, bool force) {
  if (!force && platform::TicksSince(now, last_request_) < kMinIntervalMs)
    return false;
  // A forced request is noted too, so the next unforced one waits a full second from it.
  last_request_ = now;
  return true;
}

// The length is checked before anything else; once past it the account is lowered in place, so a
// caller sees the lowered text even when a later check refuses it.
bool CheckAccountName(std::u16string& account, std::string& message) {
  if (account.size() < kMinAccountUnits || account.size() > kMaxAccountUnits) {
    message = "账号长度为6-32位。";
    return false;
  }
  // Lowering first lets the first-character test below look at a-z only.
  for (char16_t& c : account) {
    if (c >= u'A' && c <= u'Z')
      c = static_cast<char16_t>(c - u'A' + u'a');
  }
  // Safe to index: the length check guarantees at least 6 units.
  if (account[0] < u'a' || account[0] > u'z') {
    message = "账号第一位必须是英文字母。";
    return false;
  }
  for (char16_t c : account) {
    // Only ASCII: the locale's idea of a letter takes Chinese and other scripts.
    if (!IsAsciiDigit(c) && !IsAsciiLetter(c)) {
      message = "账号第一位必须是英文字母,只能由数字与英文字母组成。";
      return false;
    }
  }
  return true;
}

// The width is 2 * units - narrow units: "玩家ab" has 4 units, 2 narrow, width 6; "新玩家" has 3 units,
// none narrow, width 6. The upper bound is on units alone, so 32 Chinese units (width 64) pass.
bool CheckNickname(const std::u16string& nickname, std::string& message) {
  int narrow = 0;
  for (char16_t c : nickname)
    narrow += c < 0x7F ? 1 : 0;
  const int width = 2 * static_cast<int>(nickname.size()) - narrow;
  if (width < kMinNicknameWidth || nickname.size() > kMaxNicknameUnits) {
    message = "昵称长度必须是6-31个字符，一个汉字算二个。";
    return false;
  }
  static constexpr char kCharacterMessage[] = "昵称只能是数字、英文字符及常用中文简体汉字。";
  // Any forbidden unit gives the same message as a character outside the ranges below.
  if (nickname.find_first_of(kNicknameForbidden) != std::u16string::npos) {
    message = kCharacterMessage;
    return false;
  }
  // Surrogate units lie outside every accepted range, so a character beyond the BMP is always
  // refused.
  for (char16_t c : nickname) {
    const bool ok = c < 0xFF ? IsAsciiLetter(c) || IsAsciiDigit(c) || c == u'_'
                             : (c >= 0x4E00 && c <= 0xABFF) || (c >= 0xF900 && c <= 0xFAFF) ||
                                   (c >= 0xFF01 && c <= 0xFFFD);
    if (!ok) {
      message = kCharacterMessage;
      return false;
    }
  }
  return true;
}

RegisterDialog::RegisterDialog(RegisterDialogEnvironment env) : env_(std::move(env)) {}

skinui::CControlUI* RegisterDialog::CreateControl(const char* class_name) {
  // Every PngControl the skin declares goes through here and becomes the captcha image; for any
  // other class nullptr leaves the control to the default creation.
  if (class_name != nullptr && strcasecmp(class_name, "PngControl") == 0) {
    captcha_image_ = new PngControl;
    return captcha_image_;
  }
  return nullptr;
}

void RegisterDialog::InitWindow() {
  // The edit pointers are kept without a null check; only the two buttons are tested before their
  // handlers are hooked.
  account_edit_ = FindControl("edit_account");
  password1_edit_ = FindControl("edit_password1");
  password2_edit_ = FindControl("edit_password2");
  nickname_edit_ = FindControl("edit_nickname");
  captcha_edit_ = FindControl("edit_captcha");
  tips_ = FindControl("edit_tips");
  if (skinui::CControlUI* b = FindControl("btn_register"))
    b->OnNotify += skinui::MakeDelegate(this, &RegisterDialog::OnRegisterClick);
  if (skinui::CControlUI* b = FindControl("btn_captcha"))
    b->OnNotify += skinui::MakeDelegate(this, &RegisterDialog::OnCaptchaClick);
  // Forced, so the throttle cannot hold back the first request; its result is ignored, since the
  // timer asks again if nothing arrives.
  RequestCaptcha(true);
  skinui::SetTimer(GetHWND(), kCaptchaTimer, kCaptchaRetryMs);
}

void RegisterDialog::OnClick(skinui::TNotifyUI& msg) {
  if (msg.pSender != nullptr && strcasecmp(msg.pSender->GetName().c_str(), "closebtn") == 0)
    Close(IDCANCEL);
  WindowImplBase::OnClick(msg);
}

LRESULT RegisterDialog::HandleCustomMessage(UINT message, WPARAM, LPARAM, BOOL& handled) {
  handled = FALSE;
  // Every WM_TIMER is taken as handled whatever its id.
  if (message == WM_TIMER) {
    handled = TRUE;
    // Unforced, so the shared throttle may hold this request back; a captcha id already kept stops
    // the asking.
    if (captcha_id_.empty())
      RequestCaptcha(false);
  }
  return 0;
}

bool RegisterDialog::RequestCaptcha(bool force) {
  // Without a clock from the environment the UI's own clock is used.
  const platform::Clock& clock = env_.clock != nullptr ? *env_.clock : skinui::UiClock();
  const uint32_t now = clock.TickCount();
  // Without a throttle every request goes out; one held back returns true, as no failure to
  // report.
  if (env_.captcha_throttle != nullptr && !env_.captcha_throttle->Allow(now, force))
    return true;
  qv::CmdCaptchaReq request;
  // The tick doubles as the request's session number; the tests read the request times back from
  // it.
  request.message.set_req_session(now);
  request.routing.apptype = qv::route::kUserInfo.apptype;
  request.routing.appid = qv::route::kUserInfo.appid;
  // The captcha's kind is not among those the gate's path lets travel, so it goes out wrapped
  // as it is.
  return env_.gate->SendWrapped(request);
}

void RegisterDialog::OnNetResult(qv::CMD_base* command, uint32_t, uint32_t) {
  // Null results and every result other than the two below are ignored.
  if (command == nullptr)
    return;
  if (command->kind == qv::cmd::kKindCaptcha && command->subid == qv::captcha::IDCaptchaRsp) {
    OnCaptchaRsp(command);
  } else if (command->kind == qv::cmd::kKindUserInfo &&
             command->subid == qv::userinfo::IDRegisterRsp) {
    OnRegisterResult(command);
  }
}

void RegisterDialog::OnCaptchaRsp(qv::CMD_base* command) {
  // A command of the right kind and id but of another class yields null here and is ignored.
  auto* reply = dynamic_cast<qv::CmdCaptchaRsp*>(command);
  if (reply == nullptr)
    return;
  // An image that cannot be shown is taken as no answer: the old captcha and its id stay
  // together, and until one has come the timer keeps asking.
  if (captcha_image_ != nullptr && !captcha_image_->LoadPng(reply->message.img_data())) {
    DebugTrace("register dialog: captcha image refused (%zu bytes)\n",
               reply->message.img_data().size());
    return;
  }
  // An empty id is kept too, replacing the previous one, and the timer still stops.
  captcha_id_ = reply->message.captcha_id();
  skinui::KillTimer(GetHWND(), kCaptchaTimer);
}

bool RegisterDialog::OnCaptchaClick(void* param) {
  // The dialog's own first request and the timer's retries go untold: the timer asks again.
  if (static_cast<skinui::TNotifyUI*>(param)->sType == skinui::kNotifyClick &&
      !RequestCaptcha(true)) {
    ShowNotSent(kCaptchaRequestName);
  }
  return true;
}

void RegisterDialog::ShowNotSent(std::string_view request) {
  skinui::MessageBox(GetHWND(), RequestNotSentText(request), "信息", MB_ICONINFORMATION);
}

void RegisterDialog::Refuse(const char* message, skinui::CControlUI* field) {
  SetControlTextUtf8(tips_, message);
  if (field != nullptr)
    field->SetFocus();
}

bool RegisterDialog::OnRegisterClick(void* param) {
  // Every notification but a click is ignored.
  if (static_cast<skinui::TNotifyUI*>(param)->sType != skinui::kNotifyClick)
    return true;
  // The limits count bytes of the fields' ANSI form; the checks and the request take the text as
  // typed (UTF-8), so a character the code page lacks is never sent as its stand-in '?'.
  const std::string account = ControlTextUtf8(account_edit_);
  const std::string nickname = ControlTextUtf8(nickname_edit_);
  const std::string password1 = ControlTextUtf8(password1_edit_);
  const std::string password2 = ControlTextUtf8(password2_edit_);
  const std::string captcha = ControlTextUtf8(captcha_edit_);
  // This byte limit runs before CheckAccountName, so an over-long account gets this message,
  // without the final full stop, while an empty one gets CheckAccountName's length message.
  if (ControlTextAnsi(account_edit_).size() > kMaxAccountBytes) {
    Refuse("账号长度为6-32位", account_edit_);
    return true;
  }
  std::u16string wide_account = Utf8ToUtf16(account);
  std::string message;
  if (!CheckAccountName(wide_account, message)) {
    Refuse(message.c_str(), account_edit_);
    return true;
  }
  // The lowered form is what is sent and later handed to the login dialog; it is kept even if a
  // later field is refused.
  account_ = Utf16ToUtf8(wide_account);
  if (ControlTextAnsi(nickname_edit_).size() > kMaxNicknameBytes) {
    Refuse("昵称长度为6-32位", nickname_edit_);
    return true;
  }
  const std::u16string wide_nickname = Utf8ToUtf16(nickname);
  if (!CheckNickname(wide_nickname, message)) {
    Refuse(message.c_str(), nickname_edit_);
    return true;
  }
  const std::string nickname_utf8 = Utf16ToUtf8(wide_nickname);
  // Checked before the length, so two different passwords get this message even when both are too
  // short.
  if (password1 != password2) {
    Refuse("\n\n\n\n二次输入的密码不一样", password1_edit_);
    return true;
  }
  // Counted in ANSI bytes: under GBK "密码1" is 5 bytes and is refused, though it is 7 in UTF-8.
  const size_t password_bytes = ControlTextAnsi(password1_edit_).size();
  if (password_bytes < kMinPasswordBytes || password_bytes > kMaxPasswordBytes) {
    Refuse("\n\n\n\n密码长度请控制6到32位", password1_edit_);
    return true;
  }
  // Stored only after both password checks pass.
  password_ = password1;
  if (ControlTextAnsi(captcha_edit_).size() != kCaptchaBytes) {
    Refuse("\n\n\n\n\n\n\n请输入四位验证码", captcha_edit_);
    return true;
  }
  // Clears any earlier refusal before the request goes out.
  SetControlTextUtf8(tips_, "");
  qv::CmdRegisterReq request;
  request.routing.apptype = qv::route::kUserInfo.apptype;
  request.routing.appid = qv::route::kUserInfo.appid;
  request.message.set_account(account_);
  request.message.set_nick_name(nickname_utf8);
  request.message.set_clear_password(password_);
  // The id of the last captcha accepted, possibly empty if none has come or the last came without
  // one.
  request.message.set_captcha_id(captcha_id_);
  request.message.set_captcha_text(captcha);
  // On a failed send the box says so; the dialog stays open for another try.
  if (!env_.gate->SendThroughGate(request))
    ShowNotSent(kRegisterRequestName);
  return true;
}

void RegisterDialog::OnRegisterResult(qv::CMD_base* command) {
  auto* reply = dynamic_cast<qv::CmdRegisterRsp*>(command);
  if (reply == nullptr)
    return;
  // Any nonzero code is a refusal: the server's text, cut by ShownResultInfo, goes into a box and
  // the dialog stays open.
  if (reply->message.result_code() != 0) {
    skinui::MessageBox(GetHWND(), ShownResultInfo(reply->message.result_info()), "注册失败",
                       MB_ICONINFORMATION);
    return;
  }
  // account_ and password_ hold what the last click sent, the account lowered.
  if (env_.fill_login_fields)
    env_.fill_login_fields(account_, password_);
  skinui::MessageBox(GetHWND(), "注册完成", "注册完成", MB_ICONINFORMATION);
  // Posted rather than closed at once, so the close is handled by the message loop after the box
  // has returned.
  PostMessage(WM_CLOSE);
}

void ShowRegisterDialog(HWND owner, RegisterDialogEnvironment env) {
  // The dialog lives on this stack frame for as long as ShowSkinDialog runs.
  RegisterDialog dialog(std::move(env));
  ShowSkinDialog(dialog, owner);
}

}  // namespace hall
