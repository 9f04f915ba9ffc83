#include "skinui/scroll_bar.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "skinui/container.h"
#include "skinui/paint_manager.h"
#include "skinui/scroll_bar_art.h"
#include "skinui/window_wnd.h"

namespace skinui {
namespace {

// Drawn when an image cannot be decoded: the track's and the thumb's colours.
constexpr DWORD kTrackColour = 0xFFF0F4F8;
constexpr DWORD kThumbColours[kScrollThumbFaces] = {0xFFB9C6D6, 0xFF8FA8C6, 0xFF3A73B8};

std::shared_ptr<Image> Decode(const char* name) {
  for (size_t i = 0; i < kScrollBarImagesCount; ++i) {
    const EmbeddedImage& image = kScrollBarImages[i];
    if (std::strcmp(image.name, name) == 0) {
      return CurrentBackend().DecodeImage(
          std::string(reinterpret_cast<const char*>(image.bytes), image.size));
    }
  }
  return nullptr;
}

}  // namespace

CScrollBarUI::CScrollBarUI(CContainerUI* owner) : owner_(owner) {}

CScrollBarUI::~CScrollBarUI() = default;

const char* CScrollBarUI::GetClass() const {
  return "ScrollBarUI";
}

void* CScrollBarUI::GetInterface(const char* name) {
  if (strcasecmp(name, "ScrollBar") == 0)
    return this;
  return CControlUI::GetInterface(name);
}

int CScrollBarUI::DragPosition(const ScrollGeometry& geometry) const {
  return geometry.DragPosition(grab_, pointer_);
}

void CScrollBarUI::Capture(bool on) {
  // The pointer keeps reporting to the window when it leaves it, so a thumb dragged past the
  // window's edge still reaches the end.
  if (manager_ != nullptr && manager_->GetWindow() != nullptr) {
    if (NativeWindow* native = manager_->GetWindow()->native())
      native->SetMouseCapture(on);
  }
}

void CScrollBarUI::Press(POINT pt) {
  const ScrollGeometry geometry = owner_->GetScrollGeometry();
  const int position = owner_->GetScrollPos();
  pointer_ = pt.y - rect_.top;
  switch (geometry.PartAt(position, pointer_)) {
    case ScrollGeometry::Part::kThumb:
      dragging_ = true;
      grab_ = geometry.GrabOffset(position, pointer_);
      break;
    case ScrollGeometry::Part::kBeforeThumb:
    case ScrollGeometry::Part::kAfterThumb:
      paging_ = geometry.PartAt(position, pointer_);
      repeating_ = false;
      owner_->SetScrollPos(geometry.PageToward(position, pointer_));
      if (manager_ != nullptr)
        manager_->SetTimer(this, kRepeatTimer, kTrackRepeatDelayMs);
      break;
    case ScrollGeometry::Part::kNone:
      return;
  }
  Capture(true);
  Invalidate();
}

void CScrollBarUI::Move(POINT pt) {
  pointer_ = pt.y - rect_.top;
  if (dragging_)
    owner_->SetScrollPos(DragPosition(owner_->GetScrollGeometry()));
}

void CScrollBarUI::Repeat() {
  if (paging_ == ScrollGeometry::Part::kNone) {
    if (manager_ != nullptr)
      manager_->KillTimer(this, kRepeatTimer);
    return;
  }
  if (!repeating_ && manager_ != nullptr) {
    repeating_ = true;
    manager_->SetTimer(this, kRepeatTimer, kTrackRepeatMs);
  }
  // Pages only while the thumb is still short of the pointer; moved on along the track, the
  // pointer draws it on again.
  const ScrollGeometry geometry = owner_->GetScrollGeometry();
  const int position = owner_->GetScrollPos();
  if (geometry.PartAt(position, pointer_) == paging_)
    owner_->SetScrollPos(geometry.PageToward(position, pointer_));
}

void CScrollBarUI::Release() {
  const bool was_pressed = dragging_ || paging_ != ScrollGeometry::Part::kNone;
  dragging_ = false;
  paging_ = ScrollGeometry::Part::kNone;
  if (manager_ != nullptr)
    manager_->KillTimer(this, kRepeatTimer);
  if (was_pressed) {
    Capture(false);
    Invalidate();
  }
}

void CScrollBarUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_MOUSEENTER:
      hot_ = true;
      Invalidate();
      return;
    case UIEVENT_MOUSELEAVE:
      hot_ = false;
      Invalidate();
      return;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      Press(event.ptMouse);
      return;
    case UIEVENT_MOUSEMOVE:
      Move(event.ptMouse);
      return;
    case UIEVENT_BUTTONUP:
      Release();
      return;
    case UIEVENT_TIMER:
      if (event.wParam == kRepeatTimer)
        Repeat();
      return;
    default:
      // The wheel and the rest are the layout's.
      CControlUI::DoEvent(event);
  }
}

void CScrollBarUI::LoadImages() {
  if (images_loaded_)
    return;
  images_loaded_ = true;
  track_image_ = Decode(kScrollBarTrackImage);
  thumb_image_ = Decode(kScrollBarThumbImage);
}

void CScrollBarUI::DoPaint(RenderTarget& hdc, const RECT& paint) {
  if (RectEmpty(IntersectRects(paint, rect_)))
    return;
  LoadImages();
  if (track_image_) {
    hdc.DrawImage(*track_image_, rect_,
                  RECT{0, 0, track_image_->width(), track_image_->height()});
  } else {
    hdc.FillRect(rect_, kTrackColour);
  }
  const ScrollGeometry geometry = owner_->GetScrollGeometry();
  if (!geometry.Shown())
    return;  // the room kept while everything fits: the track alone
  const LONG top = rect_.top + geometry.ThumbTop(owner_->GetScrollPos());
  const RECT thumb{rect_.left, top, rect_.right, top + geometry.ThumbLength()};
  const int face = dragging_ ? 2 : hot_ ? 1 : 0;
  const bool whole = thumb_image_ && thumb_image_->width() >= kScrollThumbFaces * kScrollBarWidth &&
                     thumb_image_->height() >= kScrollThumbImageHeight;
  if (!whole) {
    hdc.FillRect(thumb, kThumbColours[face]);
    return;
  }
  // The caps as drawn, the middle stretched; a thumb shorter than both caps shows half of each.
  const LONG cap = std::min<LONG>(kScrollThumbCap, (thumb.bottom - thumb.top) / 2);
  const LONG x = LONG{face} * kScrollBarWidth;
  const LONG w = kScrollBarWidth;
  const LONG h = kScrollThumbImageHeight;
  if (cap > 0) {
    hdc.DrawImage(*thumb_image_, RECT{thumb.left, thumb.top, thumb.right, thumb.top + cap},
                  RECT{x, 0, x + w, cap});
    hdc.DrawImage(*thumb_image_, RECT{thumb.left, thumb.bottom - cap, thumb.right, thumb.bottom},
                  RECT{x, h - cap, x + w, h});
  }
  if (thumb.bottom - thumb.top > 2 * cap) {
    hdc.DrawImage(*thumb_image_,
                  RECT{thumb.left, thumb.top + cap, thumb.right, thumb.bottom - cap},
                  RECT{x, kScrollThumbCap, x + w, h - kScrollThumbCap});
  }
}

}  // namespace skinui
