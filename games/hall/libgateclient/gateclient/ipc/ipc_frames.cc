/*
 * Turns hall and game frames into little-endian byte strings and back. A hall frame is a 4-byte
 * type, the routing bytes, a 2-byte kind and subid, then the body. A game frame has the same
 * layout without routing. Each decoder refuses input shorter than its header and takes every byte
 * after the header as the body, which may be empty.
 */
#include "gateclient/ipc/ipc_frames.h"

#include <cstring>

#include "platform/byte_order.h"

namespace qvc {

// The frames between the hall and a game are little-endian.
using platform::DecodeFixed16LE;
using platform::DecodeFixed32LE;
using platform::PutFixed16LE;
using platform::PutFixed32LE;

std::string EncodeHallFrame(const HallFrame& frame) {
  std::string out;
  out.reserve(kHallFrameHeaderBytes + frame.body.size());
  PutFixed32LE(&out, frame.type);
  // Routing goes out as raw bytes with no length, so the decoder reads back a fixed
  // kIpcRoutingBytes.
  out.append(reinterpret_cast<const char*>(frame.routing.data()), frame.routing.size());
  PutFixed16LE(&out, frame.kind);
  PutFixed16LE(&out, frame.subid);
  out += frame.body;
  return out;
}

std::optional<HallFrame> DecodeHallFrame(std::string_view bytes) {
  if (bytes.size() < kHallFrameHeaderBytes)
    return std::nullopt;
  HallFrame f;
  f.type = DecodeFixed32LE(bytes.data());
  std::memcpy(f.routing.data(), bytes.data() + 4, kIpcRoutingBytes);
  f.kind = DecodeFixed16LE(bytes.data() + 4 + kIpcRoutingBytes);
  // Offset 6 skips the 4-byte type and the 2-byte kind.
  f.subid = DecodeFixed16LE(bytes.data() + 6 + kIpcRoutingBytes);
  f.body.assign(bytes.substr(kHallFrameHeaderBytes));
  return f;
}

std::string EncodeGameFrame(const GameFrame& frame) {
  std::string out;
  out.reserve(kGameFrameHeaderBytes + frame.payload.size());
  PutFixed32LE(&out, frame.type);
  PutFixed16LE(&out, frame.kind);
  PutFixed16LE(&out, frame.subid);
  out += frame.payload;
  return out;
}

std::optional<GameFrame> DecodeGameFrame(std::string_view bytes) {
  if (bytes.size() < kGameFrameHeaderBytes)
    return std::nullopt;
  GameFrame f;
  f.type = DecodeFixed32LE(bytes.data());
  f.kind = DecodeFixed16LE(bytes.data() + 4);
  f.subid = DecodeFixed16LE(bytes.data() + 6);
  f.payload.assign(bytes.substr(kGameFrameHeaderBytes));
  return f;
}

}  // namespace qvc
