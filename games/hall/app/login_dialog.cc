/*
 * Runs the modal login window: InitWindow finds the named controls, hooks the register and
 * save-password buttons, and loads the saved accounts into the drop list, each row tagged with the
 * address of its record in accounts_. Picking a row fills the fields from the record that the tag
 * names. A remove button only stores its record and posts WM_REMOVE_ACCOUNT, and
 * HandleCustomMessage performs the removal later. LogonBtn checks both fields, passes them to the
 * account record and the gate, starts the login and closes with kLoginStarted. Escape and the
 * close button close with kLoginQuit.
 */
#include "games/hall/app/login_dialog.h"

#include <strings.h>

#include <utility>

#include "games/hall/app/account_fields.h"
#include "games/hall/app/account_record.h"
#include "games/hall/app/account_store.h"
#include "games/hall/app/hall_gate.h"
#include "games/hall/app/lobby_links.h"
#include "games/hall/app/register_dialog.h"
#include "games/hall/ui/control_text.h"
#include "gateclient/log/debug_trace.h"
#include "skinui/button.h"
#include "skinui/label.h"
#include "skinui/list.h"
#include "skinui/message_box.h"

namespace hall {
namespace {

// The rows of the saved-account list.
constexpr int kAccountRowHeight = 30;
// The remove button is a square of this side, centred in the row's height.
constexpr int kRemoveButtonSide = 16;
constexpr char kRemoveButtonImage[] = "logon\\delete2.png";

// Both bounds are inclusive: with 6 and 32, a 6-byte field passes, while 5 or 33 bytes fail.
bool OutOfRange(const std::string& field, size_t min_bytes, size_t max_bytes) {
  return field.size() < min_bytes || field.size() > max_bytes;
}

void FocusField(skinui::CControlUI* field) {
  if (field != nullptr)
    field->SetFocus();
}

}  // namespace

LoginDialog::LoginDialog(const LoginDialogEnvironment& env) : env_(env) {}

void LoginDialog::InitWindow() {
  account_list_ = FindControl("Account");
  account_edit_ = FindControl("LogonAccount");
  password_edit_ = FindControl("PassWord");
  register_button_ = FindControl("Register");
  save_password_ = FindControl("SavePassword");
  if (register_button_ != nullptr)
    register_button_->OnNotify += skinui::MakeDelegate(this, &LoginDialog::OnRegisterNotify);
  if (save_password_ != nullptr) {
    save_password_->OnNotify += skinui::MakeDelegate(this, &LoginDialog::OnSavePasswordNotify);
    // The option starts in the state the store last saved.
    if (auto* option = static_cast<skinui::COptionUI*>(save_password_->GetInterface("Option")))
      option->Selected(env_.store->LoadSavePassword(), false);
  }
  LoadAccountList();
}

const skinui::NotifyMapEntry* LoginDialog::GetMessageMap() const {
  static const skinui::NotifyMapEntry kMap[] = {
      {skinui::kNotifyClick, nullptr, skinui::NotifyFn(&LoginDialog::OnClick)},
      {skinui::kNotifyItemSelect, nullptr, skinui::NotifyFn(&LoginDialog::OnItemSelect)},
      {nullptr, nullptr, nullptr}};
  return kMap;
}

void LoginDialog::Notify(skinui::TNotifyUI& msg) {
  // Only senders with a nonzero tag are traced, such as the account rows and their remove buttons.
  if (msg.pSender != nullptr && msg.pSender->GetTag() != 0)
    DebugTrace("notify:name=%s\n", msg.pSender->GetName().c_str());
  WindowImplBase::Notify(msg);
}

LRESULT LoginDialog::MessageHandler(UINT message, WPARAM wParam, LPARAM, bool& handled) {
  // Escape leaves as the close button does; every other message is left unhandled.
  if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
    handled = true;
    Close(kLoginQuit);
    return 0;
  }
  handled = false;
  return 0;
}

LRESULT LoginDialog::HandleCustomMessage(UINT message, WPARAM, LPARAM, BOOL& handled) {
  handled = FALSE;
  // Timer messages are swallowed without doing anything.
  if (message == WM_TIMER) {
    handled = TRUE;
  } else if (message == WM_REMOVE_ACCOUNT) {
    handled = TRUE;
    // The member is cleared before the removal, so it does not keep the record alive afterwards.
    RemoveSavedAccount(std::exchange(pending_removal_, nullptr));
  }
  return 0;
}

