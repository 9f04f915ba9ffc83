/*
 * Keeps a list control's flat rows in step with a PlanTreeNode tree: a hidden root, one type node
 * per catalogue list, and under each type one item node per plan. Each row's tag holds its node,
 * so the notification handlers find the node a row stands for. AddType and AddOrUpdatePlan record
 * ids in shown_types_ and shown_plans_, and RemoveStaleTypes and RemoveStalePlans drop rows whose
 * ids were not recorded. Item texts come from the callers or from a PlanTreePresenter made on the
 * spot. A type's fold state hides or shows its item rows.
 */
#include "games/hall/app/ui_plan_list.h"

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "games/hall/app/plan_tree_presenter.h"
#include "games/hall/ui/control_text.h"
#include "skinui/button.h"
#include "skinui/label.h"

namespace hall {
namespace {

// CreateRow indexes this table by row kind, so its order follows the kind values.
struct RowSkin {
  const char* file;
  const char* name;
};
constexpr RowSkin kRowSkins[] = {
    {"plan_type.xml", UIPlanList::kTypeRowName},
    {"plan_item.xml", UIPlanList::kItemRowName},
    {"start_point.xml", UIPlanList::kStartPointRowName},
};

constexpr char kExpandButton[] = "btn_pl_type_expand";
constexpr char kFoldButton[] = "btn_pl_type_fold";
constexpr char kRowClass[] = "ListContainerElementUI";

// Reads back the pointer TagOf stored; a tag of 0 gives null, which the handlers check.
PlanTreeNode* NodeOf(const skinui::CControlUI* control) {
  return reinterpret_cast<PlanTreeNode*>(control->GetTag());
}

UINT_PTR TagOf(PlanTreeNode* node) {
  return reinterpret_cast<UINT_PTR>(node);
}

// An unfolded type offers to fold, a folded one to unfold.
void ShowFoldButtons(skinui::CControlUI* type_row, bool expanded) {
  if (skinui::CControlUI* fold = type_row->FindByName(kFoldButton))
    fold->SetVisible(expanded);
  if (skinui::CControlUI* expand = type_row->FindByName(kExpandButton))
    expand->SetVisible(!expanded);
}

void SetRowText(skinui::CControlUI* row, const char* name, const std::string& utf8) {
  SetControlTextUtf8(row->FindByName(name), utf8.c_str());
}

}  // namespace

// The root has no row and stays expanded; OnItemNotify is hooked to the list's own notifications.
UIPlanList::UIPlanList(skinui::CPaintManagerUI* manager, PlanViewEnvironment env)
    : row_manager_(manager), env_(std::move(env)) {
  auto root = std::make_unique<NodeData>();
  root->level = kRootLevel;
  root->expanded = true;
  root->is_root = true;
  root_ = std::make_unique<PlanTreeNode>(std::move(root));
  OnNotify += skinui::MakeDelegate(this, &UIPlanList::OnItemNotify);
}

UIPlanList::~UIPlanList() = default;

skinui::CControlUI* UIPlanList::CreateRow(int kind) {
  // A kind outside the table gives null, as does a skin that fails to build.
  if (kind < 0 || kind >= kRowKinds)
    return nullptr;
  skinui::CDialogBuilder& builder = builders_[kind];
  // The skin is parsed once; later rows are built from the kept markup.
  skinui::CControlUI* row = builder.GetMarkup()->IsValid()
                                ? builder.Create(nullptr, row_manager_)
                                : builder.Create(kRowSkins[kind].file, nullptr, row_manager_);
  if (row == nullptr)
    return nullptr;
  // Every row of a kind shares the kind's name, by which OnItemNotify tells type rows apart.
  row->SetName(kRowSkins[kind].name);
  row->SetUserData(kRowUserData);
  return row;
}

void UIPlanList::PlaceRow(PlanTreeNode* parent, std::unique_ptr<PlanTreeNode> node) {
  skinui::CControlUI* row = node->data().row;
  row->SetTag(TagOf(node.get()));
  if (parent == root_.get()) {
    Add(row);
  } else {
    // An item goes right under its type's row, so the items of one type show newest first: adding
    // plans 5 then 6 under a type gives the rows type, 6, 5. A type goes at the list's end.
    AddAt(row, GetItemIndex(parent->data().row) + 1);
  }
  parent->AddChild(std::move(node));
}

PlanTreeNode* UIPlanList::FindType(uint32_t list_id) const {
  return root_->FindChild(list_id);
}

PlanTreeNode* UIPlanList::FindItem(uint32_t list_id, uint32_t plan_id) const {
  PlanTreeNode* type = FindType(list_id);
  return type != nullptr ? type->FindChild(plan_id) : nullptr;
}

void UIPlanList::AddType(uint32_t list_id) {
  // A presenter with no tree serves only to look up the list's name in the current group; an
  // unknown list gives no name.
  const std::optional<std::string> name =
      PlanTreePresenter(env_, nullptr).ListName(current_group_, list_id);
  AddType(list_id, name ? &*name : nullptr);
}

void UIPlanList::AddType(uint32_t list_id, const std::string* name) {
  // Recorded even when no row is made, so an existing type survives RemoveStaleTypes and a type
  // without a name still counts as shown.
  shown_types_.insert(list_id);
  if (name == nullptr || FindType(list_id) != nullptr)
    return;
  skinui::CControlUI* row = CreateRow(kTypeRow);
  if (row == nullptr)
    return;
  auto data = std::make_unique<PlanTypeDefine>();
  data->level = kTypeLevel;
  data->expanded = true;
  data->id = list_id;
  data->name = *name;
  data->row = row;
  auto node = std::make_unique<PlanTreeNode>(std::move(data));
  // Both buttons carry the node so OnTypeButtonNotify can fold this type; a new type starts
  // unfolded, showing the fold button.
  for (const char* button : {kExpandButton, kFoldButton}) {
    if (skinui::CControlUI* b = row->FindByName(button)) {
      b->SetTag(TagOf(node.get()));
      b->OnNotify += skinui::MakeDelegate(this, &UIPlanList::OnTypeButtonNotify);
    }
  }
  ShowFoldButtons(row, true);
  row->SetFixedHeight(kRowHeight);
  SetRowText(row, "title", *name);
  PlaceRow(root_.get(), std::move(node));
}

void UIPlanList::RemoveStaleTypes() {
  // Ids are gathered first because RemoveType takes children from the root, which the loop would
  // still be walking.
  std::vector<uint32_t> stale;
  for (const auto& type : root_->children()) {
    const auto id = static_cast<uint32_t>(type->data().id);
    if (shown_types_.count(id) == 0)
      stale.push_back(id);
  }
  for (uint32_t id : stale)
    RemoveType(id);
}

void UIPlanList::RemoveType(uint32_t list_id) {
  PlanTreeNode* type = FindType(list_id);
  if (type == nullptr)
    return;
  // Item rows leave the list before the type row; the taken item nodes are freed in RemoveItems,
  // and the type node is freed when gone goes out of scope.
  RemoveItems(type->TakeChildrenIf([](const PlanTreeNode&) { return true; }));
  skinui::CControlUI* row = type->data().row;
  std::unique_ptr<PlanTreeNode> gone = root_->TakeChild(type);
  if (row != nullptr)
    Remove(row);
}

void UIPlanList::AddOrUpdatePlan(uint32_t list_id, uint32_t plan_id) {
  // Without the type there is nothing to fill, so the plan is only recorded and the presenter is
  // not asked.
  if (FindType(list_id) == nullptr) {
    shown_plans_.insert(plan_id);
    return;
  }
  const std::optional<PlanRowTexts> texts = PlanTreePresenter(env_, nullptr).PlanRowOf(plan_id);
  AddOrUpdatePlan(list_id, plan_id, texts ? &*texts : nullptr);
}

void UIPlanList::AddOrUpdatePlan(uint32_t list_id, uint32_t plan_id, const PlanRowTexts* texts) {
  shown_plans_.insert(plan_id);
  PlanTreeNode* type = FindType(list_id);
  if (type == nullptr)
    return;
  if (PlanTreeNode* item = type->FindChild(plan_id)) {
    // An existing row without new texts is left as it is; a new row is built even without texts
    // and stays blank until filled.
    if (texts != nullptr)
      FillItemRow(*item, *texts, /*unless_same=*/true);
    return;
  }
  BuildItem(type, plan_id, texts);
}

void UIPlanList::BuildItem(PlanTreeNode* type, uint32_t plan_id, const PlanRowTexts* texts) {
  skinui::CControlUI* row = CreateRow(kItemRow);
  if (row == nullptr)
    return;
  auto data = std::make_unique<PlanItemDefine>();
  data->level = kItemLevel;
  data->expanded = false;
  data->id = plan_id;
  data->row = row;
  // Example: plan 7 under list 1004 gets a description ending in 7(1004).
  data->description =
      "赛事 id=" + std::to_string(plan_id) + "(" + std::to_string(type->data().id) + ")";
  data->title = row->FindByName("title");
  data->join_count = row->FindByName("txt_join_count");
  data->join_term = row->FindByName("txt_join_term");
  data->start_time = row->FindByName("txt_start_time");
  if (auto* label = data->title != nullptr
                        ? static_cast<skinui::CLabelUI*>(data->title->GetInterface("Label"))
                        : nullptr) {
    // The title is shown with HTML rendering on.
    label->SetShowHtml(true);
  }
  auto node = std::make_unique<PlanTreeNode>(std::move(data));
  PlanTreeNode* item = node.get();
  row->SetFixedHeight(kRowHeight);
  // A plan that arrives while its type is folded stays folded away with the others.
  row->SetVisible(type->data().expanded);
  // The sign-up button carries the item node, from which OnSignupNotify reads the plan id.
  if (skinui::CControlUI* found = row->FindByName("bt_signup")) {
    if (auto* button = static_cast<skinui::CButtonUI*>(found->GetInterface("Button"))) {
      button->SetTag(TagOf(item));
      button->OnNotify += skinui::MakeDelegate(this, &UIPlanList::OnSignupNotify);
      item->data().signup_button = button;
    }
  }
  PlaceRow(type, std::move(node));
  // Filled after placement with no comparison, so shown_texts starts out equal to these texts.
  if (texts != nullptr)
    FillItemRow(*item, *texts);
}

void UIPlanList::FillItemRow(PlanTreeNode& item, const PlanRowTexts& texts, bool unless_same) {
  if (item.data().row == nullptr)
    return;
  auto* controls = item.As<PlanItemDefine>();
  if (controls == nullptr)
    return;
  // All texts are packed into the reused buffer packed_; with unless_same, a pack equal to the one
  // last shown skips every control update.
  PackPlanRowTexts(texts, &packed_);
  if (unless_same && std::string_view(packed_) == std::string_view(controls->shown_texts))
    return;
  controls->shown_texts.assign(packed_.data(), packed_.size());
  SetControlTextUtf8(controls->title, texts.title.c_str());
  SetControlTextUtf8(controls->join_count, texts.join_count.c_str());
  // A missing image leaves the button as it was, shown or hidden; likewise a missing start time
  // keeps the text already shown.
  if (skinui::CButtonUI* button = item.data().signup_button; button && texts.signup_image) {
    button->SetVisible(true);
    button->SetButtonImage(texts.signup_image->c_str(), kSignupImageStates, true);
  }
  SetControlTextUtf8(controls->join_term, texts.join_term.c_str());
  if (texts.start_time)
    SetControlTextUtf8(controls->start_time, texts.start_time->c_str());
}

// Only the rows are taken out of the list here; the nodes are freed when the vector is destroyed
// on return.
void UIPlanList::RemoveItems(std::vector<std::unique_ptr<PlanTreeNode>> items) {
  for (const auto& item : items) {
    if (item->data().row != nullptr)
      Remove(item->data().row);
  }
}

void UIPlanList::RemoveStalePlans(uint32_t list_id) {
  PlanTreeNode* type = FindType(list_id);
  // A type marked keep_items keeps all its items. shown_plans_ is one set for all lists, so a plan
  // recorded under any list keeps its row under every list.
  if (type == nullptr || type->data().keep_items)
    return;
  RemoveItems(type->TakeChildrenWithIdIf(
      [&](uint64_t id) { return !shown_plans_.contains(static_cast<uint32_t>(id)); }));
}

void UIPlanList::RemovePlanRows(uint32_t plan_id) {
  for (const auto& type : root_->children()) {
    if (PlanTreeNode* item = type->FindChild(plan_id)) {
      std::vector<std::unique_ptr<PlanTreeNode>> taken;
      taken.push_back(type->TakeChild(item));
      RemoveItems(std::move(taken));
    }
  }
}

void UIPlanList::RefreshPlanRow(uint32_t plan_id) {
  // A plan the presenter cannot describe leaves its rows unchanged.
  if (const std::optional<PlanRowTexts> texts = PlanTreePresenter(env_, nullptr).PlanRowOf(plan_id))
    RefreshPlanRow(plan_id, *texts);
}

void UIPlanList::RefreshPlanRow(uint32_t plan_id, const PlanRowTexts& texts, bool unless_same) {
  for (const auto& type : root_->children()) {
    if (PlanTreeNode* item = type->FindChild(plan_id))
      FillItemRow(*item, texts, unless_same);
  }
}

std::vector<uint32_t> UIPlanList::ShownTypes() const {
  std::vector<uint32_t> lists;
  lists.reserve(root_->children().size());
  for (const auto& type : root_->children())
    lists.push_back(static_cast<uint32_t>(type->data().id));
  return lists;
}

void UIPlanList::SetExpanded(PlanTreeNode* type, bool expanded) {
  // Nothing happens when the state already matches. The flag still changes for a type without a
  // row, and the item rows stay as they are while the type row is hidden.
  if (type == nullptr || type->data().expanded == expanded)
    return;
  type->data().expanded = expanded;
  skinui::CControlUI* row = type->data().row;
  if (row == nullptr)
    return;
  ShowFoldButtons(row, expanded);
  if (!row->IsVisible())
    return;
  const auto& children = type->children();
  // Only rows of the list's row class are shown or hidden; folding hides every item row, and
  // unfolding shows each one again.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    skinui::CControlUI* child = (*it)->data().row;
    if (child == nullptr || std::strcmp(child->GetClass(), kRowClass) != 0)
      continue;
    if (!expanded) {
      child->SetVisible(false);
    } else if (type->data().expanded && row->IsVisible()) {
      child->SetVisible(true);
    }
  }
}

