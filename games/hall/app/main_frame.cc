/*
 * The hall's main window builds the group bar, plan tree and hot-match list when the skin asks for
 * them, and starts the gate on its first "windowinit". Each network result posted to it is handed
 * over on the window thread. A login reply is handled apart. Every other result goes to a per-kind
 * subid table, then to every registered result window. gate_ is set only after Start succeeds and
 * is cleared on WM_DESTROY, so handlers that need the gate check it first. OnFinalMessage deletes
 * the object, and the destructor ends the thread's message loop.
 */
#include "games/hall/app/main_frame.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "games/hall/app/account_record.h"
#include "games/hall/app/account_store.h"
#include "games/hall/app/hall_gate.h"
#include "games/hall/app/hall_plan_manager.h"
#include "games/hall/app/hot_match_list.h"
#include "games/hall/app/lobby_links.h"
#include "games/hall/app/login_dialog.h"
#include "games/hall/app/login_result.h"
#include "games/hall/app/plan_views.h"
#include "games/hall/app/ui_left_group.h"
#include "games/hall/app/ui_plan_list.h"
#include "games/hall/ui/control_text.h"
#include "games/hall/ui/message_dialog.h"
#include "games/hall/ui/process_req_win.h"
#include "gateclient/client_frame/net_result.h"
#include "gateclient/command/factories.h"
#include "gateclient/command/typed_commands.h"
#include "gateclient/log/debug_trace.h"
#include "gateclient/log/log_sink_list.h"
#include "interface/command_ids.h"
#include "interface/service_routes.h"
#include "skinui/backend.h"
#include "skinui/button.h"
#include "skinui/control.h"
#include "skinui/message_box.h"
#include "skinui/message_queue.h"

