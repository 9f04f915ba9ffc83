/*
 * Sits between a CWindowWnd and its tree of CControlUI. MessageHandler turns window messages into
 * TEventUI events for the control under the pointer, the captured control or the focused one, and
 * Paint lays out and draws the tree, with any overlay drawn on top. It keeps the dialog's state:
 * focus, hot and captured controls, overlay, a name index, option groups, fonts, default
 * attributes, an image cache, and control timers mapped onto window timers. Controls report their
 * destruction through ReapControl; events and notifications check a control's Life() weak pointer
 * after each handler, because a handler may destroy the control. AttachDialog gives the manager
 * its tree; focus, tab order and painting work on that tree.
 */
#include "skinui/paint_manager.h"

#include <algorithm>

#include "platform/file_util.h"
#include "skinui/container.h"
#include "skinui/control.h"
#include "skinui/edit.h"
#include "skinui/focus_mark.h"
#include "skinui/image_header.h"
#include "skinui/message_queue.h"
#include "skinui/tab_order.h"
#include "skinui/text_input.h"
#include "skinui/window_wnd.h"

namespace skinui {
namespace {

HINSTANCE g_instance = nullptr;

// Allocated once and never freed, so the path stays readable during static destruction.
std::string& ResourcePath() {
  static std::string* path = new std::string;
  return *path;
}

// Default font of a window whose skin names none.
constexpr int kDefaultFontSize = 12;
// Controls' timers are window timers from this id up, far above the small ids windows give their
// own timers.
constexpr UINT_PTR kFirstControlTimer = 0x7E000000;

}  // namespace

void CPaintManagerUI::SetInstance(HINSTANCE instance) {
  g_instance = instance;
}
HINSTANCE CPaintManagerUI::GetInstance() {
  return g_instance;
}
void CPaintManagerUI::MessageLoop() {
  RunMessageLoop();
}
void CPaintManagerUI::Term() {}
void CPaintManagerUI::SetResourcePath(const std::string& folder) {
  ResourcePath() = folder;
}
const std::string& CPaintManagerUI::GetResourcePath() {
  return ResourcePath();
}

// Pre-incremented when used, so the first control timer is kFirstControlTimer + 1.
CPaintManagerUI::CPaintManagerUI() : last_timer_(kFirstControlTimer) {
  default_font_.size = kDefaultFontSize;
}

CPaintManagerUI::~CPaintManagerUI() {
  // Controls being destroyed call back into ReapControl; the tree goes first.
  overlay_ = nullptr;
  root_.reset();
}

void CPaintManagerUI::Init(CWindowWnd* window) {
  window_ = window;
}

HWND CPaintManagerUI::GetPaintWindow() const {
  return window_ != nullptr ? window_->GetHWND() : nullptr;
}

// Takes ownership of root. Focus, hot and capture are cleared before the old tree is destroyed, so
// its controls' ReapControl calls find nothing to clear. Resetting init_sent_ makes the next
// layout send windowinit again, and NeedUpdate schedules that layout and a paint.
bool CPaintManagerUI::AttachDialog(CControlUI* root) {
  if (root == nullptr)
    return false;
  overlay_ = nullptr;
  focus_ = hot_ = captured_ = nullptr;
  dragging_ = false;
  root_.reset(root);
  root_->SetManager(this, nullptr);
  init_sent_ = false;
  initial_focus_given_ = false;
  AddFocusMarkImage(*this);
  NeedUpdate();
  return true;
}

// Among several controls registered under the same name, the first entry of that name's container
// is returned.
CControlUI* CPaintManagerUI::FindControl(const char* name) const {
  if (name == nullptr)
    return nullptr;
  const auto it = names_.find(name);
  return it == names_.end() || it->second.empty() ? nullptr : it->second.begin()->second;
}

CControlUI* CPaintManagerUI::FindControl(POINT pt) const {
  return HitTest(pt);
}

CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* parent, const char* name) const {
  return parent != nullptr ? parent->FindByName(name) : nullptr;
}

