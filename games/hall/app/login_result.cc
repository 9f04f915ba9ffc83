/*
 * Turns the gate's answer to a login into what the main window needs: the refusal text it shows,
 * the login digest kept in the account record, and the saved account after a success.
 */
#include "games/hall/app/login_result.h"

#include "games/hall/app/account_record.h"
#include "games/hall/app/account_store.h"
#include "games/hall/app/hall_gate.h"

namespace hall {
namespace {

// The result code whose message is the reply's info alone.
constexpr int kLoginResultWithInfoOnly = 255;

std::string TextOfResult(int result) {
  switch (result) {
    case 1:
      return "账号不存在";
    case 2:
      return "账号被冻结";
    case 3:
      return "密码错误";
    case 4:
      return "网络异常";
    case 5:
      return "服务器忙";
    case 6:
      return "禁止游客登录";
    case 7:
      return "连接异常";
    case 8:
      return "您的版本过低，请升级";
    case 9:
      return "游客分配失败";
    case 10:
      return "所在ip登录过多";
    case 11:
      return "系统初始化，请稍后再试";
    default:
      return "错误代码:" + std::to_string(result);
  }
}

}  // namespace

std::string LoginFailureText(int result, const std::string& info) {
  // A non-empty info always wins, and code 255 returns info even when it is empty. Otherwise the
  // code picks a fixed text: result 3 with empty info gives the wrong-password text, and result 42
  // gives "错误代码:42".
  if (!info.empty() || result == kLoginResultWithInfoOnly)
    return info;
  return TextOfResult(result);
}

void KeepLoginDigest(AccountRecord& account, const HallGate& gate) {
  account.password_digest = gate.password_digest();
}

void SaveLoggedInAccount(AccountRecord& account, AccountStore& store, uint64_t user_id) {
  // The save-password choice is read from the store before saving, so the account is written with
  // the choice the user last made.
  account.save_password = store.LoadSavePassword();
  store.SaveAccount(account.account, account.clear_password, user_id, account.save_password);
}

}  // namespace hall
