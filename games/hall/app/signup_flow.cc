#include "games/hall/app/signup_flow.h"

#include "games/hall/app/signup_dialog.h"
#include "games/hall/ui/request_not_sent.h"
#include "gateclient/log/log_sink_list.h"
#include "skinui/message_queue.h"

namespace hall {

void BeginSignup(const SignupEnvironment& env, uint32_t plan_id) {
  const qvc::PlanList* catalogue = env.gate->catalogue();
  if (catalogue == nullptr)
    return;
  const auto plan = catalogue->FindPlan(plan_id);
  if (!plan)
    return;
  // Nothing goes out unless the check says the game can be played.
  bool usable = false;
  if (!env.check_game_version)
    return;
  env.check_game_version(plan->info.game_kind(), usable);
  if (!usable)
    return;
  if (env.my_match->FindSignup(plan_id)) {
    // The game's update may have run its own window loop meanwhile: the plan is read again.
    const auto again = catalogue->FindPlan(plan_id);
    if (!again)
      return;
    if (!env.gate->SendJoinReq(again->info.app_id(), true))
      ShowRequestNotSent(kWithdrawRequestName);
    return;
  }
  // The click's own request: when it cannot go, neither can the sign-up the dialog would offer.
  if (!env.gate->RequestMatchDetail(plan_id)) {
    // Said in the words the request layer logs a sign-up or withdrawal that stayed with.
    GC_LOG(kLogFailure) << " 报名请求没有发出: plan_id=" << plan_id;
    ShowRequestNotSent(kSignupRequestName);
    return;
  }
  env.gate->RequestPlanDisplayUpdate(plan_id);
  if (ShowSignupDialog(env, plan_id) == SignupDialog::kResultNotSent)
    ShowRequestNotSent(kSignupRequestName);
}

UINT ShowSignupDialog(const SignupEnvironment& env, uint32_t plan_id) {
  auto* dialog = new SignupDialog(*env.gate, plan_id);
  const HWND owner = skinui::IsWindow(env.owner) ? env.owner : nullptr;
  return ShowSkinDialog(*dialog, owner).value_or(SignupDialog::kResultNotShown);
}

}  // namespace hall