void CPaintManagerUI::AddNotifier(INotifyUI* notifier) {
  if (std::find(notifiers_.begin(), notifiers_.end(), notifier) == notifiers_.end()) {
    notifiers_.push_back(notifier);
  }
}

void CPaintManagerUI::RemoveNotifier(INotifyUI* notifier) {
  std::erase(notifiers_, notifier);
}

// Delivery order: the sender's OnNotify, then its list's OnNotify when the sender is a list row
// whose parent is a list owner, then each registered notifier. A false from either OnNotify stops
// delivery to the notifiers. Life pointers are taken before any handler runs.
void CPaintManagerUI::SendNotify(CControlUI* sender, const char* type, WPARAM wParam,
                                 LPARAM lParam) {
  TNotifyUI msg;
  msg.sType = type;
  msg.pSender = sender;
  msg.dwTimestamp = UiClock().TickCount();
  msg.wParam = wParam;
  msg.lParam = lParam;
  if (sender != nullptr) {
    const std::weak_ptr<const int> life = sender->Life();
    CControlUI* list = nullptr;
    if (sender->GetInterface("ListContainerElement") != nullptr) {
      CControlUI* parent = sender->GetParent();
      if (parent != nullptr && parent->GetInterface("IListOwner") != nullptr)
        list = parent;
    }
    const std::weak_ptr<const int> list_life =
        list != nullptr ? list->Life() : std::weak_ptr<const int>();
    bool go_on = sender->OnNotify(&msg);
    // A sender that a handler destroyed is not handed on: nobody may read it any more.
    if (life.expired())
      return;
    // A row's notifications are also its list's.
    if (list != nullptr && !list_life.expired() && !list->OnNotify(&msg))
      go_on = false;
    // Checked again because the list's handler may have destroyed the sender.
    if (!go_on || life.expired())
      return;
  }
  // A copy, so a Notify that adds or removes notifiers does not disturb this loop.
  const std::vector<INotifyUI*> targets = notifiers_;
  for (INotifyUI* n : targets)
    n->Notify(msg);
}

void CPaintManagerUI::SetFocus(CControlUI* control) {
  if (control == focus_)
    return;
  // Controls of another manager or hidden ones are refused, leaving focus unchanged.
  if (control != nullptr && (control->GetManager() != this || !control->IsVisible()))
    return;
  CControlUI* old = focus_;
  // Set before any event, so handlers already see the new focus. focus_ is read again after the
  // kill-focus event: if that handler destroyed the new control, ReapControl nulls focus_ and no
  // set-focus event is sent.
  focus_ = control;
  if (old != nullptr) {
    old->focused_ = false;
    TEventUI e;
    e.Type = UIEVENT_KILLFOCUS;
    e.pSender = old;
    SendEvent(old, e);
  }
  if (focus_ != nullptr) {
    focus_->focused_ = true;
    TEventUI e;
    e.Type = UIEVENT_SETFOCUS;
    e.pSender = focus_;
    SendEvent(focus_, e);
  }
  Invalidate();
}

// A false from OnEvent vetoes DoEvent, and so does OnEvent destroying the control.
void CPaintManagerUI::SendEvent(CControlUI* control, TEventUI& event) {
  event.dwTimestamp = UiClock().TickCount();
  const std::weak_ptr<const int> life = control->Life();
  if (!control->OnEvent(&event) || life.expired())
    return;
  control->DoEvent(event);
}

bool CPaintManagerUI::ShowsFocus() const {
  return window_ == nullptr || window_->IsWindowEnabled();
}

std::vector<CControlUI*> CPaintManagerUI::GetTabOrder() const {
  return TabOrder(root_.get(), GetDefaultButton(), CaptionBand());
}

// Wraps around: with 3 stops and focus at index 2, forward goes to 0; backward from 0 gives (0 + 3
// - 1) % 3 = 2. With focus outside the list, forward starts at the first stop and backward at the
// last.
bool CPaintManagerUI::SetNextTabControl(bool forward) {
  const std::vector<CControlUI*> stops = GetTabOrder();
  if (stops.empty())
    return false;
  const auto at = std::find(stops.begin(), stops.end(), focus_);
  size_t next;
  if (at == stops.end()) {
    next = forward ? 0 : stops.size() - 1;
  } else {
    const size_t i = static_cast<size_t>(at - stops.begin());
    next = forward ? (i + 1) % stops.size() : (i + stops.size() - 1) % stops.size();
  }
  FocusFromKeyboard(stops[next]);
  return true;
}

