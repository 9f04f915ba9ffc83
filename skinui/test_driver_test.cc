#include "skinui/test_driver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "skinui/message_queue.h"
#include "skinui/window_wnd.h"

namespace skinui {
namespace {

using namespace std::chrono_literals;

constexpr UINT kHandOver = WM_USER + 7;

class CountingWindow : public CWindowWnd {
 public:
  std::atomic<int> handed_over{0};

  const char* GetWindowClassName() const override { return "CountingWindow"; }
  LRESULT HandleMessage(UINT m, WPARAM w, LPARAM l) override {
    if (m == kHandOver) {
      ++handed_over;
      return 0;
    }
    return CWindowWnd::HandleMessage(m, w, l);
  }
};

// What another thread posts is dispatched on this one until the condition holds.
TEST(TestDriverTest, RunUntilDispatchesWhatOtherThreadsPost) {
  CountingWindow window;
  ASSERT_NE(window.Create(nullptr, "t", 0, 0, 0, 0, 10, 10), nullptr);
  const HWND hwnd = window.GetHWND();
  std::thread poster([hwnd] {
    for (int i = 0; i < 3; ++i) {
      std::this_thread::sleep_for(5ms);  // the posts come while the driver waits
      PostMessage(hwnd, kHandOver, 0, 0);
    }
  });
  TestDriver driver;
  EXPECT_TRUE(driver.RunUntil([&] { return window.handed_over == 3; }));
  poster.join();
  EXPECT_FALSE(driver.RunUntil([&] { return window.handed_over == 4; }, 20ms));
  window.DestroyWindow();
  driver.RunUntilIdle();
}

// A quit ends the run at once, whatever is left of the limit, and stays for the loop.
TEST(TestDriverTest, RunUntilStopsAtAQuitAndLeavesItForTheLoop) {
  CountingWindow window;
  ASSERT_NE(window.Create(nullptr, "t", 0, 0, 0, 0, 10, 10), nullptr);
  PostMessage(window.GetHWND(), kHandOver, 0, 0);
  PostQuitMessage(5);
  TestDriver driver;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(driver.RunUntil([] { return false; }, 10s));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_EQ(window.handed_over, 1);
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 5u);
  // A condition brought about before the quit still counts.
  PostMessage(window.GetHWND(), kHandOver, 0, 0);
  PostQuitMessage(6);
  EXPECT_TRUE(driver.RunUntil([&] { return window.handed_over == 2; }));
  ASSERT_TRUE(PeekMessage(&msg));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  window.DestroyWindow();
  driver.RunUntilIdle();
}

}  // namespace
}  // namespace skinui
