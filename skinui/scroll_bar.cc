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

// The track's faces and the thumb's, in their strips' order (scroll_bar_art.h).
enum TrackFace { kRoomFace, kGrooveFace, kPressedGrooveFace };
enum ThumbFace { kNormalFace, kHotFace, kPushedFace };

// Drawn when an image cannot be decoded: each face's colour.
constexpr DWORD kTrackColours[kScrollTrackFaces] = {0xFFF7F9FC, 0xFFE2E8F0, 0xFFC9D9EE};
constexpr DWORD kThumbColours[kScrollThumbFaces] = {0xFFA3B5CB, 0xFF7F9BBF, 0xFF3A73B8};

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

// Face `face` of a strip of `faces` bar-wide faces `height` tall over `dest`: the `cap` rows at
// each end as drawn, the rows between stretched; a `dest` shorter than both caps shows half of
// each. Without the whole strip, the face's colour.
void DrawFace(RenderTarget& hdc, const Image* strip, int faces, int height, int cap, int face,
              DWORD colour, const RECT& dest) {
  if (strip == nullptr || strip->width() < faces * kScrollBarWidth || strip->height() < height) {
    hdc.FillRect(dest, colour);
    return;
  }
  const LONG shown = std::min<LONG>(cap, (dest.bottom - dest.top) / 2);
  const LONG x = LONG{face} * kScrollBarWidth;
  const LONG w = kScrollBarWidth;
  if (shown > 0) {
    hdc.DrawImage(*strip, RECT{dest.left, dest.top, dest.right, dest.top + shown},
                  RECT{x, 0, x + w, shown});
    hdc.DrawImage(*strip, RECT{dest.left, dest.bottom - shown, dest.right, dest.bottom},
                  RECT{x, height - shown, x + w, height});
  }
  if (dest.bottom - dest.top > 2 * shown) {
    hdc.DrawImage(*strip, RECT{dest.left, dest.top + shown, dest.right, dest.bottom - shown},
                  RECT{x, cap, x + w, height - cap});
  }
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
  const auto track = [&](int face, const RECT& dest) {
    DrawFace(hdc, track_image_.get(), kScrollTrackFaces, kScrollTrackImageHeight, kScrollTrackCap,
             face, kTrackColours[face], dest);
  };
  const ScrollGeometry geometry = owner_->GetScrollGeometry();
  if (!geometry.Shown()) {
    track(kRoomFace, rect_);  // the room kept while everything fits: no groove, no thumb
    return;
  }
  track(kGrooveFace, rect_);
  const LONG top = rect_.top + geometry.ThumbTop(owner_->GetScrollPos());
  const RECT thumb{rect_.left, top, rect_.right, top + geometry.ThumbLength()};
  if (paging_ != ScrollGeometry::Part::kNone) {
    // A held press shows on the part of the groove it pages over: from the thumb's middle (under
    // the thumb) to the groove's end on the press's side.
    RECT part = rect_;
    const LONG middle = (thumb.top + thumb.bottom) / 2;
    if (paging_ == ScrollGeometry::Part::kBeforeThumb) {
      part.bottom = middle;
    } else {
      part.top = middle;
    }
    hdc.PushClip(part);
    track(kPressedGrooveFace, rect_);
    hdc.PopClip();
  }
  const int face = dragging_ ? kPushedFace : hot_ ? kHotFace : kNormalFace;
  DrawFace(hdc, thumb_image_.get(), kScrollThumbFaces, kScrollThumbImageHeight, kScrollThumbCap,
           face, kThumbColours[face], thumb);
}

}  // namespace skinui