void CPaintManagerUI::FocusFromKeyboard(CControlUI* control) {
  SetFocus(control);
  // SetFocus may refuse; the text is selected only when focus really moved to a control that takes
  // typing.
  if (control != focus_ || !control->TakesTyping())
    return;
  if (auto* edit = static_cast<CEditUI*>(control->GetInterface("Edit")))
    edit->SetSelAll();
}

// Runs once per attached dialog. The target is the first empty typing field in tab order, else the
// last typing field, else the default button: fields [filled, empty, empty] give the second; all
// filled gives the last.
void CPaintManagerUI::GiveInitialFocus() {
  if (initial_focus_given_ || !root_ || window_ == nullptr)
    return;
  initial_focus_given_ = true;
  if (focus_ != nullptr)
    return;
  // The dialog has not been painted yet: its controls are placed now, so that the order on the
  // screen is known (the first paint lays it out again and sends "windowinit").
  if (need_update_) {
    const SIZE size = window_->GetClientSize();
    root_->SetPos(RECT{0, 0, size.cx, size.cy});
  }
  CControlUI* first_empty = nullptr;
  CControlUI* last_field = nullptr;
  for (CControlUI* c : GetTabOrder()) {
    if (!c->TakesTyping())
      continue;
    if (first_empty == nullptr && c->GetText().empty())
      first_empty = c;
    last_field = c;
  }
  CControlUI* target = first_empty != nullptr ? first_empty : last_field;
  if (target == nullptr)
    target = GetDefaultButton();
  if (target != nullptr)
    FocusFromKeyboard(target);
}

// Inside the overlay's rectangle only the overlay is asked, even when it finds no control there.
CControlUI* CPaintManagerUI::HitTest(POINT pt) const {
  if (overlay_ != nullptr) {
    if (PointInRect(overlay_->OverlayRect(), pt))
      return overlay_->OverlayHitTest(pt);
  }
  return root_ ? root_->HitTest(pt) : nullptr;
}

void CPaintManagerUI::UpdateHot(CControlUI* now, POINT pt) {
  if (now == hot_)
    return;
  CControlUI* old = hot_;
  // Set before the events, so their handlers see the new hot control.
  hot_ = now;
  if (old != nullptr) {
    TEventUI e;
    e.Type = UIEVENT_MOUSELEAVE;
    e.pSender = old;
    e.ptMouse = pt;
    SendEvent(old, e);
  }
  if (hot_ != nullptr) {
    TEventUI e;
    e.Type = UIEVENT_MOUSEENTER;
    e.pSender = hot_;
    e.ptMouse = pt;
    SendEvent(hot_, e);
  }
}

// caption_ holds left and right insets and top and bottom edges; the one-wide probe tests only its
// vertical extent. Client width 400 with caption {4, 0, 4, 30} gives {4, 0, 396, 30}.
RECT CPaintManagerUI::CaptionBand() const {
  if (window_ == nullptr || RectEmpty(RECT{0, caption_.top, 1, caption_.bottom}))
    return RECT{0, 0, 0, 0};
  const SIZE size = window_->GetClientSize();
  return RECT{caption_.left, caption_.top, size.cx - caption_.right, caption_.bottom};
}

bool CPaintManagerUI::IsCaptionPoint(POINT pt) const {
  if (!PointInRect(CaptionBand(), pt))
    return false;
  if (overlay_ != nullptr && PointInRect(overlay_->OverlayRect(), pt))
    return false;
  // Every control from the hit one up to the root must allow dragging; a band point over no
  // control counts as caption.
  for (CControlUI* c = HitTest(pt); c != nullptr; c = c->GetParent()) {
    if (!c->DragsWindow())
      return false;
  }
  return true;
}