namespace hall {

namespace {

namespace cmd = qv::cmd;

// How many faces the skin folder holds ("face/k000.bmp" .. "face/k069.bmp").
constexpr uint32_t kFaceCount = 70;
// Ids of the funds shown in "fee1_text" .. "fee3_text".
constexpr uint32_t kFirstShownFund = 20;
// With kFirstShownFund, fund ids 20, 21 and 22 fill "fee1_text", "fee2_text" and "fee3_text".
constexpr int kShownFunds = 3;
// The skin name of the plan tree's rows' list, as the tree's notifications name it.
constexpr char kPlanListName[] = "plan_list";
// The value the main window closes itself with; nothing waits for it (the window is not modal).
constexpr UINT kMainFrameClosed = 1;

// Routes the two notification types to members by type only (empty sender name); the all-null
// entry ends the map.
const skinui::NotifyMapEntry kMainFrameNotifyMap[] = {
    {"selectchanged", "", skinui::NotifyFn(&MainFrame::OnSelectChanged)},
    {"windowinit", "", skinui::NotifyFn(&MainFrame::OnWindowInit)},
    {nullptr, nullptr, nullptr},
};

}  // namespace

// plan_rows_ is built from ViewEnvironment(), which reads env_; env_ is declared first, so it is
// already set when plan_rows_ is built.
MainFrame::MainFrame(MainFrameEnvironment env)
    : env_(std::move(env)),
      result_windows_(&ProcessReqWinRegistry::Instance()),
      hall_table_(this),
      match_table_(this),
      plan_rows_(ViewEnvironment(), nullptr) {
  // Each Set binds a subid to a handler. OnNetResult gives a table only commands of its own kind,
  // so the same subid in another kind never reaches these handlers.
  hall_table_.Set(cmd::hallclient::kAllGroupRsp, &MainFrame::OnAllGroupRsp);
  hall_table_.Set(cmd::hallclient::kAllListRsp, &MainFrame::OnAllListRsp);
  hall_table_.Set(cmd::hallclient::kAllPlanRsp, &MainFrame::OnAllPlanRsp);
  hall_table_.Set(cmd::hallclient::kPlanAllStartPoint, &MainFrame::OnPlanAllStartPoint);
  match_table_.Set(cmd::matchclient::kJoinRsp, &MainFrame::OnJoinRsp);
  match_table_.Set(cmd::matchclient::kMatchPrize, &MainFrame::OnMatchPrize);
}

// The window deletes itself in OnFinalMessage, so closing the main window ends the loop and with
// it the hall.
MainFrame::~MainFrame() {
  skinui::PostQuitMessage(0);
}

const skinui::NotifyMapEntry* MainFrame::GetMessageMap() const {
  return kMainFrameNotifyMap;
}

PlanViewEnvironment MainFrame::ViewEnvironment() {
  PlanViewEnvironment views;
  views.gate = env_.gate;
  views.my_match = env_.my_match;
  views.clock = env_.clock;
  views.account = env_.account;
  // The lambda reads gate_ when it is called, not when it is built. A sign-up asked for before the
  // gate runs, or after it stops, is dropped.
  views.begin_signup = [this](uint32_t plan_id) {
    if (gate_ != nullptr)
      BeginSignup(signup_, plan_id);
  };
  return views;
}

// Names match case-insensitively. Each view is kept as a raw pointer while the window's control
// tree owns it. The tree is also given to plan_rows_ so the presenter can fill it. Unknown names
// return null.
skinui::CControlUI* MainFrame::CreateControl(const char* class_name) {
  const PlanViewEnvironment views = ViewEnvironment();
  if (strcasecmp(class_name, "GroupList") == 0) {
    group_bar_ = new UILeftGroup(&m_pm, views);
    return group_bar_;
  }
  if (strcasecmp(class_name, "PlanList") == 0) {
    plan_tree_ = new UIPlanList(&m_pm, views);
    plan_rows_.SetTree(plan_tree_);
    return plan_tree_;
  }
  if (strcasecmp(class_name, "HotMatchList") == 0) {
    hot_list_ = new HotMatchList(&m_pm, views);
    return hot_list_;
  }
  return nullptr;
}

void MainFrame::InitWindow() {
  hall_info_ = FindControl("richedit_hall_info");
  SetDialogOwnerWindow(GetHWND());
}

// started_ makes later "windowinit" notifications do nothing, so the gate is started and the login
// shown once.
void MainFrame::OnWindowInit(skinui::TNotifyUI&) {
  if (started_)
    return;
  started_ = true;
  // The gate's start seeds the random faces (ShowFace).
  if (env_.gate != nullptr && env_.gate->Start(this, GetHWND()))
    gate_ = env_.gate;
  if (gate_ != nullptr) {
    gate_->AddCommandFactory(cmd::kKindCaptcha, &qv::CreateCaptchaCommand);
    signup_ = SignupEnvironment{gate_, env_.my_match, env_.check_game_version, GetHWND()};
  }
  // Without a started gate or a login callback, this counts as quitting and the window closes at
  // once.
  const UINT login =
      (gate_ != nullptr && env_.show_login) ? env_.show_login(GetHWND(), *gate_) : kLoginQuit;
  if (login == kLoginQuit)
    Close(kMainFrameClosed);
}

bool MainFrame::PostToMainWindow(uint32_t message, qvc::NetResultRecord* record) {
  return results_.Post(GetHWND(), message, record);
}

// Result posting stops before the base class tears the window down, so no record is posted to a
// handle that is going away.
LRESULT MainFrame::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY)
    StopResults();
  return WindowImplBase::HandleMessage(message, wParam, lParam);
}

// Stop is called on env_.gate even when its Start failed. Clearing gate_ makes later handlers skip
// gate work.
void MainFrame::StopResults() {
  if (env_.gate != nullptr)
    env_.gate->Stop();
  gate_ = nullptr;
  results_.Stop();
}

// Take fails for a record already finished when posting stopped; that record must not be touched
// again. app_session is split into 32-bit halves, so 0x0000000500000007 becomes low 7, high 5.
// WM_TIMER is swallowed.
LRESULT MainFrame::HandleCustomMessage(UINT message, WPARAM, LPARAM lParam, BOOL& handled) {
  if (message == qvc::kWmNetResult) {
    handled = TRUE;
    auto* record = reinterpret_cast<qvc::NetResultRecord*>(lParam);
    if (!results_.Take(record))
      return 0;  // finished already when posting stopped
    OnNetResult(record->command, static_cast<uint32_t>(record->app_session),
                static_cast<uint32_t>(record->app_session >> 32));
    qvc::FinishNetResult(record);
    return 0;
  }
  if (message == WM_GATE_CLOSED) {
    handled = TRUE;
    OnGateClosed();
    return 0;
  }
  if (message == WM_TIMER) {
    handled = TRUE;
    return 0;
  }
  handled = FALSE;
  return 0;
}

