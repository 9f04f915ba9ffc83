/*
 * Builds the three catalogue views when the skin parser asks for their classes and hands the plan
 * tree to the presenter. It turns a group option's selection change into a group switch, which
 * shows the group and then the plans of each of its lists. Every notification is logged and every
 * switch recorded for the tests to read.
 */
#include "games/hall/app/testing/plan_views_host.h"

#include <strings.h>

namespace hall::testing {

// plan_rows_ is made from links_ after links_ has taken the moved environment, which holds because
// links_ is declared first; the presenter's tree stays null until the skin creates the plan list.
PlanViewsHost::PlanViewsHost(PlanViewEnvironment links, std::string skin_file)
    : links_(std::move(links)), plan_rows_(links_, nullptr), skin_file_(std::move(skin_file)) {}

skinui::CControlUI* PlanViewsHost::CreateControl(const char* class_name) {
  if (strcasecmp(class_name, "GroupList") == 0)
    return bar_ = new UILeftGroup(&m_pm, links_);
  if (strcasecmp(class_name, "PlanList") == 0) {
    tree_ = new UIPlanList(&m_pm, links_);
    plan_rows_.SetTree(tree_);
    return tree_;
  }
  if (strcasecmp(class_name, "HotMatchList") == 0)
    return hot_ = new HotMatchList(&m_pm, links_);
  return nullptr;
}

void PlanViewsHost::Notify(skinui::TNotifyUI& msg) {
  log.push_back(msg.sType + ":" +
                (msg.pSender != nullptr ? std::string(msg.pSender->GetName()) : std::string()));
  if (msg.sType == skinui::kNotifySelectChanged && bar_ != nullptr &&
      bar_->IsGroupOption(msg.pSender)) {
    ShowGroup(static_cast<uint32_t>(msg.pSender->GetTag()));
  }
  WindowImplBase::Notify(msg);
}

void PlanViewsHost::Open(int cx, int cy) {
  Create(nullptr, "plan views", 0, 0, 0, 0, cx, cy);
  ShowWindow(true);
}

void PlanViewsHost::ShowGroup(uint32_t group_id) {
  switches.push_back(group_id);
  plan_rows_.ShowGroup(group_id);
  for (uint32_t list : plan_rows_.ListsOfGroup(group_id))
    ShowListPlans(list, group_id);
}

void PlanViewsHost::ShowListPlans(uint32_t list_id, uint32_t group_id) {
  plan_rows_.ShowListPlans(list_id, group_id);
}

}  // namespace hall::testing
