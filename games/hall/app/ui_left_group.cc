/*
 * Rebuild reads the groups from the gate's catalogue and replaces the bar's options with new ones
 * styled after the template. It then chooses the group that was chosen before, silently, or else
 * the first group with a notification. by_group_ indexes the options by group id and options_
 * keeps them in bar order; Rebuild refills both together, and the queries answer from them.
 */
#include "games/hall/app/ui_left_group.h"

#include <utility>

#include "games/hall/app/account_record.h"
#include "games/hall/app/hall_gate.h"
#include "games/hall/app/plan_row_text.h"
#include "games/hall/ui/control_text.h"
#include "gateclient/log/debug_trace.h"
#include "skinui/button.h"

namespace hall {

UILeftGroup::UILeftGroup(skinui::CPaintManagerUI* manager, PlanViewEnvironment env)
    : option_manager_(manager), env_(std::move(env)) {}

UILeftGroup::~UILeftGroup() = default;

// Walks by_group_ in ascending group id, not in bar order, and takes the first selected option
// whose name still matches its key; with no options, or none selected, it returns 0.
uint32_t UILeftGroup::SelectedGroup() const {
  for (const auto& [group_id, option] : by_group_) {
    if (option->IsSelected() && option->GetName() == GroupOptionName(group_id))
      return group_id;
  }
  return 0;
}

skinui::COptionUI* UILeftGroup::FindOption(uint32_t group_id) const {
  const auto it = by_group_.find(group_id);
  return it == by_group_.end() ? nullptr : it->second;
}

// The user-data mark is a quick filter; the identity check against options_ then rejects the
// template and any option dropped by an earlier rebuild, even one that carries the mark.
bool UILeftGroup::IsGroupOption(const skinui::CControlUI* control) const {
  if (control == nullptr || control->GetUserData() != kOptionMark)
    return false;
  for (const skinui::COptionUI* option : options_) {
    if (option == control)
      return true;
  }
  return false;
}

skinui::COptionUI* UILeftGroup::MakeOption(const skinui::COptionUI* look, uint32_t group_id,
                                           const std::string& name) {
  auto* option = new skinui::COptionUI;
  // The bar's own option group is set first, so it stands unless the template names a group of its
  // own.
  option->SetGroup(kOptionGroup);
  option->SetName(GroupOptionName(group_id).c_str());
  if (look != nullptr) {
    option->SetSelectedImage(look->GetSelectedImage().c_str());
    option->SetSelectedHotImage(look->GetSelectedHotImage().c_str());
    option->SetForeImage(look->GetForeImage().c_str());
    option->SetHotForeImage(look->GetHotForeImage().c_str());
    option->SetHotImage(look->GetHotImage().c_str());
    option->SetPushedImage(look->GetPushedImage().c_str());
    option->SetBkImage(look->GetBkImage().c_str());
    option->SetFixedWidth(look->GetFixedWidth());
    option->SetFixedHeight(look->GetFixedHeight());
    option->SetTextPadding(look->GetTextPadding());
    // How the name stands in the option, cut with an ellipsis when too long for it.
    option->SetTextStyle(look->GetTextStyle());
    option->SetSelectedTextColor(look->GetSelectedTextColor());
    option->SetTextColor(look->GetTextColor());
    option->SetFont(look->GetFont());
    // A template without a group of its own must not leave the options choosable together.
    if (!look->GetGroup().empty())
      option->SetGroup(look->GetGroup().c_str());
  }
  option->SetVisible(true);
  option->SetEnabled(true);
  option->SetFloat(false);
  // Set after the template's font, so every option ends with this font whatever the template
  // holds.
  option->SetFont(kOptionFont);
  option->SetTag(group_id);
  SetControlTextUtf8(option, name.c_str());
  option->OnNotify += skinui::MakeDelegate(this, &UILeftGroup::OnNotify_4_Option);
  option->SetUserData(kOptionMark);
  return option;
}

void UILeftGroup::Rebuild() {
  // Read before the old options go, since the selection lives only in them.
  const uint32_t remembered = SelectedGroup();
  for (skinui::COptionUI* option : options_)
    Remove(option);
  options_.clear();
  by_group_.clear();

  const skinui::COptionUI* look = nullptr;
  if (skinui::CControlUI* found = FindByName(kTemplateName)) {
    found->SetVisible(false);
    // Null when the template is not an option; the options then keep their defaults.
    look = static_cast<const skinui::COptionUI*>(found->GetInterface("Option"));
  }
  std::vector<std::pair<uint32_t, std::string>> groups;
  if (const qvc::PlanList* catalogue = env_.gate != nullptr ? env_.gate->catalogue() : nullptr) {
    // The ids and show names are copied out, so the options are built after Read returns. With no
    // gate or no catalogue the list stays empty, the bar gets no options and nothing is chosen.
    groups = catalogue->Read([](const qvc::PlanList::View& view) {
      std::vector<std::pair<uint32_t, std::string>> out;
      for (const qvc::PlanGroupRecord& group : view.groups())
        out.emplace_back(group.group_id(), group.item.show_name());
      return out;
    });
  }
  for (const auto& [group_id, name] : groups) {
    skinui::COptionUI* option = MakeOption(look, group_id, name);
    Add(option);
    by_group_.emplace(group_id, option);
    options_.push_back(option);
  }

  // The group on show stays chosen; the tree already shows it, so no notification.
  if (skinui::COptionUI* again = remembered != 0 ? FindOption(remembered) : nullptr) {
    again->Selected(true, false);
    return;
  }
  // Nothing chosen yet, or the chosen group is gone: the first group, and the window switches.
  if (options_.empty())
    return;
  skinui::COptionUI* first = options_.front();
  // Example: group 8 was chosen and the catalogue now holds 2 then 4. Nothing matches, so the
  // account records 2 and option 2 is selected with its notification, on which the window switches
  // the tree to 2.
  if (env_.account != nullptr)
    env_.account->group_id = static_cast<uint32_t>(first->GetTag());
  first->Selected(true, true);
}

bool UILeftGroup::OnNotify_4_Option(void* param) {
  auto* msg = static_cast<skinui::TNotifyUI*>(param);
  if (msg->sType.CompareNoCase(skinui::kNotifySelectChanged) == 0)
    DebugTrace("%s:event = %s\n", "UILeftGroup::OnNotify_4_Option", msg->sType.c_str());
  // Passed on either way: the main window's own "selectchanged" handling switches the tree.
  return true;
}

}  // namespace hall