// A login reply returns early and is never offered to the result windows. Every other result goes
// to its kind's table first, then to the registry.
void MainFrame::OnNetResult(qv::CMD_base* command, uint32_t session_low, uint32_t session_high) {
  if (command == nullptr)
    return;
  if (command->kind == cmd::kKindClient && command->subid == cmd::client::kLoginRsp) {
    OnLoginResult(command);
    return;
  }
  if (command->kind == cmd::kKindClient && command->subid == cmd::client::kQueryFundRsp) {
    OnFundResult(command);
  } else if (command->kind == cmd::kKindMatchClient) {
    match_table_.HandleCmd(command);
  } else if (command->kind == cmd::kKindHallClient) {
    hall_table_.HandleCmd(command);
  }
  result_windows_->Dispatch(command, session_low, session_high);
}

// The digest is kept for any answer, before success is checked. A success that arrives after the
// gate stopped saves nothing and sends nothing.
void MainFrame::OnLoginResult(qv::CMD_base* command) {
  const auto& reply = static_cast<qv::CmdLoginRsp*>(command)->message;
  if (gate_ != nullptr)
    KeepLoginDigest(*env_.account, *gate_);
  if (reply.login_result() != qv::client::LoginRsp::SUCCESS) {
    OnLoginFailed(reply.login_result(), reply.login_info());
    return;
  }
  if (gate_ == nullptr)
    return;
  if (env_.accounts != nullptr)
    SaveLoggedInAccount(*env_.account, *env_.accounts, reply.user_id());
  const qv::types::BaseUserInfo user = gate_->base_info();
  ShowFace(user.face_id());
  SetControlTextUtf8(FindControl("NickNameText"), user.nick_name().c_str());
  qv::CmdQueryFundReq query;
  query.message.set_user_id(gate_->user_id());
  query.routing.apptype = qv::route::kFund.apptype;
  query.routing.appid = qv::route::kFund.appid;
  gate_->SendThroughGate(query);
  if (env_.load_game_list)
    env_.load_game_list();
}

// Only the dialog's single button goes on to a restart. If restart_hall succeeds, this loop ends
// and the new hall takes over. Otherwise the user is asked: No quits, and Yes leaves this window
// open.
void MainFrame::OnLoginFailed(int result, const std::string& info) {
  // The password and its digest stay out of the log: every sink would keep them.
  GC_LOG(3) << "登录失败了:token=" << (gate_ != nullptr ? gate_->login_token() : 0)
            << ",account=" << env_.account->account;
  const int answer =
      ShowMessageDialog(1, "登录失败：" + LoginFailureText(result, info), "登录", "确定", "取消");
  if (answer != kMessageOnlyButton)
    return;
  if (env_.restart_hall && env_.restart_hall()) {
    skinui::PostQuitMessage(0);
    return;
  }
  const int again = skinui::MessageBox(GetHWND(), "大厅启动失败，请重新启动游戏大厅", "信息",
                                       MB_YESNO | MB_ICONQUESTION);
  if (again == IDNO)
    skinui::PostQuitMessage(0);
}

// Each item replaces the kept entry for its id (cleared, then merged), so no field of an older
// answer survives. Ids missing from the reply keep their old values.
void MainFrame::OnFundResult(qv::CMD_base* command) {
  const auto& reply = static_cast<qv::CmdQueryFundRsp*>(command)->message;
  for (const qv::types::FundItem& item : reply.fund_items()) {
    qv::types::FundItem& kept = env_.account->funds[item.id()];
    kept.Clear();
    kept.MergeFrom(item);
  }
  ShowFunds();
}

// A fund not yet received shows empty text, not zero.
void MainFrame::ShowFunds() {
  for (int n = 1; n <= kShownFunds; ++n) {
    const std::string name = "fee" + std::to_string(n) + "_text";
    const auto it = env_.account->funds.find(kFirstShownFund + static_cast<uint32_t>(n) - 1);
    const std::string text =
        it == env_.account->funds.end() ? std::string() : std::to_string(it->second.count());
    SetControlTextUtf8(FindControl(name.c_str()), text.c_str());
  }
}