void LoginDialog::OnClick(skinui::TNotifyUI& msg) {
  if (msg.pSender == nullptr)
    return;
  const std::string& name = msg.pSender->GetName();
  // Only the close button's name is compared without letter case; the other names must match
  // exactly.
  if (strcasecmp(name.c_str(), "closebtn") == 0) {
    // Leaving here means no login: the hall ends, as after Escape.
    Close(kLoginQuit);
  } else if (name == "LogonBtn") {
    CheckLogonInput();
  } else if (name == "WebIndex") {
    OpenLobbyLink("UrlHome");
  } else if (name == "Pay") {
    OpenLobbyLink("UrlPay");
  } else if (name == "RegisterTop") {
    OpenLobbyLink("UrlRegister");
  } else if (name == "ChatOnline") {
    OpenLobbyLink("UrlGM");
  }
  // The base class sees every click, whether or not it was handled above.
  WindowImplBase::OnClick(msg);
}

void LoginDialog::OpenLobbyLink(const char* key) {
  // The URL is read from the file on each click; OpenUrl ignores a value that is not a web link.
  if (env_.links != nullptr)
    OpenUrl(ReadLobbyUrl(env_.program_dir, key), *env_.links);
}

bool LoginDialog::CheckLogonInput() {
  // The account goes on in the ANSI code page, as the saved accounts keep it; the password is
  // hashed from the UTF-8 the user typed. Both lengths count bytes of the ANSI form.
  const std::string account = ControlTextAnsi(account_edit_);
  const std::string password_utf8 = ControlTextUtf8(password_edit_);
  // After a box about a field the keys go to that field, to correct it.
  if (OutOfRange(ControlTextAnsi(password_edit_), kMinPasswordBytes, kMaxPasswordBytes)) {
    skinui::MessageBox(GetHWND(), "请输入密码,至少6位\n最多32位", "请输入密码", MB_ICONWARNING);
    FocusField(password_edit_);
    return false;
  }
  if (OutOfRange(account, kMinAccountBytes, kMaxAccountBytes)) {
    skinui::MessageBox(GetHWND(), "请输入账号,至少6位,最多32位", "请输入账号", MB_ICONWARNING);
    FocusField(account_edit_);
    return false;
  }
  if (env_.account != nullptr) {
    env_.account->account = account;
    env_.account->clear_password = password_utf8;
  }
  // The gate is used without a check, so the environment must provide it.
  env_.gate->SetCredentials(account, password_utf8);
  env_.gate->StartLogin();
  Close(kLoginStarted);
  return true;
}

void LoginDialog::LoadAccountList() {
  accounts_.clear();
  const std::string last = env_.store->LoadLastAccount();
  Record selected;
  for (UserAccountAndPassword& saved : env_.store->LoadAccountList()) {
    auto record = std::make_shared<UserAccountAndPassword>(std::move(saved));
    // The last account is matched without letter case; if several records match, the last one in
    // the list wins.
    if (strcasecmp(last.c_str(), record->account.c_str()) == 0)
      selected = record;
    accounts_.push_back(std::move(record));
  }
  auto* list = account_list_ != nullptr
                   ? static_cast<skinui::CComboUI*>(account_list_->GetInterface("Combo"))
                   : nullptr;
  for (const Record& record : accounts_) {
    // A record's address serves as the tag of its row and its remove button; it stays valid as
    // long as accounts_ holds the shared pointer.
    const auto tag = reinterpret_cast<UINT_PTR>(record.get());
    if (list != nullptr) {
      auto* row = new skinui::CListContainerElementUI;
      row->SetFixedHeight(kAccountRowHeight);
      row->SetTag(tag);
      row->SetText(WindowTextOfAnsi(record->account).c_str());
      auto* layout = new skinui::CHorizontalLayoutUI;
      auto* label = new skinui::CLabelUI;
      label->SetText(WindowTextOfAnsi(record->account).c_str());
      label->SetTextPadding(RECT{10, 0, 4, 0});
      label->SetTextColor(0xFF333333);
      auto* remove = new skinui::CButtonUI;
      remove->SetName("removeaccount");
      remove->SetFixedWidth(kRemoveButtonSide);
      remove->SetFixedHeight(kRemoveButtonSide);
      // Example: (30 - 16) / 2 = 7 pixels above, below and to the right of the button.
      const LONG gap = (kAccountRowHeight - kRemoveButtonSide) / 2;
      remove->SetPadding(RECT{0, gap, gap, gap});
      remove->SetButtonImage(kRemoveButtonImage, 4, true);
      remove->SetTag(tag);
      remove->OnNotify += skinui::MakeDelegate(this, &LoginDialog::OnRemoveAccountNotify);
      layout->Add(label);
      layout->Add(remove);
      row->Add(layout);
      list->Add(row);
    }
    // Written for each record, so without a selected record the field ends up holding the last
    // saved account, even when there is no drop list.
    SetControlTextAnsi(account_edit_, record->account);
  }
  if (selected != nullptr) {
    SetControlTextAnsi(account_edit_, selected->account);
    SetControlTextAnsi(password_edit_, selected->password);
  }
}