CControlUI* CPaintManagerUI::GetDefaultButton() const {
  if (default_button_.empty())
    return nullptr;
  CControlUI* c = FindControl(default_button_.c_str());
  if (c == nullptr || c->GetInterface("Button") == nullptr || !c->IsVisible() || !c->IsEnabled())
    return nullptr;
  return c;
}

POINT CPaintManagerUI::CursorOnScreen(POINT client) const {
  POINT at;
  if (CurrentBackend().GetCursorScreenPos(&at))
    return at;
  // Mouse messages are relative to where the window is as they are handled.
  const RECT r = window_->GetWindowRect();
  return POINT{r.left + client.x, r.top + client.y};
}

// Capture goes to the drag, not to a control, so the button-up ends the drag. Origin (100, 50)
// with the cursor moving from (300, 60) to (320, 75) puts the window at (120, 65).
void CPaintManagerUI::BeginDrag(POINT pt) {
  dragging_ = true;
  captured_ = nullptr;
  drag_cursor_ = CursorOnScreen(pt);
  const RECT r = window_->GetWindowRect();
  drag_origin_ = POINT{r.left, r.top};
  if (NativeWindow* native = window_->native())
    native->SetMouseCapture(true);
}

void CPaintManagerUI::DragTo(POINT pt) {
  const POINT now = CursorOnScreen(pt);
  window_->MoveWindow(drag_origin_.x + now.x - drag_cursor_.x,
                      drag_origin_.y + now.y - drag_cursor_.y);
}

void CPaintManagerUI::EndDrag() {
  dragging_ = false;
  if (NativeWindow* native = window_->native())
    native->SetMouseCapture(false);
}

// A focused control that takes Return keeps the key: false lets it reach that control.
bool CPaintManagerUI::OnReturn() {
  if (focus_ != nullptr && focus_->TakesReturn())
    return false;
  CControlUI* button = GetDefaultButton();
  if (button == nullptr)
    return false;
  button->Activate();
  return true;
}

void CPaintManagerUI::DeliverText(UINT message, WPARAM number, LPARAM lParam) {
  // Taken before the checks below, so the stored text is consumed even when it is not delivered.
  std::optional<std::string> text = TakePostedText(number);
  const bool input_allowed = window_ == nullptr || window_->IsWindowEnabled();
  if (!text || !input_allowed || focus_ == nullptr)
    return;
  TEventUI e;
  e.Type = message == kTextInputMessage ? UIEVENT_TEXTINPUT : UIEVENT_COMPOSITION;
  e.pSender = focus_;
  e.text = std::move(*text);
  // The message's lParam travels to the control in wParam.
  e.wParam = static_cast<WPARAM>(lParam);
  SendEvent(focus_, e);
}

