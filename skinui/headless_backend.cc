/*
 * Keeps windows, images and text measurement in memory so that paints can be checked without a
 * screen. A window's paint records each draw call as a DrawOp, an image is decoded only far enough
 * to know its size, and text is measured by a fixed rule. The backend also tracks which window
 * holds focus, and CurrentBackend returns the one installed by SetBackend or else a static
 * headless one.
 */
#include "skinui/headless_backend.h"

#include <atomic>

#include "skinui/image_header.h"
#include "skinui/message_queue.h"
#include "skinui/text_fit.h"
#include "skinui/utf8.h"
#include "skinui/window_wnd.h"

namespace skinui {
namespace {

// The pointer is atomic so it can be read and written without a lock.
std::atomic<Backend*> g_backend{nullptr};

// Carries only the dimensions taken from the image header.
class SizedImage : public Image {
 public:
  SizedImage(int w, int h) : w_(w), h_(h) {}
  int width() const override { return w_; }
  int height() const override { return h_; }

 private:
  int w_, h_;
};

}  // namespace

// Appends one DrawOp per call. Border widths and image source rectangles are not kept, and
// clipping is ignored, so ops that fall outside a clip are still recorded.
class HeadlessWindow::Recorder : public RenderTarget {
 public:
  Recorder(std::vector<DrawOp>* ops, HeadlessBackend* backend) : ops_(ops), backend_(backend) {}
  void FillRect(const RECT& rect, DWORD argb) override {
    ops_->push_back(DrawOp{DrawOp::kFill, rect, argb, {}});
  }
  void DrawBorder(const RECT& rect, int, DWORD argb) override {
    ops_->push_back(DrawOp{DrawOp::kBorder, rect, argb, {}});
  }
  void DrawImage(const Image&, const RECT& dest, const RECT&) override {
    ops_->push_back(DrawOp{DrawOp::kImage, dest, 0, {}});
  }
  void DrawText(const std::string& text, const RECT& box, const FontSpec& font, DWORD argb,
                UINT format) override {
    // The recorded text is cut only for single-line ellipsis text, using the same MeasureText as
    // the layout.
    if ((format & DT_END_ELLIPSIS) == 0 || (format & DT_WORDBREAK) != 0) {
      ops_->push_back(DrawOp{DrawOp::kText, box, argb, text});
      return;
    }
    ops_->push_back(DrawOp{DrawOp::kText, box, argb,
                           FitWithEllipsis(text, box.right - box.left, [&](const std::string& t) {
                             return static_cast<int>(backend_->MeasureText(t, font).cx);
                           })});
  }
  void PushClip(const RECT&) override {}
  void PopClip() override {}

 private:
  std::vector<DrawOp>* ops_;
  HeadlessBackend* backend_;
};

HeadlessWindow::~HeadlessWindow() {
  backend_->DropFocusWindow(hwnd_);
}

void HeadlessWindow::Show(bool show) {
  visible_ = show;
  if (show)
    backend_->SetFocusWindow(hwnd_);
  else
    backend_->DropFocusWindow(hwnd_);
}

// A hidden window is not activated; a visible one is counted, raised and given focus.
void HeadlessWindow::Activate() {
  if (!visible_)
    return;
  ++activate_count_;
  Raise();
  backend_->SetFocusWindow(hwnd_);
}

// The op list is cleared, so it holds only the latest paint. The recorder is created on first use
// and reused after that.
RenderTarget& HeadlessWindow::BeginPaint() {
  ops_.clear();
  if (!recorder_)
    recorder_ = std::make_unique<Recorder>(&ops_, backend_);
  return *recorder_;
}

std::unique_ptr<NativeWindow> HeadlessBackend::CreateNativeWindow(HWND hwnd, NativeWindow* owner,
                                                                  const std::string& title,
                                                                  const RECT& bounds) {
  // An owner from another backend gives no owner handle.
  auto* owner_window = dynamic_cast<HeadlessWindow*>(owner);
  auto w = std::make_unique<HeadlessWindow>(
      this, hwnd, owner_window != nullptr ? owner_window->hwnd() : nullptr);
  w->SetTitle(title);
  w->SetBounds(bounds);
  return w;
}

// Returns null when the header cannot be read.
std::shared_ptr<Image> HeadlessBackend::DecodeImage(const std::string& b) {
  ImageHeader header;
  if (!ReadImageHeader(b, &header))
    return nullptr;
  return std::make_shared<SizedImage>(header.width, header.height);
}

// An ASCII character is half the font size wide and any other character the full size; the height
// is the size plus 2. At size 12, two Chinese characters measure 24 x 14.
SIZE HeadlessBackend::MeasureText(const std::string& text, const FontSpec& font) {
  LONG width = 0;
  for (char32_t c : DecodeUtf8(text))
    width += c < 0x80 ? font.size / 2 : font.size;
  return SIZE{width, font.size + 2};
}

HeadlessWindow* HeadlessWindowOf(HWND hwnd) {
  CWindowWnd* w = WindowFromHandle(hwnd);
  return w != nullptr ? dynamic_cast<HeadlessWindow*>(w->native()) : nullptr;
}

void SetBackend(Backend* backend) {
  g_backend.store(backend);
}

Backend& CurrentBackend() {
  // A headless backend is used whenever none has been set.
  static HeadlessBackend headless;
  Backend* b = g_backend.load();
  return b != nullptr ? *b : headless;
}

}  // namespace skinui
