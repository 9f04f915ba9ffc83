/*
 * Builds a window's control tree from its skin on WM_CREATE, then routes every later message
 * through a fixed chain of overridable hooks before the paint manager and the base window.
 * OnCreate must run first: it ties the paint manager to the window, resolves the skin folder,
 * attaches the root and registers the window as notifier, which OnFinalMessage removes.
 * Notifications are matched against the subclass's notify map, with clicks falling back to
 * OnClick.
 */
#include "skinui/window_impl_base.h"

#include "platform/file_util.h"
#include "skinui/container.h"
#include "skinui/ui_log.h"

namespace skinui {

LRESULT WindowImplBase::OnCreate() {
  m_pm.Init(this);
  std::string folder;
  // When the skin folder is not below the resource path, the window logs it and uses the resource
  // root instead of failing creation.
  if (!platform::PathBelow(CPaintManagerUI::GetResourcePath(), GetSkinFolder(), &folder,
                           platform::NameOf::kFolder)) {
    UiLog(std::string("window ") + GetWindowClassName() + " names a skin folder outside " +
          CPaintManagerUI::GetResourcePath() + ": " + GetSkinFolder());
    folder = CPaintManagerUI::GetResourcePath();
  }
  m_pm.SetResourceFolder(folder);
  CDialogBuilder builder;
  CControlUI* root = builder.Create(GetSkinFile(), this, &m_pm);
  if (root == nullptr) {
    // The window still opens (and can be closed) when its skin is missing or damaged.
    UiLog(std::string("window ") + GetWindowClassName() + " has no usable skin " + GetSkinFile());
    // An empty vertical layout as root means AttachDialog always gets a tree.
    root = new CVerticalLayoutUI;
  }
  m_pm.AttachDialog(root);
  m_pm.AddNotifier(this);
  const SIZE now = GetClientSize();
  const SIZE init = m_pm.GetInitSize();
  // Resized only when the window was created with no area and the skin gives a positive size, e.g.
  // 0x0 with an initial 400x300 becomes 400x300.
  if ((now.cx <= 0 || now.cy <= 0) && init.cx > 0 && init.cy > 0)
    ResizeClient(init.cx, init.cy);
  // InitWindow runs last, so a subclass finds its controls attached and its notifier registered.
  InitWindow();
  return 0;
}

LRESULT WindowImplBase::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE)
    return OnCreate();
  BOOL handled = FALSE;
  LRESULT result = 0;
  // A control's timer is the control's, whatever the window does with timers of its own.
  if (message == WM_TIMER && m_pm.IsControlTimer(wParam)) {
    m_pm.MessageHandler(message, wParam, lParam, result);
    return result;
  }
  // A nonzero answer swallows the key before every other handler; the base answers 0.
  if (message == WM_KEYDOWN && ResponseDefaultKeyEvent(wParam) != 0)
    return 0;
  if (message == WM_CLOSE) {
    result = OnClose(message, wParam, lParam, handled);
    if (handled)
      return result;
  } else if (message == WM_SYSCOMMAND) {
    result = OnSysCommand(message, wParam, lParam, handled);
    if (handled)
      return result;
  }
  // Unhandled messages then go in order to MessageHandler, HandleCustomMessage, the paint manager
  // and the base window's default.
  bool filtered = false;
  result = MessageHandler(message, wParam, lParam, filtered);
  if (filtered)
    return result;
  result = HandleCustomMessage(message, wParam, lParam, handled);
  if (handled)
    return result;
  if (m_pm.MessageHandler(message, wParam, lParam, result))
    return result;
  return CWindowWnd::HandleMessage(message, wParam, lParam);
}

void WindowImplBase::Notify(TNotifyUI& msg) {
  if (const NotifyMapEntry* e = GetMessageMap()) {
    const std::string sender =
        msg.pSender != nullptr ? std::string(msg.pSender->GetName()) : std::string();
    // The map ends at an entry with a null or empty type. The first match wins even when its
    // handler is null, and no OnClick follows; an entry with no control name matches any sender.
    for (; e->type != nullptr && e->type[0] != '\0'; ++e) {
      if (msg.sType != e->type)
        continue;
      if (e->control != nullptr && e->control[0] != '\0' && sender != e->control)
        continue;
      if (e->handler != nullptr)
        (this->*(e->handler))(msg);
      return;
    }
  }
  // Clicks reach OnClick only when no map entry matched.
  if (msg.sType == kNotifyClick)
    OnClick(msg);
}

CControlUI* WindowImplBase::CreateControl(const char*) {
  return nullptr;
}

void WindowImplBase::OnClick(TNotifyUI&) {}

LRESULT WindowImplBase::ResponseDefaultKeyEvent(WPARAM) {
  return 0;
}

LRESULT WindowImplBase::OnClose(UINT, WPARAM, LPARAM, BOOL& handled) {
  handled = FALSE;
  return 0;
}

LRESULT WindowImplBase::OnSysCommand(UINT, WPARAM, LPARAM, BOOL& handled) {
  handled = FALSE;
  return 0;
}

LRESULT WindowImplBase::HandleCustomMessage(UINT, WPARAM, LPARAM, BOOL& handled) {
  handled = FALSE;
  return 0;
}

LRESULT WindowImplBase::MessageHandler(UINT, WPARAM, LPARAM, bool& handled) {
  handled = false;
  return 0;
}

CControlUI* WindowImplBase::FindControl(const char* name) {
  CControlUI* c = m_pm.FindControl(name);
  // Unlike the paint manager's lookup, a miss here is logged.
  if (c == nullptr) {
    UiLog(std::string("window ") + GetWindowClassName() + " has no control " +
          (name != nullptr ? name : "(null)"));
  }
  return c;
}

void WindowImplBase::OnFinalMessage(HWND) {
  // Undoes the AddNotifier made in OnCreate.
  m_pm.RemoveNotifier(this);
}

}  // namespace skinui
