// The backend for tests: no pixels. Native windows remember their bounds and visibility, paints
// are recorded as a list of drawing operations a test can inspect, images are "decoded" by reading
// the size from a PNG or BMP header, and text is measured with fixed advances (half the font size
// for a byte below 0x80, the full size for any other character); a single line drawn with
// DT_END_ELLIPSIS is recorded as it would show, cut to its box by that measure (text_fit.h). The
// clipboard lives in the backend object.
//
// The keyboard focus follows what a desktop without a window manager does: a window that is shown
// takes it, a window that is hidden or destroyed with it leaves nobody with it, and Activate gives
// it to a shown window.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "skinui/backend.h"

namespace skinui {

struct DrawOp {
  enum Kind { kFill, kBorder, kImage, kText } kind;
  RECT rect;
  DWORD colour = 0;
  std::string text;  // kText: as drawn (cut with an ellipsis when asked and too long)
};

class HeadlessBackend;

class HeadlessWindow : public NativeWindow {
 public:
  HeadlessWindow(HeadlessBackend* backend, HWND hwnd, HWND owner)
      : backend_(backend), hwnd_(hwnd), owner_(owner) {}
  ~HeadlessWindow() override;
  void Show(bool show) override;
  void Raise() override {
    ++raise_count_;
    raise_order_ = NextRaiseOrder();
  }
  void Activate() override;
  void SetTitle(const std::string& title) override { title_ = title; }
  void SetBounds(const RECT& rect) override { bounds_ = rect; }
  RenderTarget& BeginPaint() override;
  void EndPaint() override { ++paint_count_; }
  bool SaveScreenshot(const std::string&) override { return false; }

  bool visible() const { return visible_; }
  HWND hwnd() const { return hwnd_; }
  // The owner's window handle as given at creation (null: none).
  HWND owner() const { return owner_; }
  int raise_count() const { return raise_count_; }
  int activate_count() const { return activate_count_; }
  // Increases with every raise of any headless window: the window raised last has the highest
  // (0: never raised).
  int raise_order() const { return raise_order_; }
  const std::string& title() const { return title_; }
  const RECT& bounds() const { return bounds_; }
  int paint_count() const { return paint_count_; }
  // Operations of the last paint, in drawing order.
  const std::vector<DrawOp>& ops() const { return ops_; }

 private:
  class Recorder;
  HeadlessBackend* backend_;
  HWND hwnd_;
  HWND owner_;
  bool visible_ = false;
  int activate_count_ = 0;
  static int NextRaiseOrder() {
    static std::atomic<int> order{0};
    return ++order;
  }
  int raise_count_ = 0;
  int raise_order_ = 0;
  std::string title_;
  RECT bounds_;
  int paint_count_ = 0;
  std::vector<DrawOp> ops_;
  std::unique_ptr<RenderTarget> recorder_;
};

class HeadlessBackend : public Backend {
 public:
  std::unique_ptr<NativeWindow> CreateNativeWindow(HWND hwnd, NativeWindow* owner,
                                                   const std::string& title,
                                                   const RECT& bounds) override;
  HWND GetFocusWindow() override { return focus_.load(); }
  SIZE ScreenSize() override { return SIZE{1920, 1080}; }
  std::shared_ptr<Image> DecodeImage(const std::string& bytes) override;
  SIZE MeasureText(const std::string& text, const FontSpec& font) override;
  // An in-process clipboard: what one window puts there, every window of the process reads.
  bool SetClipboardText(const std::string& utf8) override {
    clipboard_ = utf8;
    return true;
  }
  std::string GetClipboardText() override { return clipboard_; }

 private:
  friend class HeadlessWindow;
  // The focus goes to `hwnd`; Drop leaves nobody with it when `hwnd` has it.
  void SetFocusWindow(HWND hwnd) { focus_.store(hwnd); }
  void DropFocusWindow(HWND hwnd) { focus_.compare_exchange_strong(hwnd, nullptr); }

  std::string clipboard_;
  std::atomic<HWND> focus_{nullptr};
};

// The native window of `hwnd` when the headless backend made it, else null.
HeadlessWindow* HeadlessWindowOf(HWND hwnd);

}  // namespace skinui