// Face 0 picks a random face. Any id wraps modulo 70, so 75 shows "face/k005.bmp". Three digits
// always fit the buffer.
void MainFrame::ShowFace(uint32_t face_id) {
  // Any id the gate sends names one of the faces the skin holds.
  const uint32_t n = face_id != 0 ? face_id : static_cast<uint32_t>(std::rand());
  char image[32];
  std::snprintf(image, sizeof image, "face/k%03u.bmp", n % kFaceCount);
  if (skinui::CControlUI* face = FindControl("UserFace"))
    face->SetBkImage(image);
}

// The pay link appends the user id, or 0 before the gate runs. Max and restore go through
// OnSysCommand so the window's size and the buttons stay in step.
void MainFrame::OnClick(skinui::TNotifyUI& msg) {
  if (msg.pSender == nullptr)
    return;
  const std::string name = msg.pSender->GetName();
  if (name == "closebtn") {
    if (ShowMessageDialog(2, "你确定要退出吗?", "请确定", "是", "取消") == kMessageFirstButton) {
      if (env_.close_progress_window)
        env_.close_progress_window();
      skinui::PostQuitMessage(0);
    }
  } else if (strcasecmp(name.c_str(), "ReturnPlazaBT") == 0) {
    if (env_.show_about)
      env_.show_about(GetHWND());
  } else if (strcasecmp(name.c_str(), "TopMatchBT") == 0) {
    OpenLobbyLink("UrlHome");
  } else if (strcasecmp(name.c_str(), "PayBT") == 0) {
    OpenLobbyLink("UrlPay", std::to_string(gate_ != nullptr ? gate_->user_id() : 0));
  } else if (strcasecmp(name.c_str(), "WebCompanyBT") == 0) {
    OpenLobbyLink("UrlGM");
  } else if (name == "maxbtn") {
    BOOL handled = FALSE;
    OnSysCommand(WM_SYSCOMMAND, SC_MAXIMIZE, 0, handled);
  } else if (name == "restorebtn") {
    BOOL handled = FALSE;
    OnSysCommand(WM_SYSCOMMAND, SC_RESTORE, 0, handled);
  } else {
    WindowImplBase::OnClick(msg);
  }
}

// Without a link opener, clicks on the web buttons do nothing.
void MainFrame::OpenLobbyLink(const char* key, const std::string& suffix) {
  if (env_.links == nullptr)
    return;
  OpenUrl(ReadLobbyUrl(env_.program_dir, key) + suffix, *env_.links);
}

// Returning 1 marks Escape as handled, so the base class never acts on it.
LRESULT MainFrame::ResponseDefaultKeyEvent(WPARAM key) {
  // Escape does not close the hall.
  if (key == VK_ESCAPE)
    return 1;
  return WindowImplBase::ResponseDefaultKeyEvent(key);
}

// The counter is shared by all instances and numbers each traced notification. From the plan list,
// "itemselect" goes to the tree and anything else is dropped. "itemclick" or "click" from any
// control tagged with the row user data also goes to the tree. The rest reaches the base class.
void MainFrame::Notify(skinui::TNotifyUI& msg) {
  static int counter = 0;
  const std::string sender = msg.pSender != nullptr ? std::string(msg.pSender->GetName()) : "";
  DebugTrace("%d %s sender name=%s\n", ++counter, msg.sType.c_str(), sender.c_str());
  if (plan_tree_ != nullptr && msg.pSender != nullptr) {
    const bool from_rows = sender == kPlanListName;
    if (from_rows && msg.sType == "itemselect") {
      plan_tree_->OnItemNotify(&msg);
      return;
    }
    if ((msg.sType == "itemclick" || msg.sType == "click") &&
        msg.pSender->GetUserData() == UIPlanList::kRowUserData) {
      plan_tree_->OnItemNotify(&msg);
      return;
    }
    if (from_rows)
      return;
  }
  WindowImplBase::Notify(msg);
}

// Only the bar's group options count. The control's tag is the group id, and each list of that
// group is shown after the group itself.
void MainFrame::OnSelectChanged(skinui::TNotifyUI& msg) {
  if (group_bar_ == nullptr || !group_bar_->IsGroupOption(msg.pSender))
    return;
  const auto group_id = static_cast<uint32_t>(msg.pSender->GetTag());
  ShowGroup(group_id);
  for (uint32_t list_id : plan_rows_.ListsOfGroup(group_id))
    ShowListPlans(list_id, group_id);
}

void MainFrame::ShowGroup(uint32_t group_id) {
  plan_rows_.ShowGroup(group_id);
}

