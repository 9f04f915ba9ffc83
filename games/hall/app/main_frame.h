// The hall's main window (skin "main_frame.xml", 600 x 800): the place where the gate client's
// results reach the window thread. Its first layout starts the hall runtime and shows the login
// dialog; afterwards it shows the player's face, nickname and funds, hosts the game-type bar, the
// plan tree and the hot-match list, and opens the lobby's web pages.
//
// Results arrive as WM_NET_RESULT, posted by the window's own NetResultPoster: the window offers
// each to its tables (login, funds, catalogue, joins and prizes), then to every registered result
// window, then drops its reference and frees the record. Posting stops before the window is
// destroyed; records still queued then are finished by the window, so none is lost or leaked.
//
// Window thread only, except PostToMainWindow (any thread).
//
// Its first layout starts the gate it is given; every view is built with that gate before it
// runs, and reads nothing from it until it does.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "games/hall/app/main_window_size.h"
#include "games/hall/app/plan_tree_presenter.h"
#include "games/hall/app/result_hand_over.h"
#include "games/hall/app/signup_flow.h"
#include "games/hall/ui/skin_dialog.h"
#include "gateclient/client_frame/net_result.h"
#include "gateclient/job/function_array.h"
#include "platform/clock.h"
#include "skinui/window_impl_base.h"

namespace platform {
class WebLinkOpener;
}

namespace hall {

class AccountStore;
class HallGate;
class HotMatchList;
class MyMatch;
class ProcessReqWinRegistry;
class UILeftGroup;
class UIPlanList;
struct AccountRecord;

// What the main window takes from the program (the start-up joins the real pieces; tests give
// stand-ins). Every pointer must outlive the window.
struct MainFrameEnvironment {
  std::string program_dir;  // holds LobbyData/
  MyMatch* my_match = nullptr;
  AccountRecord* account = nullptr;
  AccountStore* accounts = nullptr;
  platform::WebLinkOpener* links = nullptr;
  const platform::Clock* clock = &platform::SystemClock();
  // The hall runtime, not started: the window starts it at its first layout with its poster and
  // handle, and stops it when it is destroyed. The views hold it from the start (it is empty
  // until it runs). Null: the hall never starts.
  HallGate* gate = nullptr;
  // The login dialog, modal: kLoginStarted or kLoginQuit.
  std::function<UINT(HWND owner, HallGate& gate)> show_login;
  // The game list, loaded after each successful login, and its version check for sign-ups.
  std::function<void()> load_game_list;
  GameVersionCheck check_game_version;
  // Closes the update progress window when one is shown.
  std::function<void()> close_progress_window;
  // Starts a new hall that begins once this one has ended; false when it cannot be started.
  std::function<bool()> restart_hall;
  // The About box, modal.
  std::function<void(HWND owner)> show_about;
};

class MainFrame : public skinui::WindowImplBase, public qvc::NetResultPoster {
 public:
  explicit MainFrame(MainFrameEnvironment env);
  // Asks the thread's loop to end: the hall ends with its main window.
  ~MainFrame() override;

  const char* GetWindowClassName() const override { return "TarvixMainFrame"; }
  skinui::CDuiString GetSkinFolder() override { return kSkinFolder; }
  skinui::CDuiString GetSkinFile() override { return "main_frame.xml"; }
  UINT GetResourceType() const override { return 1; }
  skinui::CControlUI* CreateControl(const char* class_name) override;
  void InitWindow() override;
  void Notify(skinui::TNotifyUI& msg) override;
  void OnClick(skinui::TNotifyUI& msg) override;
  LRESULT ResponseDefaultKeyEvent(WPARAM key) override;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
  LRESULT OnSysCommand(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
  const skinui::NotifyMapEntry* GetMessageMap() const override;

  // qvc::NetResultPoster: queues the record for this window (any thread).
  bool PostToMainWindow(uint32_t message, qvc::NetResultRecord* record) override;

  // "windowinit": starts the hall and shows the login dialog; closes the window when the user
  // leaves it without logging in.
  void OnWindowInit(skinui::TNotifyUI& msg);
  // "selectchanged": a group option of the bar switches the tree to that group.
  void OnSelectChanged(skinui::TNotifyUI& msg);
  // One result of the gate client, the application session in two halves.
  void OnNetResult(qv::CMD_base* command, uint32_t session_low, uint32_t session_high);

  // The tree shows the plans of `list_id` of `group_id` (when the catalogue holds them).
  void ShowListPlans(uint32_t list_id, uint32_t group_id);
  // The catalogue and the tree switch to `group_id`.
  void ShowGroup(uint32_t group_id);

  UILeftGroup* group_bar() const { return group_bar_; }
  UIPlanList* plan_tree() const { return plan_tree_; }
  HotMatchList* hot_list() const { return hot_list_; }
  HallGate* gate() const { return gate_; }

 protected:
  void OnFinalMessage(HWND hwnd) override;

 private:
  // What the views are built with.
  PlanViewEnvironment ViewEnvironment();
  void OnLoginResult(qv::CMD_base* command);
  void OnLoginFailed(int result, const std::string& info);
  void OnFundResult(qv::CMD_base* command);
  void ShowFunds();
  void ShowFace(uint32_t face_id);
  void OpenLobbyLink(const char* key, const std::string& suffix = {});
  // Ends the hand-over: no post after it, and every record still queued is finished.
  void StopResults();

  // The catalogue's results (kind 18) and the match results (kind 14), by subid.
  void OnAllGroupRsp(qv::CMD_base* command);
  void OnAllListRsp(qv::CMD_base* command);
  void OnAllPlanRsp(qv::CMD_base* command);
  void OnPlanAllStartPoint(qv::CMD_base* command);
  void OnJoinRsp(qv::CMD_base* command);
  void OnMatchPrize(qv::CMD_base* command);
  // The link to the gate was lost, and with it every sign-up (HallPlanManager): the rows that
  // offered a withdrawal offer the sign-up again.
  void OnGateClosed();

  MainFrameEnvironment env_;
  // The windows every result is offered to after the window's own tables.
  ProcessReqWinRegistry* const result_windows_;
  UILeftGroup* group_bar_ = nullptr;         // owned by the window's tree
  UIPlanList* plan_tree_ = nullptr;          // owned by the window's tree
  skinui::CControlUI* hall_info_ = nullptr;  // "richedit_hall_info"
  FunctionArray<MainFrame, 100> hall_table_;
  FunctionArray<MainFrame, 48> match_table_;
  HotMatchList* hot_list_ = nullptr;  // owned by the window's tree
  HallGate* gate_ = nullptr;          // env_.gate while it runs
  SignupEnvironment signup_;
  bool started_ = false;
  bool maximized_ = false;
  PlanTreePresenter plan_rows_;  // what the plan tree shows, from the catalogue
  ResultHandOver results_;
};

}  // namespace hall
