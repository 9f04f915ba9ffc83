/*
 * Keeps one ThreadQueue per thread and a process-wide Registry that maps window handles and thread
 * ids to those queues. A post looks up its target in the Registry under its lock and appends to
 * that queue's deque. The owning thread drains the queue through Get, which hands out posted
 * messages, then the quit request, then one WM_PAINT per invalidated window, then due timers. When
 * a thread has an EventPump, Get waits inside Pump instead of on the condition variable, and Post
 * and Wake nudge that pump. Each queue is created lazily by CurrentQueue, owned by a thread_local
 * holder and held only weakly by the thread table, so a finished thread's queue is not revived.
 */
#include "skinui/message_queue.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "skinui/remote_window.h"
#include "skinui/window_wnd.h"

namespace skinui {
namespace {

// Null makes UiClock fall back to the system clock; atomic so SetUiClock and the readers may run
// on different threads.
std::atomic<const platform::Clock*> g_clock{nullptr};
// Starts at 1, so no thread is given id 0; each thread draws one value, the first time
// GetCurrentThreadId runs on it.
std::atomic<DWORD> g_next_thread_id{1};

// A repeating timer keyed by (hwnd, id); it is due once platform::TicksSince(now, last) reaches
// elapse.
struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT elapse;
  uint32_t last;  // tick of the start or of the last WM_TIMER
};

// All state is guarded by mu_. Post and Wake are the calls made from other threads; the rest run
// on the owning thread through CurrentQueue.
class ThreadQueue {
 public:
  explicit ThreadQueue(DWORD id) : id_(id) {}

  DWORD id() const { return id_; }

  // Returns false after Close, so a post to an ended thread fails and the caller keeps what lParam
  // refers to. Both the condition variable and the pump are notified after the lock is released,
  // because the owner may be waiting in either one.
  bool Post(const MSG& msg) {
    EventPump* pump;
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (closed_)
        return false;
      posted_.push_back(msg);
      pump = pump_;
    }
    cv_.notify_one();
    if (pump != nullptr)
      pump->Wake();
    return true;
  }

  // Only a flag and the latest code: two calls before the loop reads them give one WM_QUIT
  // carrying the second code. It notifies nobody, as it runs on the owning thread.
  void PostQuit(int code) {
    std::lock_guard<std::mutex> lock(mu_);
    quit_ = true;
    quit_code_ = code;
  }

  // Pending posts are dropped and every later Post returns false; timers and paint requests are
  // left as they are.
  void Close() {
    std::lock_guard<std::mutex> lock(mu_);
    closed_ = true;
    posted_.clear();
  }

  // Makes a waiting Get look at its timers again.
  void Wake() {
    EventPump* pump;
    {
      // Under the lock: a Get that has just found no timer due is either waiting already or
      // sees the new count before it waits.
      std::lock_guard<std::mutex> lock(mu_);
      ++wakes_;
      pump = pump_;
    }
    cv_.notify_one();
    if (pump != nullptr)
      pump->Wake();
  }

  void SetPump(EventPump* pump) {
    std::lock_guard<std::mutex> lock(mu_);
    pump_ = pump;
  }

  // Fills `out` with the next message to hand out; false when there is none now.
  bool TakeReady(MSG* out) {
    std::lock_guard<std::mutex> lock(mu_);
    return TakeReadyLocked(out);
  }

  // Waits, when asked to, until a message is posted, a native event arrives or the next timer is
  // due; nothing else ends the wait (Wake aside).
  bool Get(MSG* out, bool wait) {
    // Each round first tries to take a ready message. Without a pump it sleeps on cv_ until a
    // post, a quit, a Wake or the next timer's delay (next = 40 waits at most 40 ms; next = -1
    // waits without limit). With a pump, Pump runs outside mu_, since the pump may post into this
    // queue, which takes mu_.
    for (;;) {
      EventPump* pump;
      int next;
      {
        std::unique_lock<std::mutex> lock(mu_);
        if (TakeReadyLocked(out))
          return true;
        pump = pump_;
        if (!wait && pump == nullptr)
          return false;
        next = NextTimerLocked();
        if (wait && pump == nullptr) {
          // Snapshot taken under the lock, so a Wake arriving after this point satisfies the
          // predicate.
          const uint64_t seen = wakes_;
          const auto ready = [&] { return !posted_.empty() || quit_ || wakes_ != seen; };
          if (next < 0)
            cv_.wait(lock, ready);
          else
            cv_.wait_for(lock, std::chrono::milliseconds(next), ready);
          // Loops back rather than returning: a wait ended by timeout sets no flag, yet a timer
          // may now be due.
          continue;
        }
      }
      // With a native event source the wait happens there; a post wakes it.
      if (!wait) {
        // Pump(0) turns native events already pending into posts without blocking; then there is
        // one more attempt to take a message.
        pump->Pump(0);
        std::lock_guard<std::mutex> lock(mu_);
        return TakeReadyLocked(out);
      }
      // Waits in the pump at most until the next timer is due, then the loop takes whatever the
      // pump posted.
      pump->Pump(next);
    }
  }

