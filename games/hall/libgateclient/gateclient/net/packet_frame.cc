/*
 * Writes and parses the gate frame. The frame is a 32-bit big-endian length, then a 16-bit header
 * length, two tag bytes, 16-bit kind and subid, optional text, then the payload. EncodeFrame
 * appends to an existing string. DecodeFrame takes exactly one whole frame, as cut from the
 * stream, and checks every length before reading.
 */
#include "gateclient/net/packet_frame.h"

#include "gateclient/net/frame_limits.h"
#include "platform/byte_order.h"

namespace gateframe {

using platform::DecodeFixed16BE;
using platform::DecodeFixed32BE;
using platform::PutFixed16BE;
using platform::PutFixed32BE;

bool EncodeFrame(const PacketFrame& frame, std::string* out) {
  // Text that is empty or longer than kMaxTextBytes is left out rather than failing the encode.
  const bool with_text = !frame.text.empty() && frame.text.size() <= kMaxTextBytes;
  const uint64_t text_bytes = with_text ? frame.text.size() : 0;
  const uint64_t header_length = kMinHeaderLength + text_bytes;
  // The 2 counts the header-length field itself, which the length includes and the header length
  // does not.
  const uint64_t length = 2 + header_length + frame.payload.size();
  // An oversized frame returns false and leaves `out` unchanged.
  if (length + kLengthPrefixBytes > kMaxFrameBytes) return false;
  out->reserve(out->size() + kLengthPrefixBytes + length);
  PutFixed32BE(out, static_cast<uint32_t>(length));
  PutFixed16BE(out, static_cast<uint16_t>(header_length));
  out->push_back(static_cast<char>(frame.tag1));
  out->push_back(static_cast<char>(frame.tag2));
  PutFixed16BE(out, frame.kind);
  PutFixed16BE(out, frame.subid);
  if (with_text) out->append(frame.text);
  out->append(frame.payload);
  return true;
}

DecodeError DecodeFrame(const void* bytes, size_t n, PacketFrame* out) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  // Every field up to the subid must be inside the bytes before any of it is read.
  if (n < kLengthPrefixBytes + kMinFrameLength) return DecodeError::kShorterThanHeader;
  if (n > kMaxFrameBytes) return DecodeError::kTooLong;
  const uint64_t length = DecodeFixed32BE(p);
  // The prefix must account for exactly the bytes given. One frame with trailing or missing bytes
  // is refused.
  if (length + kLengthPrefixBytes != n) return DecodeError::kLengthMismatch;
  const uint64_t header_length = DecodeFixed16BE(p + 4);
  // The header, plus its own 2-byte length field, must fit inside the length. Otherwise the
  // payload start computed below would lie past the end.
  if (header_length < kMinHeaderLength || header_length + 2 > length) {
    return DecodeError::kBadHeaderLength;
  }
  out->tag1 = p[6];
  out->tag2 = p[7];
  out->kind = DecodeFixed16BE(p + 8);
  out->subid = DecodeFixed16BE(p + 10);
  const uint64_t text_bytes = header_length - kMinHeaderLength;
  // A text length over kMaxTextBytes is skipped rather than refused: those bytes still count as
  // header, so the payload starts after them.
  if (text_bytes >= 1 && text_bytes <= kMaxTextBytes) {
    out->text.assign(reinterpret_cast<const char*>(p + 12), text_bytes);
  } else {
    out->text.clear();
  }
  // For example, a header length of kMinHeaderLength puts the payload right after the subid, 6
  // bytes past the prefix.
  const uint64_t payload_at = kLengthPrefixBytes + 2 + header_length;
  out->payload.assign(reinterpret_cast<const char*>(p + payload_at), n - payload_at);
  return DecodeError::kNone;
}

const char* DecodeErrorName(DecodeError error) {
  switch (error) {
    case DecodeError::kNone:
      return "none";
    case DecodeError::kShorterThanHeader:
      return "shorter than header";
    case DecodeError::kLengthMismatch:
      return "length mismatch";
    case DecodeError::kTooLong:
      return "too long";
    case DecodeError::kBadHeaderLength:
      return "bad header length";
  }
  // Reached only for a value outside the enumerators.
  return "?";
}

}  // namespace gateframe