LoginDialog::Record LoginDialog::FindRecord(const void* tag) const {
  for (const Record& record : accounts_) {
    // Tags are compared with the records' addresses, so a record no longer in accounts_ gives
    // nullptr.
    if (record.get() == tag)
      return record;
  }
  return nullptr;
}

void LoginDialog::OnItemSelect(skinui::TNotifyUI& msg) {
  if (msg.pSender == nullptr || msg.pSender != account_list_)
    return;
  auto* list = static_cast<skinui::CComboUI*>(account_list_->GetInterface("Combo"));
  skinui::CControlUI* row = list != nullptr ? list->GetItemAt(list->GetCurSel()) : nullptr;
  if (row == nullptr)
    return;
  // The account text comes from the drop list in UTF-8, while the password comes from the tagged
  // record in ANSI.
  SetControlTextUtf8(account_edit_, msg.pSender->GetText().c_str());
  // The row names its own record, so two accounts of one text each give their own password.
  if (Record record = FindRecord(reinterpret_cast<const void*>(row->GetTag())))
    SetControlTextAnsi(password_edit_, record->password);
}

bool LoginDialog::OnRemoveAccountNotify(void* param) {
  auto* msg = static_cast<skinui::TNotifyUI*>(param);
  if (msg->sType == skinui::kNotifyClick && msg->pSender != nullptr) {
    if (Record record = FindRecord(reinterpret_cast<const void*>(msg->pSender->GetTag()))) {
      // The row is not removed here, because the button that is being notified sits inside it.
      pending_removal_ = std::move(record);
      PostMessage(WM_REMOVE_ACCOUNT);
    }
  }
  return true;
}

void LoginDialog::RemoveSavedAccount(const Record& record) {
  if (record == nullptr || FindRecord(record.get()) == nullptr)
    return;
  auto* list = account_list_ != nullptr
                   ? static_cast<skinui::CComboUI*>(account_list_->GetInterface("Combo"))
                   : nullptr;
  SetControlTextUtf8(account_edit_, "");
  SetControlTextUtf8(password_edit_, "");
  // The `record` parameter still holds the object, so user_id below stays readable after the list
  // lets go.
  accounts_.remove(record);
  env_.store->DeleteSavedAccount(record->user_id);
  if (list == nullptr)
    return;
  for (int i = 0; i < list->GetCount(); ++i) {
    // The row is found by the same address tag that it was built with.
    if (list->GetItemAt(i)->GetTag() == reinterpret_cast<UINT_PTR>(record.get())) {
      list->RemoveAt(i);
      break;
    }
  }
  if (list->GetCount() > 0) {
    list->SelectItem(-1, false, false);  // so that selecting fills the fields even if it was so
    list->SelectItem(1);
  }
}

void LoginDialog::FillLoginFields(const std::string& account, const std::string& password) {
  SetControlTextUtf8(account_edit_, account.c_str());
  SetControlTextUtf8(password_edit_, password.c_str());
  // The keyboard waits in the filled password, so Enter logs the new account in; the focus would
  // otherwise stay on the button that opened the registration.
  if (password_edit_ != nullptr)
    password_edit_->SetFocus();
}

bool LoginDialog::OnSavePasswordNotify(void* param) {
  auto* msg = static_cast<skinui::TNotifyUI*>(param);
  if (msg->sType == skinui::kNotifyClick)
    env_.store->SaveSavePassword(env_.store->LoadSavePassword() ? 0 : 1);
  return true;
}

bool LoginDialog::OnRegisterNotify(void* param) {
  auto* msg = static_cast<skinui::TNotifyUI*>(param);
  if (msg->sType != skinui::kNotifyClick)
    return true;
  RegisterDialogEnvironment register_env;
  register_env.gate = env_.gate;
  register_env.clock = env_.clock;
  register_env.captcha_throttle = env_.captcha_throttle;
  // The callback captures this, so it can only run while this dialog exists.
  register_env.fill_login_fields = [this](const std::string& account, const std::string& password) {
    FillLoginFields(account, password);
  };
  ShowRegisterDialog(GetHWND(), std::move(register_env));
  return true;
}

UINT ShowLoginDialog(HWND owner, const LoginDialogEnvironment& env) {
  // The dialog lives on this stack frame for the whole modal run.
  LoginDialog dialog(env);
  // Anything but a started login (a dialog that could not be made, or a quit that ended the loop
  // early, included) leaves the hall.
  return ShowSkinDialog(dialog, owner) == kLoginStarted ? kLoginStarted : kLoginQuit;
}

}  // namespace hall