// Returns true when the message was handled; result is always 0.
bool CPaintManagerUI::MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  result = 0;
  const bool input_allowed = window_ == nullptr || window_->IsWindowEnabled();
  const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  // A drag ends only with the button, whatever happens to the window meanwhile.
  if (dragging_ && (message == WM_MOUSEMOVE || message == WM_LBUTTONUP)) {
    if (message == WM_MOUSEMOVE)
      DragTo(pt);
    else
      EndDrag();
    return true;
  }
  switch (message) {
    case WM_PAINT:
      Paint();
      return true;
    // Returns false so the window also handles the size change.
    case WM_SIZE:
      NeedUpdate();
      return false;
    case kTextInputMessage:
    case kCompositionMessage:
      DeliverText(message, wParam, lParam);
      return true;
    case WM_MOUSEMOVE: {
      if (!input_allowed)
        return true;
      UpdateHot(HitTest(pt), pt);
      if (captured_ != nullptr) {
        TEventUI e;
        e.Type = UIEVENT_MOUSEMOVE;
        e.pSender = captured_;
        e.ptMouse = pt;
        e.wKeyState = static_cast<WORD>(wParam);
        SendEvent(captured_, e);
      }
      return true;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!input_allowed)
        return true;
      // A click outside the overlay closes it; overlay_ is cleared before CloseOverlay, so calls
      // made from inside it no longer see the overlay.
      if (overlay_ != nullptr && !PointInRect(overlay_->OverlayRect(), pt)) {
        IOverlayUI* o = overlay_;
        overlay_ = nullptr;
        o->CloseOverlay();
      }
      if (IsCaptionPoint(pt)) {
        BeginDrag(pt);
        return true;
      }
      CControlUI* target = HitTest(pt);
      UpdateHot(target, pt);
      if (target == nullptr)
        return true;
      // Focus goes to the nearest control, from the target up, that wants it; if none does, focus
      // is unchanged.
      for (CControlUI* c = target; c != nullptr; c = c->GetParent()) {
        if (c->WantsFocus()) {
          SetFocus(c);
          break;
        }
      }
      if (target->GetManager() != this)
        return true;  // a focus handler removed it
      // The captured control gets the following moves and the button-up, wherever the pointer
      // goes.
      captured_ = target;
      TEventUI e;
      e.Type = message == WM_LBUTTONDOWN ? UIEVENT_BUTTONDOWN : UIEVENT_DBLCLICK;
      e.pSender = target;
      e.ptMouse = pt;
      e.wKeyState = static_cast<WORD>(wParam);
      SendEvent(target, e);
      return true;
    }
    case WM_LBUTTONUP: {
      // A release with no press captured by a control is ignored; the release is delivered even
      // while input is disabled.
      if (captured_ == nullptr)
        return true;
      CControlUI* target = captured_;
      captured_ = nullptr;
      TEventUI e;
      e.Type = UIEVENT_BUTTONUP;
      e.pSender = target;
      e.ptMouse = pt;
      SendEvent(target, e);
      return true;
    }
    case WM_MOUSEWHEEL: {
      if (!input_allowed)
        return true;
      CControlUI* target = HitTest(pt);
      if (target == nullptr)
        return true;
      TEventUI e;
      e.Type = UIEVENT_SCROLLWHEEL;
      e.pSender = target;
      e.ptMouse = pt;
      // 0 for a positive wheel delta, 1 otherwise: HIWORD 120 gives 0, 0xFF88 (-120) gives 1.
      e.wParam = static_cast<int16_t>(HIWORD(wParam)) > 0 ? 0 : 1;
      SendEvent(target, e);
      return true;
    }
    case WM_KEYDOWN:
    case WM_CHAR: {
      // Tab never reaches a control; MK_SHIFT in lParam reverses the direction, and the result is
      // false when there are no stops.
      if (input_allowed && message == WM_KEYDOWN && wParam == VK_TAB)
        return SetNextTabControl((lParam & MK_SHIFT) == 0);
      if (input_allowed && message == WM_KEYDOWN && wParam == VK_RETURN && OnReturn())
        return true;
      CControlUI* target = focus_;
      if (message == WM_KEYDOWN) {
        if (CControlUI* view = ScrollKeyTarget(wParam))
          target = view;
      }
      if (!input_allowed || target == nullptr)
        return false;
      TEventUI e;
      e.Type = message == WM_KEYDOWN ? UIEVENT_KEYDOWN : UIEVENT_CHAR;
      e.pSender = target;
      e.chKey = static_cast<char32_t>(wParam);
      e.wKeyState = static_cast<WORD>(lParam & (MK_SHIFT | MK_CONTROL));
      SendEvent(target, e);
      return true;
    }
    case WM_TIMER: {
      // Maps the window timer back to its control and the control's own id; the window's own
      // timers are not found and return false to the window.
      const auto it = std::find_if(timers_.begin(), timers_.end(),
                                   [&](const ControlTimer& t) { return t.timer == wParam; });
      if (it == timers_.end())
        return false;
      TEventUI e;
      e.Type = UIEVENT_TIMER;
      e.pSender = it->control;
      e.wParam = it->id;
      SendEvent(it->control, e);
      return true;
    }
    default:
      return false;
  }
}

