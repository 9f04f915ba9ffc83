// What the plan tree shows, made from the catalogue. The main window tells it which group or list
// changed; it reads each list once under the catalogue's lock, makes every row's texts there, and
// hands the tree finished rows, so the tree itself never reads the catalogue on this road. The
// test host and the plan-tree benchmark drive the tree through this class too, so they test and
// time the hall's own code.
//
// Lock order: the sign-ups (MyMatch has a lock of its own) are copied before the catalogue's lock
// is taken, never inside it.
//
// Window thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/hallclient.pb.h"
#include "games/hall/app/plan_row_text.h"
#include "games/hall/app/plan_views.h"

namespace qvc {
class PlanList;
}

namespace hall {

class UIPlanList;

// One row of a list as the catalogue holds it: its plan and texts (none when the catalogue has
// no record of the plan).
struct PlanRow {
  uint32_t plan_id = 0;
  std::optional<PlanRowTexts> texts;
};

class PlanTreePresenter {
 public:
  // `env` gives the catalogue (through the gate), the sign-ups and the clock. `tree` may be
  // null: then nothing is shown, but the catalogue still follows the group changes.
  PlanTreePresenter(const PlanViewEnvironment& env, UIPlanList* tree);

  void SetTree(UIPlanList* tree) { tree_ = tree; }

  // --- the tree driven, in the order the tree expects
  // The catalogue's current group becomes `group_id` and its plans are refreshed at once; the
  // tree's group becomes it and the group's lists become its types.
  void ShowGroup(uint32_t group_id);
  // The tree's types become `list_ids` (a list answer for the tree's own group).
  void ShowTypes(const std::vector<uint32_t>& list_ids);
  // The plans of list `list_id` of group `group_id` become the rows under its type.
  void ShowListPlans(uint32_t list_id, uint32_t group_id);
  // Every row of the plan is filled again.
  void RefreshPlanRow(uint32_t plan_id);
  // Every row shown is filled again from the catalogue and the sign-ups where its texts changed
  // (the gate's loss forgets every sign-up); rows the catalogue no longer holds stay as they are.
  void RefreshShownRows();

  // --- reads, each under the catalogue's lock once; empty without a catalogue
  // The ids of the group's lists in the catalogue's order.
  std::vector<uint32_t> ListsOfGroup(uint32_t group_id) const;
  // The show name of the list; none when the catalogue does not hold the group or the list.
  std::optional<std::string> ListName(uint32_t group_id, uint32_t list_id) const;
  // The texts of the plan's row; none when the catalogue has no record of it.
  std::optional<PlanRowTexts> PlanRowOf(uint32_t plan_id) const;
  // Every plan of the list with its texts, in the list's order.
  std::vector<PlanRow> ListRows(uint32_t group_id, uint32_t list_id) const;

 private:
  const qvc::PlanList* catalogue() const;

  PlanViewEnvironment env_;
  UIPlanList* tree_;
  // The description of the plan whose texts are being made, parsed into again for each one.
  mutable qv::hallclient::PlanSimpleInfo info_;
};

}  // namespace hall
