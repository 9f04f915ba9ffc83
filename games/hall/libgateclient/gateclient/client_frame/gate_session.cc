/*
 * Keeps one gate connection's login state behind a single mutex, so several threads can read it. A
 * connection moves from connected to hello done, then to logged in or login failed. OnConnected
 * clears the previous connection's keys and token, and TakeHelloKeys stores what the hello reply
 * carries. The login request is built by StartLogin or HelloDone, whichever runs second, because
 * it needs both a wanted login and a done hello. login_sent_ keeps StartLogin from building
 * another until a reply or a new hello resets it.
 */
#include "gateclient/client_frame/gate_session.h"

#include <cstdlib>
#include <ctime>

#include "gateclient/client_frame/login_digest.h"
#include "gateclient/command/payload_key.h"
#include "interface/service_routes.h"

namespace qvc {

void GateSession::SetCredentials(std::string account, std::string password) {
  std::lock_guard<std::mutex> lock(mu_);
  account_ = std::move(account);
  password_ = std::move(password);
}

std::unique_ptr<qv::CmdLoginReq> GateSession::StartLogin() {
  std::lock_guard<std::mutex> lock(mu_);
  // Recorded even when no login can be built yet, so that HelloDone builds it once the hello reply
  // arrives.
  login_wanted_ = true;
  // A hello reply was received and no login is in force.
  const bool hello_done = state_ >= kHelloDone && state_ <= kLoginFailed;
  if (!hello_done || login_sent_) return nullptr;
  return MakeLoginLocked();
}

void GateSession::OnConnected() {
  std::lock_guard<std::mutex> lock(mu_);
  // Everything tied to the old connection goes; the credentials, login_wanted_ and gate addresses
  // stay.
  login_token_ = 0;
  key_material_.clear();
  cipher_.reset();
  extra_info_.Clear();
  session_info_.Clear();
  login_sent_ = false;
  state_ = kConnected;
}

void GateSession::OnDisconnected() {
  std::lock_guard<std::mutex> lock(mu_);
  state_ = kNoConnection;
  // The state drops to no connection, but the keys stay until OnConnected clears them.
  login_sent_ = false;
}

void GateSession::TakeHelloKeys(const qv::gate::HelloRsp& reply) {
  std::lock_guard<std::mutex> lock(mu_);
  const uint32_t flags = reply.rsp_flag();
  // Each part of the reply is taken only when its flag bit is set. A reply without the encrypt bit
  // leaves cipher_ null, as OnConnected left it.
  if (flags & qv::gate::HelloRsp::EncryptInfo) {
    key_material_ = qv::PayloadKeyMaterial(reply.encrypt_key());
    auto cipher = std::make_shared<Blowfish>();
    cipher->SetKey(reinterpret_cast<const uint8_t*>(key_material_.data()), key_material_.size());
    // A new cipher object replaces the old one rather than rekeying it, so anyone still holding
    // the earlier shared pointer keeps a consistent key.
    cipher_ = std::move(cipher);
  }
  if (flags & qv::gate::HelloRsp::AdviceNewGate) {
    gate_addresses_.assign(reply.gate_address().begin(), reply.gate_address().end());
  }
  if (flags & qv::gate::HelloRsp::LoginToken) login_token_ = reply.login_token();
}

std::unique_ptr<qv::CmdLoginReq> GateSession::HelloDone() {
  std::lock_guard<std::mutex> lock(mu_);
  state_ = kHelloDone;
  login_sent_ = false;
  // login_sent_ was reset above, so while a login is wanted one is built again for every hello.
  if (!login_wanted_) return nullptr;
  return MakeLoginLocked();
}

bool GateSession::StoreLoginRsp(const qv::CmdLoginRsp& reply) {
  std::lock_guard<std::mutex> lock(mu_);
  login_reply_.CopyFrom(reply);
  has_login_reply_ = true;
  login_sent_ = false;
  // Only result 0 is success; any other value, even one outside the enum, is failure.
  const bool ok = reply.message.login_result() == 0;
  if (ok) {
    // A half-parsed record would show another user's leftovers: keep all of it or none.
    if (!base_info_.ParseFromString(reply.message.base_info_buff())) base_info_.Clear();
    if (!extra_info_.ParseFromString(reply.message.extra_info_buff())) extra_info_.Clear();
    if (!session_info_.ParseFromString(reply.message.session_info_buff())) session_info_.Clear();
  }
  state_ = ok ? kLoggedIn : kLoginFailed;
  return ok;
}

std::unique_ptr<qv::CmdLoginReq> GateSession::MakeLoginLocked() {
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  // The digest is built from the password, the account and the current token, and it is kept for
  // password_digest().
  password_digest_ = MakeLoginDigest(password_, account_, login_token_);
  auto login = std::make_unique<qv::CmdLoginReq>();
  qv::client::LoginReq& m = login->message;
  m.set_game_kind(kGameKind);
  m.set_action_type(qv::client::LoginReq::ByAccount);
  m.set_client_os(qv::types::PC);
  m.set_build_no(0);
  m.set_market_id(0);
  m.set_game_id(0);
  m.set_login_account(account_);
  m.set_login_password(password_digest_);
  m.set_logon_token(login_token_);
  login->routing.apptype = qv::route::kLogin.apptype;
  login->routing.appid = qv::route::kLogin.appid;
  // Marks the login as built, so StartLogin builds no second one before a reply or a new hello.
  login_sent_ = true;
  return login;
}

int32_t GateSession::state() const {
  std::lock_guard<std::mutex> lock(mu_);
  return state_;
}
bool GateSession::login_wanted() const {
  std::lock_guard<std::mutex> lock(mu_);
  return login_wanted_;
}
uint32_t GateSession::login_token() const {
  std::lock_guard<std::mutex> lock(mu_);
  return login_token_;
}
std::string GateSession::account() const {
  std::lock_guard<std::mutex> lock(mu_);
  return account_;
}
std::string GateSession::password_digest() const {
  std::lock_guard<std::mutex> lock(mu_);
  return password_digest_;
}
std::string GateSession::key_material() const {
  std::lock_guard<std::mutex> lock(mu_);
  return key_material_;
}
std::vector<std::string> GateSession::gate_addresses() const {
  std::lock_guard<std::mutex> lock(mu_);
  return gate_addresses_;
}
std::shared_ptr<const Blowfish> GateSession::cipher() const {
  std::lock_guard<std::mutex> lock(mu_);
  return cipher_;
}
std::unique_ptr<qv::CmdLoginRsp> GateSession::CopyLoginReply() const {
  // The copy is made before locking; if no reply was ever stored, it is dropped and null is
  // returned.
  auto copy = std::make_unique<qv::CmdLoginRsp>();
  std::lock_guard<std::mutex> lock(mu_);
  if (!has_login_reply_) return nullptr;
  copy->CopyFrom(login_reply_);
  return copy;
}
uint64_t GateSession::user_id() const {
  std::lock_guard<std::mutex> lock(mu_);
  // Before any login reply, this returns the default user id of the empty stored reply, which is
  // 0.
  return login_reply_.message.user_id();
}
qv::types::BaseUserInfo GateSession::base_info() const {
  std::lock_guard<std::mutex> lock(mu_);
  return base_info_;
}
qv::types::ExtraUserInfo GateSession::extra_info() const {
  std::lock_guard<std::mutex> lock(mu_);
  return extra_info_;
}
qv::types::UserSessionInfo GateSession::session_info() const {
  std::lock_guard<std::mutex> lock(mu_);
  return session_info_;
}

}  // namespace qvc