// At most 4 rounds. windowinit is sent once, after the first SetPos, so its handler sees placed
// controls; a NeedUpdate from it triggers another round. If the tree has not settled by then,
// need_update_ stays set for the next paint.
void CPaintManagerUI::LayoutIfNeeded() {
  if (!root_ || window_ == nullptr)
    return;
  // A windowinit handler may change the tree; lay out again until it settles.
  for (int round = 0; round < 4 && need_update_; ++round) {
    need_update_ = false;
    const SIZE size = window_->GetClientSize();
    root_->SetPos(RECT{0, 0, size.cx, size.cy});
    if (!init_sent_) {
      init_sent_ = true;
      SendNotify(root_.get(), kNotifyWindowInit);
    }
  }
}

void CPaintManagerUI::Paint() {
  if (window_ == nullptr || window_->GetHWND() == nullptr)
    return;
  // Layout runs before BeginPaint, so the tree is placed for this size when drawn.
  LayoutIfNeeded();
  NativeWindow* native = window_->native();
  if (native == nullptr || !root_)
    return;
  const SIZE size = window_->GetClientSize();
  const RECT all{0, 0, size.cx, size.cy};
  RenderTarget& target = native->BeginPaint();
  root_->DoPaint(target, all);
  if (overlay_ != nullptr)
    overlay_->PaintOverlay(target);
  native->EndPaint();
}

void CPaintManagerUI::NeedUpdate() {
  need_update_ = true;
  ++layout_serial_;
  Invalidate();
}

void CPaintManagerUI::Invalidate() {
  const HWND h = GetPaintWindow();
  if (h != nullptr)
    InvalidateWindow(h);
}

const std::string& CPaintManagerUI::GetResourceFolder() const {
  return resource_folder_.empty() ? GetResourcePath() : resource_folder_;
}

void CPaintManagerUI::AddFont(int id, const FontSpec& font, bool is_default) {
  fonts_[id] = font;
  if (is_default)
    default_font_ = font;
}

const FontSpec& CPaintManagerUI::GetFont(int id) const {
  const auto it = fonts_.find(id);
  return it == fonts_.end() ? default_font_ : it->second;
}

void CPaintManagerUI::SetDefaultAttributeList(const std::string& control_class,
                                              const std::string& list) {
  default_attributes_[control_class] = list;
}

const std::string* CPaintManagerUI::GetDefaultAttributeList(
    const std::string& control_class) const {
  const auto it = default_attributes_.find(control_class);
  return it == default_attributes_.end() ? nullptr : &it->second;
}

// Returns the cached entry, which may be a remembered null; the first lookup of a name reads at
// most kMaxImageBytes from under the resource folder.
Image* CPaintManagerUI::GetImage(const std::string& name) {
  if (name.empty())
    return nullptr;
  const auto it = images_.find(name);
  if (it != images_.end())
    return it->second.get();
  std::string path, bytes;
  std::shared_ptr<Image> image;
  // Skins arrive with updates: a name that would leave the resource folder names no file.
  if (platform::PathBelow(GetResourceFolder(), name, &path) &&
      platform::ReadRegularFileAtMost(path, kMaxImageBytes, &bytes)) {
    image = CurrentBackend().DecodeImage(bytes);
  }
  // A missing image is remembered too, so a skin naming it is not read again at every paint.
  images_[name] = image;
  return image.get();
}

// Replaces any cached entry, a remembered miss included; a failed decode leaves the cache
// unchanged.
bool CPaintManagerUI::AddImage(const std::string& name, const std::string& bytes) {
  std::shared_ptr<Image> image = CurrentBackend().DecodeImage(bytes);
  if (!image)
    return false;
  images_[name] = std::move(image);
  Invalidate();
  return true;
}

SIZE CPaintManagerUI::MeasureText(const std::string& text, int font) const {
  return CurrentBackend().MeasureText(text, GetFont(font));
}

void CPaintManagerUI::AddOptionGroup(const std::string& group, CControlUI* option) {
  auto& members = option_groups_[group];
  if (std::find(members.begin(), members.end(), option) == members.end()) {
    members.push_back(option);
  }
}

// An emptied group is removed, so GetOptionGroup then returns null.
void CPaintManagerUI::RemoveOptionGroup(const std::string& group, CControlUI* option) {
  const auto it = option_groups_.find(group);
  if (it == option_groups_.end())
    return;
  std::erase(it->second, option);
  if (it->second.empty())
    option_groups_.erase(it);
}

