#include "games/hall/app/png_control.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/byte_order.h"
#include "skinui/backend.h"
#include "skinui/image_header.h"

namespace hall {
namespace {

constexpr size_t kSignatureSize = 8;
constexpr size_t kChunkOverhead = 12;  // length, type, CRC
// The format's own limit on a chunk length.
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFF;

}  // namespace

bool CheckPngLayout(const std::string& bytes, PngHeader* header) {
  // The signature, the IHDR chunk first and the size it declares, read as every decoder of the
  // window library has them read.
  skinui::ImageHeader image;
  if (!skinui::ReadImageHeader(bytes, &image) || image.format != skinui::ImageFormat::kPng ||
      image.width > kMaxPngSide || image.height > kMaxPngSide) {
    return false;
  }
  // Every chunk, the IHDR first, inside the bytes, up to an IEND that ends them.
  size_t at = kSignatureSize;
  while (bytes.size() - at >= kChunkOverhead) {
    const uint32_t length = platform::DecodeFixed32BE(bytes.data() + at);
    if (length > kMaxChunkLength || length > bytes.size() - at - kChunkOverhead)
      return false;
    const std::string_view type = std::string_view(bytes).substr(at + 4, 4);
    at += kChunkOverhead + length;
    if (type == "IEND") {
      if (at != bytes.size())
        return false;  // bytes after the end
      if (header != nullptr)
        *header = PngHeader{image.width, image.height};
      return true;
    }
  }
  return false;  // cut short: no IEND
}

void* PngControl::GetInterface(const char* name) {
  if (name != nullptr && std::strcmp(name, "pngcontrol") == 0)
    return this;
  return CControlUI::GetInterface(name);
}

bool PngControl::LoadPng(const std::string& bytes) {
  PngHeader header;
  if (!CheckPngLayout(bytes, &header))
    return false;
  std::shared_ptr<skinui::Image> decoded = skinui::CurrentBackend().DecodeImage(bytes);
  // The decoder must agree with the header it was shown, or something else was decoded.
  if (decoded == nullptr || decoded->width() != header.width ||
      decoded->height() != header.height) {
    return false;
  }
  image_ = std::move(decoded);
  Invalidate();
  return true;
}

void PngControl::DoPaint(skinui::RenderTarget& hdc, const RECT& paint) {
  if (image_ == nullptr || skinui::RectEmpty(skinui::IntersectRects(paint, rect_)))
    return;
  hdc.DrawImage(*image_, rect_, RECT{0, 0, image_->width(), image_->height()});
}

}  // namespace hall
