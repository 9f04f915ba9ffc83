/*
 * Joins the match catalogue to the gate client. Settings are copied out of a loaded QConfig.
 * GatePlanListHost sends catalogue requests as hall-client commands through GateRequests, and
 * sends traces and log records to the frame's outlets. PlanListCatalogue creates the process-wide
 * plan list when refreshing starts, passes hall commands to that list's command handler under a
 * mutex, and destroys the list when it goes.
 */
#include "gateclient/client_frame/catalogue_glue.h"

#include "gateclient/client_frame/net_result.h"
#include "gateclient/command/factories.h"
#include "gateclient/log/log_sink_list.h"
#include "interface/command_ids.h"

namespace qvc {

PlanListSettings PlanListSettingsFromConfig(const QConfig& config) {
  PlanListSettings settings;
  // Each item is cast to uint32_t as it stands, with no range check.
  settings.page_id = static_cast<uint32_t>(config.pageid.value);
  settings.refresh_interval_s = static_cast<uint32_t>(config.start_point_interval.value);
  settings.quick_start_list = static_cast<uint32_t>(config.quick_start_list.value);
  settings.recommended_list = static_cast<uint32_t>(config.recommended_list.value);
  settings.game_kind = static_cast<uint32_t>(config.gamekind.value);
  return settings;
}

void GatePlanListHost::SendHallRequest(uint16_t subid, const google::protobuf::Message& request,
                                       uint32_t apptype, uint32_t appid) {
  // Partial serialisation sends the message even if required fields are unset. A null command from
  // the factory drops the request without notice.
  std::unique_ptr<qv::CMD_base> command(qv::CreateHallClientCommand(
      qv::cmd::kKindHallClient, subid, request.SerializePartialAsString()));
  if (command == nullptr)
    return;
  // The target apptype and appid are written into the command's routing before it reaches the gate
  // path.
  command->routing.apptype = apptype;
  command->routing.appid = appid;
  requests_.SendThroughGate(*command);
}

void GatePlanListHost::PostTrace(const std::string& text) {
  PostTraceText(text.c_str());
}

void GatePlanListHost::Log(int level, const std::string& text) {
  GC_LOG(level) << text;
}

bool GatePlanListHost::Logs(int level) const {
  return GetLogSinkList().Wants(level);
}

PlanListCatalogue::PlanListCatalogue(PlanListHost* host, PlanListSettings settings,
                                     platform::Clock* clock, platform::Waiter* waiter)
    : host_(host), settings_(settings), clock_(clock), waiter_(waiter) {}

PlanListCatalogue::~PlanListCatalogue() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    // The handler is dropped under the lock first. A HandleHallCommand that overlaps destruction
    // then finds null, rather than a handler over a list that is being destroyed.
    commands_.reset();
  }
  DestroyPlanListInstance();
}

void PlanListCatalogue::HandleHallCommand(qv::CMD_base* command) {
  std::lock_guard<std::mutex> lock(mu_);
  // Commands that arrive before StartRefreshing, or once destruction has begun, are dropped.
  if (commands_ != nullptr)
    commands_->HandleCmd(command);
}

void PlanListCatalogue::StartRefreshing() {
  PlanList* list = CreatePlanListInstance(host_, settings_, clock_, waiter_);
  {
    std::lock_guard<std::mutex> lock(mu_);
    // Only the first call builds the handler. Later calls keep it.
    if (commands_ == nullptr)
      commands_ = std::make_unique<PlanListCommands>(*list);
  }
  // The thread starts after the handler exists, so replies to its first requests have somewhere to
  // go.
  list->StartRefreshThread();
}

void PlanListCatalogue::StopRefreshing() {
  // This only asks the thread to stop. The join happens in the destructor, through
  // DestroyPlanListInstance.
  if (PlanList* list = PlanListInstance())
    list->RequestStop();
}

}  // namespace qvc
