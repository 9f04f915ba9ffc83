// The hall's word when a request that a click made could not be sent: the link to the gate is not
// up. Such a request is gone (nothing is kept to be sent later), so the user hears of it at once,
// in the hall's message box, and may try again.
#pragma once

#include <string>
#include <string_view>

namespace hall {

// The requests a click sends, as the box names them.
inline constexpr std::string_view kSignupRequestName = "报名";
inline constexpr std::string_view kWithdrawRequestName = "退赛";
inline constexpr std::string_view kRegisterRequestName = "注册";
inline constexpr std::string_view kCaptchaRequestName = "验证码";

// "未连接到服务器，<request>请求没有发出，请稍后再试。"
std::string RequestNotSentText(std::string_view request);

// Shows RequestNotSentText in the hall's message dialog (title "信息", one button "确定"), owned
// by the dialogs' owner. Window thread.
void ShowRequestNotSent(std::string_view request);

}  // namespace hall