bool UIPlanList::OnTypeButtonNotify(void* param) {
  auto* msg = static_cast<skinui::TNotifyUI*>(param);
  // Other notification types pass on; a click toggles the type and is reported as handled.
  if (msg->sType != skinui::kNotifyClick)
    return true;
  if (PlanTreeNode* type = NodeOf(msg->pSender))
    SetExpanded(type, !type->data().expanded);
  return false;
}

bool UIPlanList::OnSignupNotify(void* param) {
  auto* msg = static_cast<skinui::TNotifyUI*>(param);
  if (msg->sType != skinui::kNotifyClick)
    return true;
  const PlanTreeNode* item = NodeOf(msg->pSender);
  // A sender without a node gives plan 0, which starts nothing.
  const auto plan_id = item != nullptr ? static_cast<uint32_t>(item->data().id) : 0u;
  // The flow may run a modal dialog during which the catalogue refreshes and this row goes:
  // nothing of the row is used after the call, and the flow is a copy of our own.
  if (plan_id != 0 && env_.begin_signup) {
    const std::function<void(uint32_t)> begin_signup = env_.begin_signup;
    begin_signup(plan_id);
  }
  return false;
}

bool UIPlanList::OnItemNotify(void* param) {
  auto* msg = static_cast<skinui::TNotifyUI*>(param);
  skinui::CControlUI* sender = msg->pSender;
  // Only type rows held directly by this list fold on a click or an item click; every other
  // notification passes on untouched.
  if (sender == nullptr || sender->GetParent() != this ||
      sender->GetName().CompareNoCase(kTypeRowName) != 0) {
    return true;
  }
  if (msg->sType != skinui::kNotifyItemClick && msg->sType != skinui::kNotifyClick)
    return true;
  if (PlanTreeNode* type = NodeOf(sender))
    SetExpanded(type, !type->data().expanded);
  return false;
}

void UIPlanList::DoEvent(skinui::TEventUI& event) {
  // With the mouse turned off for the list, mouse events go to the parent, or to the plain
  // vertical layout handling when there is no parent, and never reach the list's own handling.
  if (!IsMouseEnabled() && skinui::IsMouseEvent(event.Type)) {
    if (parent_ != nullptr) {
      parent_->DoEvent(event);
    } else {
      skinui::CVerticalLayoutUI::DoEvent(event);
    }
    return;
  }
  skinui::CListUI::DoEvent(event);
}

}  // namespace hall
