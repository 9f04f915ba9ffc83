/*
 * Shows up to kMaxRows of the catalogue's recommended plans as list rows, hottest first, each with
 * a name, a sign-up count and a join button. Refresh copies what it needs out of the catalogue
 * inside one Read, then sorts, cuts and builds rows with the lock no longer held, and calls
 * FillRow for each row's texts. FillRow asks MyMatch about the sign-up before it takes the
 * catalogue's lock. Each join button carries its plan id as its tag, and OnJoinNotify hands that
 * id to the environment's begin_signup callback.
 */
#include "games/hall/app/hot_match_list.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "games/hall/app/hall_gate.h"
#include "games/hall/app/my_match.h"
#include "games/hall/app/plan_row_text.h"
#include "games/hall/ui/control_text.h"
#include "skinui/button.h"

namespace hall {
namespace {

// What the sort and the row building need of one recommended plan.
struct HotPick {
  // The plan info's heat_degree: the sort's first key, higher first.
  uint32_t heat = 0;
  uint32_t plan_id = 0;   // of its PlanSimpleInfo: the tie-break of the sort
  uint32_t plan_key = 0;  // the reply's plan id, by which its row finds it
  bool known = false;     // the catalogue's groups hold the plan
};

}  // namespace

HotMatchList::HotMatchList(skinui::CPaintManagerUI* manager, PlanViewEnvironment env)
    : row_manager_(manager), env_(std::move(env)) {}

HotMatchList::~HotMatchList() = default;

void HotMatchList::Refresh() {
  const qvc::PlanList* catalogue = env_.gate != nullptr ? env_.gate->catalogue() : nullptr;
  if (catalogue == nullptr)
    return;
  // Everything is copied out in this one Read, including whether the groups hold the plan, so the
  // sort below runs without the lock while the job thread keeps writing.
  std::vector<HotPick> picks = catalogue->Read([](const qvc::PlanList::View& view) {
    std::vector<HotPick> out;
    for (const qvc::PlanEntry& plan :
         view.special_list(qvc::PlanList::kRecommendedListId).plans()) {
      out.push_back(HotPick{plan.info().heat_degree(), plan.plan_id(), plan.plan_key,
                            view.FindPlan(plan.plan_key) != nullptr});
    }
    return out;
  });
  // The old row controls go before rows_ is cleared, so no HotRow outlives its control and a
  // second Refresh gives the same rows rather than more of them.
  RemoveAll();
  rows_.clear();
  // Heat descending, then plan id descending. Example: heats 1:50, 2:90, 3:50, 4:10, 5:90, 6:70,
  // 7:0 sort to 5, 2, 6, 3, 1, 4, 7.
  std::stable_sort(picks.begin(), picks.end(), [](const HotPick& a, const HotPick& b) {
    if (a.heat != b.heat)
      return a.heat > b.heat;
    return a.plan_id > b.plan_id;
  });
  // The cut happens before unknown plans are skipped, so a hot plan that the groups lack still
  // takes one of the five places and the list shows fewer rows.
  if (picks.size() > kMaxRows)
    picks.resize(kMaxRows);
  for (const HotPick& pick : picks) {
    if (!pick.known)
      continue;
    // The first row is built from kRowSkin; once the builder holds valid markup, later rows are
    // created from that markup.
    skinui::CControlUI* control = builder_.GetMarkup()->IsValid()
                                      ? builder_.Create(nullptr, row_manager_)
                                      : builder_.Create(kRowSkin, nullptr, row_manager_);
    if (control == nullptr)
      continue;
    HotRow row;
    // The row keeps the reply's plan key, which FillRow and the button tag use to find the plan
    // again.
    row.plan_id = pick.plan_key;
    row.row = control;
    if (skinui::CControlUI* join = control->FindByName(kJoinButton))
      row.join = static_cast<skinui::CButtonUI*>(join->GetInterface("Button"));
    row.name = control->FindByName("label_matchname");
    row.join_count = control->FindByName("label_joincount");
    row.show_join = control->FindByName("label_showjoin");
    FillRow(row);
    if (row.join != nullptr) {
      // The tag carries the plan key to OnJoinNotify, so a click needs no lookup in rows_.
      row.join->SetTag(row.plan_id);
      row.join->OnNotify += skinui::MakeDelegate(this, &HotMatchList::OnJoinNotify);
    }
    Add(control);
    rows_.push_back(row);
  }
}

void HotMatchList::FillRow(HotRow& row) {
  const qvc::PlanList* catalogue = env_.gate != nullptr ? env_.gate->catalogue() : nullptr;
  if (catalogue == nullptr || row.row == nullptr)
    return;
  struct Texts {
    std::string name;
    uint32_t signed_count = 0;
  };
  // MyMatch has a lock of its own: asked before the catalogue's is taken, never inside it.
  const bool signed_up = env_.my_match != nullptr && env_.my_match->FindSignup(row.plan_id);
  const std::optional<Texts> texts =
      catalogue->Read([&](const qvc::PlanList::View& view) -> std::optional<Texts> {
        const qvc::PlanEntry* plan = view.FindPlan(row.plan_id);
        // The plan may have left the catalogue since Refresh copied the list; the row is then left
        // unfilled.
        if (plan == nullptr)
          return std::nullopt;
        const qvc::StartPointRecord* points = view.FindStartPoints(row.plan_id);
        // A plan without a start point record shows a count of 0.
        return Texts{plan->info().show_name(), points != nullptr ? points->signed_count : 0};
      });
  if (!texts)
    return;
  // The withdraw text when MyMatch holds a sign-up for the plan, otherwise the sign-up text.
  SetControlTextUtf8(row.join, signed_up ? "退  赛" : "立即报名");
  SetControlTextUtf8(row.join_count, JoinCountText(texts->signed_count).c_str());
  SetControlTextUtf8(row.name, texts->name.c_str());
}

bool HotMatchList::OnJoinNotify(void* param) {
  auto* msg = static_cast<skinui::TNotifyUI*>(param);
  // Only a click on a button named kJoinButton (letter case aside) starts the flow; every other
  // notification returns true.
  if (msg->pSender == nullptr || msg->pSender->GetName().CompareNoCase(kJoinButton) != 0 ||
      msg->sType.CompareNoCase(skinui::kNotifyClick) != 0) {
    return true;
  }
  // The flow may run a modal dialog during which the list is rebuilt and this row goes.
  if (env_.begin_signup) {
    // The tag is read before the call and the callback runs from a local copy, so once the flow
    // returns nothing of the message, the button or env_ is touched again.
    const std::function<void(uint32_t)> begin_signup = env_.begin_signup;
    begin_signup(static_cast<uint32_t>(msg->pSender->GetTag()));
  }
  return false;
}

}  // namespace hall
