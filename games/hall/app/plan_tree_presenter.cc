/*
 * Turns the catalogue's groups, lists and plans into the types and rows of the UIPlanList tree.
 * catalogue() is null when there is no gate or the gate has no catalogue yet. Each method gathers
 * what it needs in a single PlanList::Read lambda and feeds the tree only after that read returns.
 * Sign-ups are copied from MyMatch before the read begins. PlanRowOf and ListRows share the
 * mutable info_ as scratch, parsing each plan's description into it again.
 */
#include "games/hall/app/plan_tree_presenter.h"

#include <algorithm>
#include <utility>

#include "games/hall/app/hall_gate.h"
#include "games/hall/app/my_match.h"
#include "games/hall/app/ui_plan_list.h"

namespace hall {
namespace {

// The show names of `list_ids` in `group_id`, none for a list the group does not hold.
std::vector<std::optional<std::string>> ListNames(const qvc::PlanList::View& view,
                                                  uint32_t group_id,
                                                  const std::vector<uint32_t>& list_ids) {
  // Gives one slot per id in the same order, so callers can pair names[i] with ids[i]. A missing
  // list leaves an empty slot rather than shrinking the vector.
  std::vector<std::optional<std::string>> names;
  names.reserve(list_ids.size());
  for (uint32_t list_id : list_ids) {
    const qvc::PlanListRecord* list = view.FindList(group_id, list_id);
    names.push_back(list != nullptr ? std::optional<std::string>(list->item.show_name())
                                    : std::nullopt);
  }
  return names;
}

// Must run inside a Read lambda. Every group record is scanned, so several records sharing
// `group_id` would have their lists joined in catalogue order.
std::vector<uint32_t> ListsOfGroupLocked(const qvc::PlanList::View& view, uint32_t group_id) {
  std::vector<uint32_t> lists;
  for (const qvc::PlanGroupRecord& group : view.groups()) {
    if (group.group_id() != group_id)
      continue;
    for (const qvc::PlanListRecord& list : group.lists)
      lists.push_back(list.list_id());
  }
  return lists;
}

}  // namespace

PlanTreePresenter::PlanTreePresenter(const PlanViewEnvironment& env, UIPlanList* tree)
    : env_(env), tree_(tree) {}

const qvc::PlanList* PlanTreePresenter::catalogue() const {
  return env_.gate != nullptr ? env_.gate->catalogue() : nullptr;
}

void PlanTreePresenter::ShowGroup(uint32_t group_id) {
  if (env_.gate != nullptr)
    env_.gate->ShowCatalogueGroup(group_id);
  // Looked up after the gate switches groups, so the lists read are those of the catalogue the
  // gate now holds.
  const qvc::PlanList* list = catalogue();
  if (tree_ == nullptr)
    return;
  tree_->SetCurrentGroup(group_id);
  tree_->ClearShownTypes();
  if (list != nullptr) {
    // Ids and names come from the same read, so both describe one state of the catalogue.
    std::vector<uint32_t> ids;
    const std::vector<std::optional<std::string>> names =
        list->Read([&](const qvc::PlanList::View& view) {
          ids = ListsOfGroupLocked(view, group_id);
          return ListNames(view, group_id, ids);
        });
    for (size_t i = 0; i < ids.size(); ++i)
      tree_->AddType(ids[i], names[i] ? &*names[i] : nullptr);
  }
  tree_->RemoveStaleTypes();
}

void PlanTreePresenter::ShowTypes(const std::vector<uint32_t>& list_ids) {
  if (tree_ == nullptr)
    return;
  tree_->ClearShownTypes();
  const qvc::PlanList* list = catalogue();
  // Sized to list_ids up front, so without a catalogue every type is still added, only without a
  // name.
  std::vector<std::optional<std::string>> names(list_ids.size());
  if (list != nullptr) {
    // The group is taken from the tree, not passed in, so the names follow whatever group the tree
    // currently shows.
    const uint32_t group_id = tree_->current_group();
    names = list->Read(
        [&](const qvc::PlanList::View& view) { return ListNames(view, group_id, list_ids); });
  }
  for (size_t i = 0; i < list_ids.size(); ++i)
    tree_->AddType(list_ids[i], names[i] ? &*names[i] : nullptr);
  tree_->RemoveStaleTypes();
}

void PlanTreePresenter::ShowListPlans(uint32_t list_id, uint32_t group_id) {
  if (tree_ == nullptr)
    return;
  tree_->ClearShownPlans();
  // A plan without a catalogue record is still added, with null texts.
  for (const PlanRow& row : ListRows(group_id, list_id))
    tree_->AddOrUpdatePlan(list_id, row.plan_id, row.texts ? &*row.texts : nullptr);
  tree_->RemoveStalePlans(list_id);
}

void PlanTreePresenter::RefreshPlanRow(uint32_t plan_id) {
  if (tree_ == nullptr)
    return;
  // A plan the catalogue does not hold leaves its rows untouched.
  if (const std::optional<PlanRowTexts> texts = PlanRowOf(plan_id))
    tree_->RefreshPlanRow(plan_id, *texts);
}

void PlanTreePresenter::RefreshShownRows() {
  if (tree_ == nullptr)
    return;
  const uint32_t group_id = tree_->current_group();
  for (uint32_t list_id : tree_->ShownTypes()) {
    for (const PlanRow& row : ListRows(group_id, list_id)) {
      // Rows without texts are skipped, which keeps rows the catalogue no longer holds as they
      // were.
      if (row.texts)
        tree_->RefreshPlanRow(row.plan_id, *row.texts, /*unless_same=*/true);
    }
  }
}

std::vector<uint32_t> PlanTreePresenter::ListsOfGroup(uint32_t group_id) const {
  const qvc::PlanList* list = catalogue();
  if (list == nullptr)
    return {};
  return list->Read(
      [&](const qvc::PlanList::View& view) { return ListsOfGroupLocked(view, group_id); });
}

std::optional<std::string> PlanTreePresenter::ListName(uint32_t group_id, uint32_t list_id) const {
  const qvc::PlanList* list = catalogue();
  if (list == nullptr)
    return std::nullopt;
  return list->Read([&](const qvc::PlanList::View& view) {
    // A single-id ListNames call; its one slot is empty when the group or the list is missing.
    return std::move(ListNames(view, group_id, {list_id}).front());
  });
}

std::optional<PlanRowTexts> PlanTreePresenter::PlanRowOf(uint32_t plan_id) const {
  const qvc::PlanList* list = catalogue();
  if (list == nullptr)
    return std::nullopt;
  // Looked up before Read so MyMatch's lock is never taken inside the catalogue's lock.
  const bool signed_up = env_.my_match != nullptr && env_.my_match->FindSignup(plan_id);
  return list->Read([&](const qvc::PlanList::View& view) -> std::optional<PlanRowTexts> {
    const qvc::PlanEntry* plan = view.FindPlan(plan_id);
    if (plan == nullptr)
      return std::nullopt;
    // info_ is overwritten here, which is why it is mutable in a const method.
    plan->ReadInfo(&info_);
    return MakePlanRowTexts(info_, plan_id, view.FindStartPoints(plan_id), signed_up, *env_.clock);
  });
}

std::vector<PlanRow> PlanTreePresenter::ListRows(uint32_t group_id, uint32_t list_id) const {
  const qvc::PlanList* list = catalogue();
  if (list == nullptr)
    return {};
  // Copied before the catalogue's lock is taken. binary_search below finds a plan only if this
  // list is in ascending order.
  const std::vector<uint32_t> signed_up =
      env_.my_match != nullptr ? env_.my_match->SignedUpPlans() : std::vector<uint32_t>();
  return list->Read([&](const qvc::PlanList::View& view) {
    std::vector<PlanRow> rows;
    const qvc::PlanListRecord* record = view.FindList(group_id, list_id);
    if (record == nullptr)
      return rows;
    rows.reserve(record->plans().size());
    for (const qvc::PlanEntry& entry : record->plans()) {
      PlanRow& row = rows.emplace_back();
      row.plan_id = entry.plan_id();
      // The catalogue's record of the plan, as a single row's refresh finds it.
      const qvc::PlanEntry* plan = view.FindPlan(row.plan_id);
      // The row keeps its plan id but no texts.
      if (plan == nullptr)
        continue;
      plan->ReadInfo(&info_);
      row.texts = MakePlanRowTexts(
          info_, row.plan_id, view.FindStartPoints(row.plan_id),
          std::binary_search(signed_up.begin(), signed_up.end(), row.plan_id), *env_.clock);
    }
    return rows;
  });
}

}  // namespace hall
