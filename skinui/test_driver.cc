/*
 * Posts mouse, key and text messages to windows, then pumps this thread's queue so their effects
 * are in place before each call returns. Every input helper ends in RunUntilIdle. RunUntilIdle
 * dispatches until PeekMessage finds nothing and stops at a WM_QUIT. The constructor can install a
 * manual clock as the UI clock, with a listener that wakes waiting loops whenever the clock moves;
 * the destructor removes both. Clicks and drags aim at the middle of a control's position after a
 * first pump, so the layout is current.
 */
#include "skinui/test_driver.h"

#include <algorithm>

#include "skinui/control.h"
#include "skinui/message_queue.h"
#include "skinui/text_input.h"
#include "skinui/utf8.h"

namespace skinui {

TestDriver::TestDriver(platform::ManualClock* clock) : clock_(clock) {
  // With no clock nothing is installed and the destructor skips its teardown, so Advance only
  // pumps messages.
  if (clock_ == nullptr)
    return;
  SetUiClock(clock_);
  // A loop sleeping until its next timer would not see the clock move on its own.
  wake_listener_ = clock_->AddMoveListener([] { WakeWaitingLoops(); });
}

TestDriver::~TestDriver() {
  if (clock_ == nullptr)
    return;
  // The id saved at construction is the only handle for removing the wake callback.
  clock_->RemoveMoveListener(wake_listener_);
  SetUiClock(nullptr);
}

bool TestDriver::RunUntilIdle() {
  MSG msg;
  while (PeekMessage(&msg)) {
    if (msg.message == WM_QUIT) {
      // Only a thread quit (null hwnd) is posted again, with its exit code, so an enclosing loop
      // still ends; a quit addressed to a window is consumed here.
      if (msg.hwnd == nullptr)
        PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    DispatchMessage(msg);
  }
  return true;
}

bool TestDriver::RunUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  bool held = false;
  testing_common::WaitUntil(
      [&] {
        // Checked before pumping, so a condition that already holds returns without dispatching
        // anything.
        held = condition();
        if (held)
          return true;
        const bool quit = !RunUntilIdle();
        // Checked again after the pump, so a condition brought about by messages dispatched just
        // before a quit still counts; `held` keeps the last look for when WaitUntil times out.
        held = condition();
        return held || quit;
      },
      limit);
  return held;
}

void TestDriver::Advance(uint32_t ms) {
  if (clock_ != nullptr)
    clock_->Advance(ms);
  RunUntilIdle();
}

CControlUI* TestDriver::Find(WindowImplBase& window, const char* name) {
  return window.GetPaintManager().FindControl(name);
}

bool TestDriver::ClickControl(WindowImplBase& window, CControlUI* control) {
  RunUntilIdle();  // the layout must be current for the control's rectangle to mean anything
  // A null or hidden control, or one with no area, gets no messages at all.
  if (control == nullptr || !control->IsVisible())
    return false;
  const RECT r = control->GetPos();
  if (RectEmpty(r))
    return false;
  // The middle of the control, e.g. (10,20)-(50,40) gives (30,30).
  const LPARAM at = MAKELPARAM(static_cast<WORD>((r.left + r.right) / 2),
                               static_cast<WORD>((r.top + r.bottom) / 2));
  const HWND h = window.GetHWND();
  // The move comes first so the control is under the mouse before the press.
  PostMessage(h, WM_MOUSEMOVE, 0, at);
  PostMessage(h, WM_LBUTTONDOWN, 0, at);
  PostMessage(h, WM_LBUTTONUP, 0, at);
  RunUntilIdle();
  return true;
}

bool TestDriver::Click(WindowImplBase& window, const char* name) {
  return ClickControl(window, Find(window, name));
}

bool TestDriver::Type(WindowImplBase& window, const char* name, const std::string& utf8) {
  CControlUI* control = Find(window, name);
  if (!ClickControl(window, control))
    return false;
  // The click put the caret under the mouse; typing goes after what the edit holds already.
  if (control->GetInterface("Edit") != nullptr)
    PostMessage(window.GetHWND(), WM_KEYDOWN, VK_END, 0);
  // One WM_CHAR per decoded code point, so "九" (three bytes) is a single message.
  for (char32_t c : DecodeUtf8(utf8))
    PostMessage(window.GetHWND(), WM_CHAR, c, 0);
  RunUntilIdle();
  return true;
}

void TestDriver::PressKey(WindowImplBase& window, WPARAM key, WORD modifiers) {
  PostMessage(window.GetHWND(), WM_KEYDOWN, key, modifiers);
  RunUntilIdle();
}

bool TestDriver::TypeAtFocus(const std::string& utf8) {
  // The target comes from the backend's focus, not from any window the caller names.
  const HWND focus = CurrentBackend().GetFocusWindow();
  if (focus == nullptr)
    return false;
  PostTextInput(focus, utf8);
  RunUntilIdle();
  return true;
}

namespace {

LPARAM At(POINT p) {
  // Going through int16_t keeps negative points (left of or above the client area) as 16-bit two's
  // complement, e.g. x = -5 is 0xFFFB.
  return MAKELPARAM(static_cast<WORD>(static_cast<int16_t>(p.x)),
                    static_cast<WORD>(static_cast<int16_t>(p.y)));
}

}  // namespace

void TestDriver::Drag(WindowImplBase& window, POINT from, int dx, int dy, int steps) {
  RunUntilIdle();
  const HWND h = window.GetHWND();
  const RECT start = window.GetWindowRect();
  // The press point is fixed in screen terms, so every later point is measured from it.
  const POINT pressed{start.left + from.x, start.top + from.y};  // on the screen
  PostMessage(h, WM_MOUSEMOVE, 0, At(from));
  PostMessage(h, WM_LBUTTONDOWN, 0, At(from));
  RunUntilIdle();
  POINT client = from;
  // A step count below 1 becomes 1: one move, then the release.
  steps = std::max(1, steps);
  for (int i = 1; i <= steps; ++i) {
    // The mouse's place on the screen, seen from where the window is now.
    const RECT now = window.GetWindowRect();
    // The window rectangle is read again each step because the drag may move the window. Integer
    // division spreads the offset, e.g. dx = 10 in 4 steps gives 2, 5, 7, 10.
    client = POINT{pressed.x + dx * i / steps - now.left, pressed.y + dy * i / steps - now.top};
    PostMessage(h, WM_MOUSEMOVE, 0, At(client));
    RunUntilIdle();
  }
  const RECT end = window.GetWindowRect();
  // The release lands at the full offset, relative to wherever the window ended up.
  client = POINT{pressed.x + dx - end.left, pressed.y + dy - end.top};
  PostMessage(h, WM_LBUTTONUP, 0, At(client));
  RunUntilIdle();
}

bool TestDriver::DragControl(WindowImplBase& window, const char* name, int dx, int dy, int steps) {
  RunUntilIdle();
  CControlUI* control = Find(window, name);
  if (control == nullptr || !control->IsVisible() || RectEmpty(control->GetPos()))
    return false;
  const RECT r = control->GetPos();
  Drag(window, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, dx, dy, steps);
  return true;
}

void TestDriver::Compose(WindowImplBase& window, const std::string& utf8, int cursor) {
  PostComposition(window.GetHWND(), utf8, cursor);
  RunUntilIdle();
}

void TestDriver::CommitText(WindowImplBase& window, const std::string& utf8) {
  PostTextInput(window.GetHWND(), utf8);
  RunUntilIdle();
}

void TestDriver::AnswerNextModal(std::function<void(WindowImplBase&)> answer) {
  internal::PushModalAnswer([answer = std::move(answer)](CWindowWnd& wnd) {
    // A modal window that is not a WindowImplBase takes the answer from the queue without running
    // it.
    if (auto* w = dynamic_cast<WindowImplBase*>(&wnd))
      answer(*w);
  });
}

bool TestDriver::SaveScreenshot(WindowImplBase& window, const std::string& png_path) {
  // Painting first makes the saved pixels match the current layout.
  window.GetPaintManager().Paint();
  NativeWindow* native = window.native();
  return native != nullptr && native->SaveScreenshot(png_path);
}

}  // namespace skinui