const std::vector<CControlUI*>* CPaintManagerUI::GetOptionGroup(const std::string& group) const {
  const auto it = option_groups_.find(group);
  return it == option_groups_.end() ? nullptr : &it->second;
}

CControlUI* CPaintManagerUI::ScrollKeyTarget(WPARAM key) const {
  if (!IsScrollKey(key))
    return nullptr;
  // An edit moves its caret with them, wherever the pointer is.
  if (focus_ != nullptr && focus_->GetInterface("Edit") != nullptr)
    return nullptr;
  // The keys in a scrolled view scroll it; else the pointer says which.
  if (CControlUI* view = FindScrolledView(focus_))
    return view;
  return FindScrolledView(hot_);
}

// Each (control, id) pair gets one window timer id, allocated once and reused, so setting it again
// restarts the same window timer. The entry stays even when the window timer could not be set.
bool CPaintManagerUI::SetTimer(CControlUI* control, UINT id, UINT elapse_ms) {
  const HWND hwnd = GetPaintWindow();
  if (control == nullptr || hwnd == nullptr)
    return false;
  auto it = std::find_if(timers_.begin(), timers_.end(), [&](const ControlTimer& t) {
    return t.control == control && t.id == id;
  });
  if (it == timers_.end())
    it = timers_.insert(timers_.end(), ControlTimer{control, id, ++last_timer_});
  return skinui::SetTimer(hwnd, it->timer, elapse_ms) != 0;
}

void CPaintManagerUI::KillTimer(CControlUI* control, UINT id) {
  const auto it = std::find_if(timers_.begin(), timers_.end(), [&](const ControlTimer& t) {
    return t.control == control && t.id == id;
  });
  if (it == timers_.end())
    return;
  if (const HWND hwnd = GetPaintWindow())
    skinui::KillTimer(hwnd, it->timer);
  timers_.erase(it);
}

void CPaintManagerUI::KillTimersOf(CControlUI* control) {
  // Walks backwards because KillTimer erases the entry, leaving lower indices valid.
  for (size_t i = timers_.size(); i-- > 0;) {
    if (timers_[i].control == control)
      KillTimer(control, timers_[i].id);
  }
}

bool CPaintManagerUI::IsControlTimer(UINT_PTR timer) const {
  return std::any_of(timers_.begin(), timers_.end(),
                     [&](const ControlTimer& t) { return t.timer == timer; });
}

void CPaintManagerUI::SetOverlay(IOverlayUI* overlay) {
  overlay_ = overlay;
  Invalidate();
}

void CPaintManagerUI::RegisterName(CControlUI* control) {
  // A non-zero name_key_ marks a registered control; keys keep apart controls sharing one name.
  if (control->GetName().empty() || control->name_key_ != 0)
    return;
  control->name_key_ = ++last_name_key_;
  names_[control->GetName()].emplace(control->name_key_, control);
}

// The name is passed in because the control's current name may differ from the one it was
// registered under; only the entry holding this very control is removed.
void CPaintManagerUI::UnregisterName(CControlUI* control, const std::string& name) {
  if (control->name_key_ == 0)
    return;
  const auto it = names_.find(name);
  if (it == names_.end())
    return;
  const auto entry = it->second.find(control->name_key_);
  if (entry == it->second.end() || entry->second != control)
    return;
  it->second.erase(entry);
  control->name_key_ = 0;
  if (it->second.empty())
    names_.erase(it);
}

// Clears the name entry, focus, hot, capture, timers and overlay pointer for the dying control;
// option groups are left alone.
void CPaintManagerUI::ReapControl(CControlUI* control) {
  UnregisterName(control, control->GetName());
  if (focus_ == control)
    focus_ = nullptr;
  if (hot_ == control)
    hot_ = nullptr;
  if (captured_ == control)
    captured_ = nullptr;
  if (!timers_.empty())
    KillTimersOf(control);
  // The cast adjusts the control's address to its IOverlayUI part before comparing.
  if (overlay_ != nullptr && dynamic_cast<IOverlayUI*>(control) == overlay_)
    overlay_ = nullptr;
}

}  // namespace skinui