void MainFrame::ShowListPlans(uint32_t list_id, uint32_t group_id) {
  plan_rows_.ShowListPlans(list_id, group_id);
}

void MainFrame::OnAllGroupRsp(qv::CMD_base*) {
  if (group_bar_ != nullptr)
    group_bar_->Rebuild();
}

// A reply for a group other than the one the tree shows is dropped as stale.
void MainFrame::OnAllListRsp(qv::CMD_base* command) {
  const auto& reply = static_cast<qv::CmdAllListRsp*>(command)->message;
  if (plan_tree_ == nullptr || reply.group_id() != plan_tree_->current_group())
    return;
  std::vector<uint32_t> lists;
  for (const qv::hallclient::listItem& list : reply.items())
    lists.push_back(list.list_id());
  plan_rows_.ShowTypes(lists);
}

// Plans of the recommended list also refresh the hot list, whatever group is shown.
void MainFrame::OnAllPlanRsp(qv::CMD_base* command) {
  const auto& reply = static_cast<qv::CmdAllPlanRsp*>(command)->message;
  if (plan_tree_ != nullptr && reply.group_id() == plan_tree_->current_group())
    ShowListPlans(reply.list_id(), reply.group_id());
  if (reply.list_id() == qvc::PlanList::kRecommendedListId && hot_list_ != nullptr)
    hot_list_->Refresh();
}

void MainFrame::OnPlanAllStartPoint(qv::CMD_base* command) {
  const auto& reply = static_cast<qv::CmdPlanAllStartPoint*>(command)->message;
  plan_rows_.RefreshPlanRow(reply.plan_id());
  qvc::PostTraceText((" 开赛点更新:plan_id=" + std::to_string(reply.plan_id())).c_str());
}

// Only an accepted join refreshes its row. The hot list and the gate's catalogue are refreshed for
// any answer.
void MainFrame::OnJoinRsp(qv::CMD_base* command) {
  const auto& reply = static_cast<qv::CmdJoinRsp*>(command)->message;
  if (reply.join_result() == qv::matchclient::JoinRsp::JOIN_RESULT_ACCEPTED)
    plan_rows_.RefreshPlanRow(HallPlanId(reply.plan_id()));
  if (hot_list_ != nullptr)
    hot_list_->Refresh();
  if (gate_ != nullptr)
    gate_->RefreshCatalogue();
}

void MainFrame::OnMatchPrize(qv::CMD_base* command) {
  const auto& prize = static_cast<qv::CmdMatchPrize*>(command)->message;
  plan_rows_.RefreshPlanRow(prize.plan_id());
  if (hot_list_ != nullptr)
    hot_list_->Refresh();
}

void MainFrame::OnGateClosed() {
  plan_rows_.RefreshShownRows();
  if (hot_list_ != nullptr)
    hot_list_->Refresh();
}

// The low four bits of a system command are masked off before comparing. Other commands, or asking
// for the state already held, leave handled FALSE so default handling runs.
LRESULT MainFrame::OnSysCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
  const WPARAM command = wParam & 0xFFF0;
  handled = FALSE;
  if (command != SC_MAXIMIZE && command != SC_RESTORE)
    return 0;
  const bool maximize = command == SC_MAXIMIZE;
  if (maximize == maximized_)
    return 0;
  handled = TRUE;
  // The window fills the screen, or goes back to its own size, centred either way.
  if (maximize) {
    const SIZE screen = skinui::CurrentBackend().ScreenSize();
    ResizeClient(screen.cx, screen.cy);
  } else {
    ResizeClient(kMainWindowWidth, kMainWindowHeight);
  }
  CenterWindow();
  maximized_ = maximize;
  // Only one of the max and restore buttons is visible at a time, following maximized_.
  if (skinui::CControlUI* max = m_pm.FindControl("maxbtn"))
    max->SetVisible(!maximized_);
  if (skinui::CControlUI* restore = m_pm.FindControl("restorebtn"))
    restore->SetVisible(maximized_);
  return 0;
}

// The dialog owner is cleared before the delete, and the destructor then ends the message loop.
void MainFrame::OnFinalMessage(HWND hwnd) {
  WindowImplBase::OnFinalMessage(hwnd);
  SetDialogOwnerWindow(nullptr);
  delete this;
}

}  // namespace hall