  // Same order of checks as TakeReadyLocked, but changes nothing; a NextTimerLocked result of 0
  // means a timer is due now.
  bool HasReady() {
    std::lock_guard<std::mutex> lock(mu_);
    if (!posted_.empty() || quit_ || !paint_.empty())
      return true;
    return NextTimerLocked() == 0;
  }

  int NextTimer() {
    std::lock_guard<std::mutex> lock(mu_);
    return NextTimerLocked();
  }

  // Resetting last restarts an existing timer: a 100 ms timer set again 90 ms in fires 100 ms
  // after the reset, not 10.
  void SetTimer(HWND hwnd, UINT_PTR id, UINT elapse) {
    std::lock_guard<std::mutex> lock(mu_);
    const uint32_t now = UiClock().TickCount();
    for (Timer& t : timers_) {
      if (t.hwnd == hwnd && t.id == id) {
        t.elapse = elapse;
        t.last = now;
        return;
      }
    }
    timers_.push_back(Timer{hwnd, id, elapse, now});
  }

  bool KillTimer(HWND hwnd, UINT_PTR id) {
    std::lock_guard<std::mutex> lock(mu_);
    const auto before = timers_.size();
    std::erase_if(timers_, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    return timers_.size() != before;
  }

  // Deduplicated, so several invalidations before the paint is taken give one WM_PAINT.
  void Invalidate(HWND hwnd) {
    std::lock_guard<std::mutex> lock(mu_);
    if (std::find(paint_.begin(), paint_.end(), hwnd) == paint_.end())
      paint_.push_back(hwnd);
  }

  // Drops the window's timers and paint request so no WM_TIMER or WM_PAINT is handed out for a
  // dead handle; messages already posted to it stay, and DispatchMessage drops them.
  void ForgetWindow(HWND hwnd) {
    std::lock_guard<std::mutex> lock(mu_);
    std::erase_if(timers_, [&](const Timer& t) { return t.hwnd == hwnd; });
    std::erase(paint_, hwnd);
  }

 private:
  // A late timer sets last to now, not last + elapse, so missed intervals are not made up; timers
  // are scanned front to back.
  bool TakeReadyLocked(MSG* out) {
    if (!posted_.empty()) {
      *out = posted_.front();
      posted_.pop_front();
      return true;
    }
    if (quit_) {
      quit_ = false;
      *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(quit_code_), 0};
      return true;
    }
    if (!paint_.empty()) {
      *out = MSG{paint_.front(), WM_PAINT, 0, 0};
      paint_.erase(paint_.begin());
      return true;
    }
    const uint32_t now = UiClock().TickCount();
    for (Timer& t : timers_) {
      if (platform::TicksSince(now, t.last) >= t.elapse) {
        t.last = now;
        // Move it to the back so that one fast timer cannot starve the others.
        Timer fired = t;
        // Erasing invalidates t, hence the copy; SetTimer keeps (hwnd, id) unique, so exactly one
        // entry is removed.
        std::erase_if(timers_,
                      [&](const Timer& x) { return x.hwnd == fired.hwnd && x.id == fired.id; });
        timers_.push_back(fired);
        *out = MSG{fired.hwnd, WM_TIMER, fired.id, 0};
        return true;
      }
    }
    return false;
  }

  // Milliseconds until the soonest timer: elapse 100 with 30 passed leaves 70, and another with
  // elapse 50 and 60 passed leaves 0, so the result is 0. It is -1 without timers and clamped to
  // INT32_MAX so it fits an int.
  int NextTimerLocked() const {
    if (timers_.empty())
      return -1;
    const uint32_t now = UiClock().TickCount();
    uint32_t best = UINT32_MAX;
    for (const Timer& t : timers_) {
      const uint32_t passed = platform::TicksSince(now, t.last);
      const uint32_t left = passed >= t.elapse ? 0 : t.elapse - passed;
      best = std::min(best, left);
    }
    return static_cast<int>(std::min<uint32_t>(best, INT32_MAX));
  }

