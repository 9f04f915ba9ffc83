// The hall runtime: built in main, started by the main window when it is first laid out. It
// loads the hall's settings (<program folder>/LobbyData/client.ini), makes the program's client
// frame (gate addresses from <program folder>/LobbyData/addr.ini) with the plan manager its
// creator makes and the match catalogue filed on it, hands the gate client's results to the main
// window's poster, and is the windows' HallGate over all of it.
//
// Threads: the window thread is the one that built the runtime. Start, Stop, the destructor and
// the HallGate requests come from it, and each checks so where it enters; the reads are copies
// (or the catalogue's locked reads) and safe while the job thread writes. Stop is orderly: no
// post reaches the window afterwards, the client frame is stopped, the games' tables are closed
// and the catalogue's refresh thread is joined.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "games/hall/app/hall_gate.h"
#include "games/hall/app/window_thread.h"
#include "gateclient/client_frame/catalogue_glue.h"
#include "gateclient/client_frame/frame_plans.h"
#include "gateclient/client_frame/net_result.h"
#include "gateclient/config/qconfig.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "platform/waiter.h"

namespace hall {

struct HallRuntimeEnvironment {
  // Holds LobbyData/ and the games; empty: the folder of the running program.
  std::string program_folder;
  // Makes the program's plan manager (the hall's own, with its reactions), posting to
  // `main_window` (null when started without one); null: a plain one.
  std::function<std::unique_ptr<qvc::PlanManager>(qvc::PlanTableEnv env, HWND main_window)>
      make_manager;
  // Starts the games.
  platform::ProcessLauncher* launcher = &platform::SystemProcessLauncher();
  // Makes a game table's channel; null: the shared-memory channel.
  std::function<std::unique_ptr<qvc::IWinIpc>()> make_channel;
  // What the gate client runs on (see qvc::ClientFrameOptions): wall time of the client frame
  // and the catalogue, the job thread's time and sleeps, the catalogue refresh thread's sleeps
  // (a null waiter: a real one of that thread's own), and the network agent. A headless hall
  // gives manual clocks and waiters and a scripted agent.
  platform::Clock* clock = &platform::SystemClock();
  const platform::Clock* job_clock = &platform::SystemClock();
  platform::Waiter* job_waiter = nullptr;
  platform::Waiter* catalogue_waiter = nullptr;
  std::function<IJobAgent*()> make_agent;  // null: the network agent over TCP
};

class HallRuntime : public HallGate {
 public:
  explicit HallRuntime(HallRuntimeEnvironment env);
  // Stops first.
  ~HallRuntime() override;
  HallRuntime(const HallRuntime&) = delete;
  HallRuntime& operator=(const HallRuntime&) = delete;

  // HallGate: loads the settings and starts the gate client, the results going to `poster` (null:
  // dropped) and the plan manager's notices to `window` (null: none); the first connect follows
  // 100 ms later. False when the program already has a client frame (one hall runtime per
  // program) or the frame cannot start; a failed start leaves nothing running. REQUIRES: called
  // once.
  bool Start(qvc::NetResultPoster* poster, HWND window) override;
  // The orderly end; idempotent.
  void Stop() override;

  bool running() const { return frame_ != nullptr; }
  // The settings as loaded by Start (the defaults before it).
  const QConfig& config() const { return *config_; }
  // The plan manager `make_manager` made; null unless running.
  qvc::PlanManager* plan_manager();
  // The gate session's state (qvc::GateSession::State); 0 unless running.
  int32_t session_state() const;

  // --- HallGate
  void SetCredentials(const std::string& ansi_account, const std::string& utf8_password) override;
  void StartLogin() override;
  bool SendThroughGate(qv::CMD_base& command) override;
  bool SendWrapped(qv::CMD_base& command) override;
  void AddCommandFactory(uint16_t kind, qv::CommandFactory factory) override;
  bool RequestMatchDetail(uint32_t plan_id) override;
  bool RequestPlanDisplayUpdate(uint32_t plan_id) override;
  bool SignUp(uint32_t plan_id) override;
  bool SendJoinReq(uint32_t match_app_id, bool is_quit) override;
  qvc::CommandRef<qv::CmdGetMatchDetailRsp> FindMatchDetail(uint32_t plan_id) const override;
  uint32_t login_token() const override;
  std::string password_digest() const override;
  uint64_t user_id() const override;
  qv::types::BaseUserInfo base_info() const override;
  const qvc::PlanList* catalogue() const override;
  void ShowCatalogueGroup(uint32_t group_id) override;
  void RefreshCatalogue() override;

 private:
  // Start's work once its poster and window are kept.
  bool StartFrame();
  // Files the plan manager and the catalogue on the new frame, before it starts.
  void Prepare(qvc::ClientFrame& frame);

  const HallRuntimeEnvironment env_;
  const WindowThreadCheck window_thread_;
  const std::string folder_;
  // What the running frame posts to, from Start.
  qvc::NetResultPoster* poster_ = nullptr;
  HWND main_window_ = nullptr;
  std::unique_ptr<QConfig> config_;
  // Built by Prepare, in this order; let go in the reverse order by Stop.
  std::unique_ptr<qvc::FramePlans> plans_;
  std::unique_ptr<qvc::GatePlanListHost> catalogue_host_;
  std::unique_ptr<qvc::PlanListCatalogue> catalogue_;
  qvc::ClientFrame* frame_ = nullptr;  // the program's frame while this runtime owns it
};

}  // namespace hall
