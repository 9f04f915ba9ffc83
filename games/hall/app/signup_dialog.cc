/*
 * Builds the sign-up dialog's controls from the gate's catalogue and kept match details, and turns
 * the first button click into a close. InitWindow attaches the two button delegates, starts the
 * refresh timer and fills once. After that, each tick of that timer in HandleCustomMessage asks
 * the gate for a display update and refills. Fill reads the plan, then FillPrizes and
 * FillStartCount write their own controls. The answered_ flag is shared by both buttons, so only
 * one of them ever closes the dialog. OnFinalMessage deletes the object, so the window must have
 * been made from a heap-allocated dialog.
 */
#include "games/hall/app/signup_dialog.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "client/hallclient.pb.h"
#include "games/hall/ui/control_text.h"
#include "gateclient/log/debug_trace.h"
#include "skinui/control.h"
#include "skinui/label.h"
#include "skinui/message_queue.h"

namespace hall {
namespace {

// PlanSimpleInfo.plan_type of a plan that starts as soon as its seats are taken.
constexpr uint32_t kPlanStartsWhenFull = 1;

// The dialog's short texts; the compiler checks each format against its arguments.
__attribute__((format(printf, 1, 2))) std::string Format(const char* format, ...) {
  // Output longer than 127 bytes is cut at the buffer's end by vsnprintf, which still terminates
  // it.
  char text[128];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// Counts come from the gate; the progress control holds ints.
int ProgressInt(uint32_t value) {
  // Clamps instead of wrapping: for example 0xFFFFFFFF becomes INT_MAX (0x7FFFFFFF), not a
  // negative value.
  return static_cast<int>(std::min<uint32_t>(value, INT_MAX));
}

bool IsClick(void* param) {
  auto* msg = static_cast<skinui::TNotifyUI*>(param);
  // A null notification counts as not a click.
  return msg != nullptr && msg->sType == skinui::kNotifyClick;
}

}  // namespace

SignupDialog::SignupDialog(HallGate& gate, uint32_t plan_id) : gate_(gate), plan_id_(plan_id) {}

void SignupDialog::InitWindow() {
  if (skinui::CControlUI* cancel = FindControl("cancel"))
    cancel->OnNotify += skinui::MakeDelegate(this, &SignupDialog::OnCancelNotify);
  if (skinui::CControlUI* signup = FindControl("signup"))
    signup->OnNotify += skinui::MakeDelegate(this, &SignupDialog::OnSignupNotify);
  // The timer starts before the first Fill, and its ticks come back as WM_TIMER with wParam
  // kRefreshTimerId.
  skinui::SetTimer(GetHWND(), kRefreshTimerId, kRefreshIntervalMs);
  Fill();
}

// A button's focus and hover notifications must not act, nor a second click that was queued
// before the first one's close arrived.
bool SignupDialog::OnCancelNotify(void* param) {
  if (!IsClick(param))
    return true;
  if (!answered_) {
    answered_ = true;
    Close(kResultClosed);
  }
  return false;
}

bool SignupDialog::OnSignupNotify(void* param) {
  if (!IsClick(param))
    return true;
  if (!answered_) {
    answered_ = true;
    // The flag is set even when SignUp fails, so a failed sign-up still closes, with
    // kResultNotSent, and is never retried from this dialog.
    Close(gate_.SignUp(plan_id_) ? kResultClosed : kResultNotSent);
  }
  return false;
}

LRESULT SignupDialog::HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam,
                                          BOOL& handled) {
  // Messages other than WM_TIMER leave handled as it was, so the base class still processes them.
  if (message != WM_TIMER)
    return 0;
  // Each WM_TIMER is traced, whatever its id; the tests expect exactly "onterim w=1,l=0\n" per
  // tick.
  DebugTrace("onterim w=%llu,l=%lld\n", static_cast<unsigned long long>(wParam),
             static_cast<long long>(lParam));
  if (wParam == kRefreshTimerId) {
    // The request goes out first, then Fill redraws from what the gate holds at that moment.
    gate_.RequestPlanDisplayUpdate(plan_id_);
    Fill();
  }
  // Any WM_TIMER is marked handled here, including timers with other ids.
  handled = TRUE;
  return 0;
}

const skinui::NotifyMapEntry* SignupDialog::GetMessageMap() const {
  // Holds only the terminating entry: the buttons are reached through the delegates attached in
  // InitWindow, not through a message map.
  static const skinui::NotifyMapEntry kEmpty[] = {{nullptr, nullptr, nullptr}};
  return kEmpty;
}

void SignupDialog::OnFinalMessage(HWND hwnd) {
  WindowImplBase::OnFinalMessage(hwnd);
  // After this line, no member may be touched.
  delete this;
}

void SignupDialog::Fill() {
  const qvc::PlanList* catalogue = gate_.catalogue();
  if (catalogue == nullptr)
    return;
  const auto plan = catalogue->FindPlan(plan_id_);
  if (!plan)
    return;
  const qv::hallclient::PlanSimpleInfo& info = plan->info;
  // Refreshed on every fill, so it follows the catalogue while the plan is still listed there.
  app_id_ = info.app_id();
  // The fee is only ever hidden and the free text only ever set; nothing here shows the fee again
  // if a later fill finds the plan is no longer free.
  if (info.free_join()) {
    if (skinui::CControlUI* fee = FindControl("SignUpInfo"))
      fee->SetVisible(false);
    SetControlTextUtf8(FindControl("MatchProve"), "免费报名!");
  }
  SetControlTextUtf8(FindControl("MatchName"), info.show_name().c_str());
  FillPrizes();
  const auto points = catalogue->FindStartPoints(plan_id_);
  // Both are needed: without a start point, or for a plan of another type, the skin's start fields
  // stay as loaded.
  if (points && info.plan_type() == kPlanStartsWhenFull)
    FillStartCount(info.fixed_count(), points->signed_count);
}

void SignupDialog::FillPrizes() {
  const qvc::CommandRef<qv::CmdGetMatchDetailRsp> detail = gate_.FindMatchDetail(plan_id_);
  if (detail == nullptr)
    return;  // not in yet: a later tick fills the prizes
  qv::hallclient::TitleMatchItem title;
  // Details that fail to parse leave the prize rows exactly as they were.
  if (!title.ParseFromString(detail->message.detail_titlematch()))
    return;
  // Extra prizes are dropped: seven prizes fill only the six rows.
  const int rows = std::min(title.plan_prizes_size(), kPrizeRows);
  for (int i = 0; i < rows; ++i) {
    const qv::hallclient::PrizeItem& prize = title.plan_prizes(i);
    // A single rank such as {3, 3} gives "第3名"; a range such as {4, 10} gives "第4-10名".
    const std::string rank = prize.rank_begein() == prize.rank_end()
                                 ? Format("第%u名", prize.rank_begein())
                                 : Format("第%u-%u名", prize.rank_begein(), prize.rank_end());
    SetControlTextUtf8(FindControl(Format("Alexa%d", i).c_str()), rank.c_str());
    SetControlTextUtf8(FindControl(Format("Prize%d", i).c_str()),
                       prize.has_other_award() ? prize.other_award().c_str() : "");
  }
}

void SignupDialog::FillStartCount(uint32_t fixed_count, uint32_t signed_count) {
  skinui::CControlUI* control = FindControl("MatchStartProgress");
  // Stays null when the control is missing or does not expose the "Progress" interface; the texts
  // are still set in that case.
  auto* progress = control != nullptr
                       ? static_cast<skinui::CProgressUI*>(control->GetInterface("Progress"))
                       : nullptr;
  if (fixed_count == 0) {
    // The gate named no seat count: there is no share to show, only the players signed.
    SetControlTextUtf8(FindControl("MatchStartCount"), "人满开赛");
    // The count text goes on the progress control itself.
    SetControlTextUtf8(control, Format("%u人已报名", signed_count).c_str());
    if (progress != nullptr) {
      // Gives an empty bar with a nonzero maximum.
      progress->SetMaxValue(1);
      progress->SetValue(0);
    }
    return;
  }
  SetControlTextUtf8(FindControl("MatchStartCount"), Format("满%u人开赛", fixed_count).c_str());
  SetControlTextUtf8(control, Format("%u/%u", signed_count, fixed_count).c_str());
  if (progress != nullptr) {
    // Texts use the full counts and the bar uses the clamped ones; with 9 signed and 4 seats the
    // text reads "9/4" and the tests read back a value of 4.
    progress->SetMaxValue(ProgressInt(fixed_count));
    progress->SetValue(ProgressInt(signed_count));
  }
}

}  // namespace hall
