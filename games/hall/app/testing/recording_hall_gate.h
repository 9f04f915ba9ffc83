// A HallGate for window tests: records every request in order, and answers the reads from what
// the test put in. The catalogue is a real PlanList the test fills through its reply handlers.
// With the link down (SetLinkUp(false)) every request that would go to the gate is refused, as
// the runtime's are, and kept apart in refused().
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "games/hall/app/hall_gate.h"

namespace hall::testing {

class RecordingHallGate : public HallGate {
 public:
  // One request, as the window made it.
  struct Request {
    Request() = default;
    explicit Request(std::string kind) : what(std::move(kind)) {}
    std::string what;       // "credentials", "login", "through_gate", "wrapped", "detail",
                            // "display", "signup", "join", "factory", "show_group",
                            // "refresh_catalogue"
    uint32_t plan_id = 0;   // detail, display, signup
    uint32_t group_id = 0;  // show_group
    uint32_t app_id = 0;    // join: the match service
    bool is_quit = false;   // join
    uint16_t kind = 0;      // through_gate, wrapped, factory
    uint16_t subid = 0;     // through_gate, wrapped
    std::string payload;    // through_gate, wrapped: the command's message bytes
    RoutingHeader routing;  // through_gate, wrapped
    std::string account;    // credentials
    std::string password;   // credentials
  };

  // Start hands the window's poster to the hand-over, as the runtime does; Stop takes it back.
  bool Start(qvc::NetResultPoster* poster, HWND window) override {
    ++starts_;
    started_window_ = window;
    if (!start_works_)
      return false;
    qvc::SetMainWindowPoster(poster);
    return true;
  }
  void Stop() override {
    ++stops_;
    qvc::SetMainWindowPoster(nullptr);
  }
  void SetCredentials(const std::string& ansi_account, const std::string& utf8_password) override {
    Request r{"credentials"};
    r.account = ansi_account;
    r.password = utf8_password;
    requests_.push_back(std::move(r));
  }
  void StartLogin() override { requests_.push_back(Request{"login"}); }
  bool SendThroughGate(qv::CMD_base& command) override { return Send("through_gate", command); }
  bool SendWrapped(qv::CMD_base& command) override { return Send("wrapped", command); }
  void AddCommandFactory(uint16_t kind, qv::CommandFactory factory) override {
    Request r{"factory"};
    r.kind = kind;
    requests_.push_back(std::move(r));
    factories_[kind] = factory;
  }
  bool RequestMatchDetail(uint32_t plan_id) override { return PlanRequest("detail", plan_id); }
  bool RequestPlanDisplayUpdate(uint32_t plan_id) override {
    return PlanRequest("display", plan_id);
  }
  bool SignUp(uint32_t plan_id) override { return PlanRequest("signup", plan_id); }
  bool SendJoinReq(uint32_t match_app_id, bool is_quit) override {
    Request r{"join"};
    r.app_id = match_app_id;
    r.is_quit = is_quit;
    return Sent(std::move(r));
  }
  qvc::CommandRef<qv::CmdGetMatchDetailRsp> FindMatchDetail(uint32_t plan_id) const override {
    const auto it = details_.find(plan_id);
    if (it == details_.end())
      return nullptr;
    auto* copy = new qv::CmdGetMatchDetailRsp;
    copy->message = it->second;
    qv::AttachReleaser(copy);
    return qvc::CommandRef<qv::CmdGetMatchDetailRsp>(copy);
  }
  uint32_t login_token() const override { return login_token_; }
  std::string password_digest() const override { return password_digest_; }
  uint64_t user_id() const override { return user_id_; }
  qv::types::BaseUserInfo base_info() const override { return base_info_; }
  const qvc::PlanList* catalogue() const override { return catalogue_; }
  // Recorded, and done on the test's catalogue as the runtime does on the program's.
  void ShowCatalogueGroup(uint32_t group_id) override {
    Request r{"show_group"};
    r.group_id = group_id;
    requests_.push_back(std::move(r));
    if (catalogue_ != nullptr) {
      catalogue_->SetCurrentGroup(group_id);
      catalogue_->RefreshPlans(true);
    }
  }
  void RefreshCatalogue() override {
    requests_.push_back(Request{"refresh_catalogue"});
    if (catalogue_ != nullptr)
      catalogue_->RefreshPlans(true);
  }

  // --- what the test puts in
  void SetCatalogue(qvc::PlanList* catalogue) { catalogue_ = catalogue; }
  // False: Start fails, as a runtime that cannot start.
  void SetStartWorks(bool works) { start_works_ = works; }
  // False: the requests to the gate are refused, as while the runtime's link is not up.
  void SetLinkUp(bool up) { link_up_ = up; }
  void SetMatchDetail(uint32_t plan_id, qv::hallclient::GetMatchDetailRsp detail) {
    details_[plan_id] = std::move(detail);
  }
  void SetLoginToken(uint32_t token) { login_token_ = token; }
  void SetUserId(uint64_t id) { user_id_ = id; }
  void SetPasswordDigest(std::string digest) { password_digest_ = std::move(digest); }
  void SetBaseInfo(qv::types::BaseUserInfo info) { base_info_ = std::move(info); }

  // --- what the windows did
  const std::vector<Request>& requests() const { return requests_; }
  // The requests of one kind ("join", "detail" ...).
  std::vector<Request> RequestsOf(const std::string& what) const {
    std::vector<Request> out;
    for (const Request& r : requests_) {
      if (r.what == what)
        out.push_back(r);
    }
    return out;
  }
  qv::CommandFactory FactoryOf(uint16_t kind) const {
    const auto it = factories_.find(kind);
    return it == factories_.end() ? nullptr : it->second;
  }
  // The requests refused while the link was down, in order.
  const std::vector<Request>& refused() const { return refused_; }
  void Clear() {
    requests_.clear();
    refused_.clear();
  }
  int starts() const { return starts_; }
  int stops() const { return stops_; }
  HWND started_window() const { return started_window_; }

 private:
  // A request for the gate: recorded as sent while the link is up, else refused.
  bool Sent(Request r) {
    (link_up_ ? requests_ : refused_).push_back(std::move(r));
    return link_up_;
  }
  bool Send(const char* what, qv::CMD_base& command) {
    Request r{what};
    r.kind = command.kind;
    r.subid = command.subid;
    command.SerializeBody(&r.payload);
    r.routing = command.routing;
    return Sent(std::move(r));
  }
  bool PlanRequest(const char* what, uint32_t plan_id) {
    Request r{what};
    r.plan_id = plan_id;
    return Sent(std::move(r));
  }

  std::vector<Request> requests_;
  std::vector<Request> refused_;
  bool link_up_ = true;
  std::map<uint16_t, qv::CommandFactory> factories_;
  std::map<uint32_t, qv::hallclient::GetMatchDetailRsp> details_;
  qvc::PlanList* catalogue_ = nullptr;
  bool start_works_ = true;
  int starts_ = 0;
  int stops_ = 0;
  HWND started_window_ = nullptr;
  uint32_t login_token_ = 0;
  std::string password_digest_;
  uint64_t user_id_ = 0;
  qv::types::BaseUserInfo base_info_;
};

}  // namespace hall::testing
