// What the hall does with the gate's answer to the login the login dialog started: the account
// record completed and the account saved after a success, the message of a refusal. The main
// window calls these when the answer reaches it.
//
// Window thread only.
#pragma once

#include <cstdint>
#include <string>

namespace hall {

class AccountStore;
class HallGate;
struct AccountRecord;

// The text shown after "登录失败：" for a refused login: the reply's `info` when it has one,
// else the text of its result code ("错误代码:<n>" for a code without one).
std::string LoginFailureText(int result, const std::string& info);

// Any answer: the digest the login request carried is kept in the account record (it is never
// logged).
void KeepLoginDigest(AccountRecord& account, const HallGate& gate);

// A success: the save-password choice is read back into the account record, and the account is
// saved under `user_id`, the reply's own id (the session may already hold a later login's).
void SaveLoggedInAccount(AccountRecord& account, AccountStore& store, uint64_t user_id);

}  // namespace hall
