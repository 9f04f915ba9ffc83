/*
 * Decides from the bytes buffered so far whether a whole length-prefixed frame is there.
 */
#include "gateclient/net/frame_cutter.h"

#include "gateclient/net/frame_limits.h"
#include "platform/byte_order.h"

namespace gateframe {

CutResult CutFrame(const uint8_t* prefix, size_t buffered, uint64_t* frame_bytes) {
  if (buffered < kLengthPrefixBytes) return CutResult::kNeedMore;
  const uint64_t length = platform::DecodeFixed32BE(prefix);
  // The sum is done in 64 bits, so a 32-bit length near its maximum plus the prefix cannot wrap
  // below the cap.
  const uint64_t total = length + kLengthPrefixBytes;
  if (total > kMaxFrameBytes) return CutResult::kLengthTooLong;
  *frame_bytes = total;
  // frame_bytes is set even on kNeedMore once the length is known. It is not set on
  // kLengthTooLong.
  return buffered < total ? CutResult::kNeedMore : CutResult::kFrame;
}

const char* CutResultName(CutResult result) {
  switch (result) {
    case CutResult::kNeedMore:
      return "need more";
    case CutResult::kFrame:
      return "frame";
    case CutResult::kLengthTooLong:
      return "length too long";
  }
  return "?";
}

}  // namespace gateframe