  const DWORD id_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<MSG> posted_;
  bool quit_ = false;
  int quit_code_ = 0;
  bool closed_ = false;
  uint64_t wakes_ = 0;  // counts Wake calls
  // Order matters: TakeReadyLocked fires the first due timer and moves it to the back.
  std::vector<Timer> timers_;
  std::vector<HWND> paint_;
  EventPump* pump_ = nullptr;
};

// The shared queue pointer keeps the owning thread's ThreadQueue alive while the window is
// registered, even after the thread's holder closed it; posts to it then fail on closed_.
struct WindowEntry {
  CWindowWnd* wnd;
  std::shared_ptr<ThreadQueue> queue;
};

// Handles and thread queues, under one lock.
struct Registry {
  std::mutex mu;
  std::map<uintptr_t, WindowEntry> windows;  // ordered by handle = by age
  std::unordered_map<DWORD, std::weak_ptr<ThreadQueue>> threads;
  // Only ever increases: the first window gets 0x1000, the next 0x1010.
  uintptr_t next_handle = 0x1000;
};

Registry& registry() {
  static Registry* r = new Registry;  // outlives thread-local queues ending at exit
  return *r;
}

// Owns the calling thread's queue; ending the thread closes it so later posts fail.
struct QueueHolder {
  std::shared_ptr<ThreadQueue> queue;
  // Closing first makes posts fail even for a poster that already holds a shared pointer to this
  // queue.
  ~QueueHolder() {
    if (!queue)
      return;
    queue->Close();
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mu);
    r.threads.erase(queue->id());
  }
};

// The first call on a thread makes and registers its queue; later calls return the same one.
// Callers must not hold the registry lock, since creating the queue takes it.
ThreadQueue& CurrentQueue() {
  thread_local QueueHolder holder;
  if (!holder.queue) {
    holder.queue = std::make_shared<ThreadQueue>(GetCurrentThreadId());
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mu);
    r.threads[holder.queue->id()] = holder.queue;
  }
  return *holder.queue;
}

// The thread table holds weak pointers; lock() recovers shared ownership of the holder's queue for
// a window entry.
std::shared_ptr<ThreadQueue> CurrentQueueShared() {
  ThreadQueue& q = CurrentQueue();
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mu);
  return r.threads[q.id()].lock();
}

uintptr_t Key(HWND hwnd) {
  return reinterpret_cast<uintptr_t>(hwnd);
}

// The entry's queue when `hwnd` is a window of the calling thread.
bool IsOwnWindow(HWND hwnd) {
  // Taken before the registry lock, which queue creation also takes.
  ThreadQueue& mine = CurrentQueue();
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mu);
  auto it = r.windows.find(Key(hwnd));
  return it != r.windows.end() && it->second.queue.get() == &mine;
}

}  // namespace

void SetUiClock(const platform::Clock* clock) {
  g_clock.store(clock);
}

const platform::Clock& UiClock() {
  const platform::Clock* c = g_clock.load();
  return c != nullptr ? *c : platform::SystemClock();
}

DWORD GetCurrentThreadId() {
  thread_local DWORD id = g_next_thread_id.fetch_add(1);
  return id;
}

void SetThreadEventPump(EventPump* pump) {
  CurrentQueue().SetPump(pump);
}

// The post happens under the registry lock, so UnregisterWindow cannot remove the window between
// lookup and post.
bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hwnd == nullptr)
    return false;
  {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mu);
    auto it = r.windows.find(Key(hwnd));
    if (it != r.windows.end())
      return it->second.queue->Post(MSG{hwnd, message, wParam, lParam});
  }
  // Not a window of this process: perhaps a handle from FindWindow (sent outside the lock).
  return internal::PostToRemoteWindow(hwnd, message, wParam, lParam);
}

bool PostThreadMessage(DWORD thread_id, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<ThreadQueue> queue;
  // Creates the calling thread's queue if nothing has yet, so a thread posting to itself is found
  // below.
  if (thread_id == GetCurrentThreadId()) {
    CurrentQueue();
  }
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mu);
  auto it = r.threads.find(thread_id);
  if (it == r.threads.end())
    return false;
  queue = it->second.lock();
  if (!queue)
    return false;
  return queue->Post(MSG{nullptr, message, wParam, lParam});
}

