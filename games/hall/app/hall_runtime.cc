/*
 * Owns the hall's side of the gate client: it loads the settings, starts the program-wide client
 * frame, files the plan manager and the match catalogue on it inside the frame's preparation
 * callback, and forwards each HallGate request to the frame. frame_ marks a running runtime; each
 * forwarding method and reader checks it and answers false, zero, an empty value or null when it
 * is unset, so calls before Start or after Stop reach nothing. Start and Stop run on the window
 * thread, and Stop releases what Prepare built in reverse order before destroying the frame.
 */
#include "games/hall/app/hall_runtime.h"

#include <cstdlib>
#include <utility>

#include "gateclient/client_frame/program_frame.h"
#include "gateclient/command/transfer_wrap.h"
#include "gateclient/config/qgate_address.h"
#include "gateclient/plan_list/plan_list_instance.h"
#include "platform/file_util.h"

namespace hall {

// folder_ must be built before config_, which reads it; the header declares them in that order. An
// empty program_folder falls back to the running program's directory.
HallRuntime::HallRuntime(HallRuntimeEnvironment env)
    : env_(std::move(env)),
      folder_(env_.program_folder.empty() ? platform::GetProgramDir() : env_.program_folder),
      config_(std::make_unique<QConfig>(platform::JoinPath(folder_, kClientIniPath))) {}

HallRuntime::~HallRuntime() {
  Stop();
}

bool HallRuntime::Start(qvc::NetResultPoster* poster, HWND window) {
  window_thread_.Check("HallRuntime::Start");
  // A second Start on a running runtime is refused without touching the frame.
  if (frame_ != nullptr)
    return false;
  poster_ = poster;
  main_window_ = window;
  return StartFrame();
}

bool HallRuntime::StartFrame() {
  // The face of a user without one is drawn at random; every hall draws differently.
  std::srand(static_cast<unsigned>(env_.clock->WallSeconds() + env_.clock->TickCount()));
  config_->Load();

  qvc::ClientFrameOptions frame_options;
  frame_options.clock = env_.clock;
  frame_options.job_clock = env_.job_clock;
  frame_options.job_waiter = env_.job_waiter;
  frame_options.make_agent = env_.make_agent;
  frame_options.client_ini = platform::JoinPath(folder_, kClientIniPath);
  frame_options.addr_ini = platform::JoinPath(folder_, kAddrIniPath);
  bool prepared = false;
  // The callback runs only when this runtime gets to make the frame; it records the frame and
  // prepares it before the frame starts, so frame_ is set even if the start then fails.
  const bool started = qvc::StartClientFrame(std::move(frame_options), [&](qvc::ClientFrame& f) {
    prepared = true;
    frame_ = &f;
    Prepare(f);
  });
  if (!prepared)
    return false;  // another runtime owns the program's frame: left alone
  // Prepared but not started: Stop finds frame_ set and releases what Prepare built.
  if (!started) {
    Stop();
    return false;
  }
  return true;
}

void HallRuntime::Prepare(qvc::ClientFrame& frame) {
  // Results reach the window from the first one on.
  qvc::SetMainWindowPoster(poster_);
  qvc::FramePlansOptions plans;
  plans.launcher = env_.launcher;
  plans.games = qvc::GameListFromConfig(*config_);
  plans.program_dir = folder_;
  plans.make_channel = env_.make_channel;
  // The lambda reads main_window_ when the frame makes its manager, after Start stored it; with no
  // creator, make_manager is left unset.
  if (env_.make_manager) {
    plans.make_manager = [this](qvc::PlanTableEnv env) {
      return env_.make_manager(std::move(env), main_window_);
    };
  }
  plans_ = std::make_unique<qvc::FramePlans>(frame, std::move(plans));
  // The host sends through the frame's requests, and filing the catalogue on the dispatcher lets
  // the catalogue's replies reach it.
  catalogue_host_ = std::make_unique<qvc::GatePlanListHost>(frame.requests());
  catalogue_ = std::make_unique<qvc::PlanListCatalogue>(catalogue_host_.get(),
                                                        qvc::PlanListSettingsFromConfig(*config_),
                                                        env_.clock, env_.catalogue_waiter);
  frame.dispatch().SetCatalogue(catalogue_.get());
}

void HallRuntime::Stop() {
  window_thread_.Check("HallRuntime::Stop");
  // Also the path of a runtime that never got the frame, whose end must leave the program's frame
  // alone.
  if (frame_ == nullptr)
    return;
  // First the window: when this returns no post is under way and none follows.
  qvc::SetMainWindowPoster(nullptr);
  // Stops the frame (job and connection threads joined) and closes the games' tables.
  plans_.reset();
  frame_->dispatch().SetCatalogue(nullptr);
  // Joins the refresh thread, whose sends the stopped frame refuses.
  catalogue_.reset();
  catalogue_host_.reset();
  // Cleared before the frame is destroyed so the readers answer as stopped from here on.
  frame_ = nullptr;
  qvc::DestroyClientFrame();
}

qvc::PlanManager* HallRuntime::plan_manager() {
  return plans_ != nullptr ? &plans_->manager() : nullptr;
}

int32_t HallRuntime::session_state() const {
  return frame_ != nullptr ? frame_->session().state() : 0;
}

void HallRuntime::SetCredentials(const std::string& ansi_account,
                                 const std::string& utf8_password) {
  window_thread_.Check("HallRuntime::SetCredentials");
  if (frame_ != nullptr)
    frame_->session().SetCredentials(ansi_account, utf8_password);
}

void HallRuntime::StartLogin() {
  window_thread_.Check("HallRuntime::StartLogin");
  if (frame_ != nullptr)
    frame_->requests().StartLogin();
}

bool HallRuntime::SendThroughGate(qv::CMD_base& command) {
  window_thread_.Check("HallRuntime::SendThroughGate");
  return frame_ != nullptr && frame_->requests().SendThroughGate(command);
}

bool HallRuntime::SendWrapped(qv::CMD_base& command) {
  window_thread_.Check("HallRuntime::SendWrapped");
  if (frame_ == nullptr)
    return false;
  // Unlike SendThroughGate, the command is put inside a transfer request here and the frame's
  // direct send carries the wrapper.
  qv::CmdTransferDataReq wrapper;
  qv::WrapIntoTransferData(command, wrapper);
  return frame_->SendToGate(&wrapper);
}

void HallRuntime::AddCommandFactory(uint16_t kind, qv::CommandFactory factory) {
  window_thread_.Check("HallRuntime::AddCommandFactory");
  if (frame_ != nullptr)
    frame_->dispatch().AddFactory(kind, factory);
}

bool HallRuntime::RequestMatchDetail(uint32_t plan_id) {
  window_thread_.Check("HallRuntime::RequestMatchDetail");
  return frame_ != nullptr && frame_->requests().RequestMatchDetail(plan_id);
}

bool HallRuntime::RequestPlanDisplayUpdate(uint32_t plan_id) {
  window_thread_.Check("HallRuntime::RequestPlanDisplayUpdate");
  return frame_ != nullptr && frame_->requests().RequestPlanDisplayUpdate(plan_id);
}

bool HallRuntime::SignUp(uint32_t plan_id) {
  window_thread_.Check("HallRuntime::SignUp");
  return frame_ != nullptr && frame_->requests().SignUp(plan_id);
}

bool HallRuntime::SendJoinReq(uint32_t match_app_id, bool is_quit) {
  window_thread_.Check("HallRuntime::SendJoinReq");
  return frame_ != nullptr && frame_->requests().SendJoinReq(match_app_id, is_quit);
}

qvc::CommandRef<qv::CmdGetMatchDetailRsp> HallRuntime::FindMatchDetail(uint32_t plan_id) const {
  if (frame_ == nullptr)
    return nullptr;
  return frame_->dispatch().FindMatchDetail(plan_id);
}

uint32_t HallRuntime::login_token() const {
  return frame_ != nullptr ? frame_->session().login_token() : 0;
}

std::string HallRuntime::password_digest() const {
  return frame_ != nullptr ? frame_->session().password_digest() : std::string();
}

uint64_t HallRuntime::user_id() const {
  return frame_ != nullptr ? frame_->session().user_id() : 0;
}

qv::types::BaseUserInfo HallRuntime::base_info() const {
  return frame_ != nullptr ? frame_->session().base_info() : qv::types::BaseUserInfo();
}

const qvc::PlanList* HallRuntime::catalogue() const {
  // The instance can still be null while running; the tests see it appear only after the gate's
  // AuthInfo.
  return frame_ != nullptr ? qvc::PlanListInstance() : nullptr;
}

void HallRuntime::ShowCatalogueGroup(uint32_t group_id) {
  window_thread_.Check("HallRuntime::ShowCatalogueGroup");
  // The group is set before the forced refresh is asked for.
  if (qvc::PlanList* list = frame_ != nullptr ? qvc::PlanListInstance() : nullptr) {
    list->SetCurrentGroup(group_id);
    list->RefreshPlans(true);
  }
}

void HallRuntime::RefreshCatalogue() {
  window_thread_.Check("HallRuntime::RefreshCatalogue");
  if (qvc::PlanList* list = frame_ != nullptr ? qvc::PlanListInstance() : nullptr)
    list->RefreshPlans(true);
}

}  // namespace hall