void PostQuitMessage(int exit_code) {
  CurrentQueue().PostQuit(exit_code);
}

// Get with wait returns only once it has filled msg, so its result needs no check.
bool GetMessage(MSG* msg) {
  CurrentQueue().Get(msg, /*wait=*/true);
  return msg->message != WM_QUIT;
}

bool PeekMessage(MSG* msg) {
  return CurrentQueue().Get(msg, /*wait=*/false);
}

// WindowFromHandle is null for thread messages (hwnd null), destroyed windows and windows of other
// threads.
LRESULT DispatchMessage(const MSG& msg) {
  CWindowWnd* wnd = WindowFromHandle(msg.hwnd);
  if (wnd == nullptr)
    return 0;
  return wnd->HandleMessage(msg.message, msg.wParam, msg.lParam);
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWindowWnd* wnd = WindowFromHandle(hwnd);
  if (wnd == nullptr)
    return 0;
  return wnd->HandleMessage(message, wParam, lParam);
}

int RunMessageLoop() {
  MSG msg;
  while (GetMessage(&msg))
    DispatchMessage(msg);
  // The loop ends on WM_QUIT, whose wParam is the exit code.
  return static_cast<int>(msg.wParam);
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms) {
  if (!IsOwnWindow(hwnd))
    return 0;
  CurrentQueue().SetTimer(hwnd, id, elapse_ms);
  return id;
}

// Works on the calling thread's queue only; a timer of another thread's window is not found and
// gives false.
bool KillTimer(HWND hwnd, UINT_PTR id) {
  return CurrentQueue().KillTimer(hwnd, id);
}

void InvalidateWindow(HWND hwnd) {
  if (IsOwnWindow(hwnd))
    CurrentQueue().Invalidate(hwnd);
}

bool IsWindow(HWND hwnd) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mu);
  return r.windows.count(Key(hwnd)) != 0;
}

CWindowWnd* WindowFromHandle(HWND hwnd) {
  if (hwnd == nullptr)
    return nullptr;
  ThreadQueue& mine = CurrentQueue();
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mu);
  auto it = r.windows.find(Key(hwnd));
  if (it == r.windows.end() || it->second.queue.get() != &mine)
    return nullptr;
  return it->second.wnd;
}

bool HasPendingMessages() {
  return CurrentQueue().HasReady();
}

void WakeWaitingLoops() {
  // Strong pointers are copied under the table's lock, so each queue stays alive while it is woken
  // below.
  std::vector<std::shared_ptr<ThreadQueue>> queues;
  {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mu);
    for (const auto& [id, weak] : r.threads) {
      if (std::shared_ptr<ThreadQueue> q = weak.lock())
        queues.push_back(std::move(q));
    }
  }
  // Outside the table's lock: a queue's wake takes its own lock and may wake a native pump.
  for (const std::shared_ptr<ThreadQueue>& q : queues)
    q->Wake();
}

int MillisecondsToNextTimer() {
  return CurrentQueue().NextTimer();
}

namespace internal {

HWND RegisterWindow(CWindowWnd* wnd) {
  // Obtained before taking the registry lock, which CurrentQueueShared takes itself.
  std::shared_ptr<ThreadQueue> queue = CurrentQueueShared();
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mu);
  const uintptr_t handle = r.next_handle;
  r.next_handle += 0x10;
  r.windows[handle] = WindowEntry{wnd, std::move(queue)};
  return reinterpret_cast<HWND>(handle);
}

// The entry goes first, so posts fail from then on; the timers and paint request cleared are those
// of the calling thread's queue.
void UnregisterWindow(HWND hwnd) {
  {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mu);
    r.windows.erase(Key(hwnd));
  }
  CurrentQueue().ForgetWindow(hwnd);
}

std::vector<HWND> WindowsOfThread() {
  ThreadQueue& mine = CurrentQueue();
  std::vector<HWND> out;
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mu);
  // The map is ordered by handle, and handles only grow, so the result is oldest first.
  for (const auto& [key, entry] : r.windows) {
    if (entry.queue.get() == &mine)
      out.push_back(reinterpret_cast<HWND>(key));
  }
  return out;
}

}  // namespace internal

}  // namespace skinui
