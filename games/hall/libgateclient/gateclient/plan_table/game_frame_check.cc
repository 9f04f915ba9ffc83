/*
 * Checks one byte string against the game-frame and hall-frame decoders and against a PlanTable
 * fed those bytes over IPC, returning the first failure text or an empty string. CheckDecoders
 * requires each decoder to refuse input shorter than its header. At or above that length, it
 * requires the decoder to read the fields at their little-endian offsets and to encode back to
 * exactly the same bytes. CheckTable then builds a table whose host records handed-on messages and
 * whose channel never opens. It requires exactly one message when the bytes hold a whole game
 * header whose type is kIpcFrameMessage, and none otherwise.
 */
#include "gateclient/plan_table/game_frame_check.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "gateclient/ipc/ipc_frames.h"
#include "gateclient/plan_table/plan_table.h"
#include "platform/byte_order.h"

namespace qvc::frame_check {
namespace {

// A game's frames are little-endian.
using platform::DecodeFixed16LE;
using platform::DecodeFixed32LE;

// Records what a table hands on; nothing else of the gate client is needed for a game's frame.
class RecordingHost : public PlanHost {
 public:
  // The lookups return nothing and the gate sends are dropped, so only SendGameMessage leaves a
  // trace.
  std::unique_ptr<qv::CMD_base> StoredLoginReply() override { return nullptr; }
  std::unique_ptr<qv::CMD_base> StoredMatchDetail(uint32_t) override { return nullptr; }
  void RequestMatchDetail(uint32_t) override {}
  void SendThroughGate(qv::CMD_base&) override {}
  void SendGameMessage(std::unique_ptr<qv::CMDNetwork_DataMessage> message) override {
    std::lock_guard<std::mutex> lock(mu);
    messages.push_back(std::move(message));
  }
  std::mutex mu;
  // Each message the table hands on, in order; CheckTable expects at most one.
  std::vector<std::unique_ptr<qv::CMDNetwork_DataMessage>> messages;
};

// A channel that is never opened: OnIpcData is what the worker would call.
class IdleChannel : public IWinIpc {
 public:
  // Open fails, so the table has no live channel and the check drives OnIpcData itself.
  bool Open(uint32_t, uint64_t, IWinIpcCallback*, bool) override { return false; }
  void Send(const void*, uint32_t) override {}
  void Close() override {}
};

std::string CheckDecoders(std::string_view bytes) {
  std::optional<GameFrame> game = DecodeGameFrame(bytes);
  // Both outcomes are checked: below kGameFrameHeaderBytes the decoder must refuse, at or above it
  // must succeed.
  if (bytes.size() < kGameFrameHeaderBytes) {
    if (game)
      return "a game frame shorter than its header decoded";
  } else {
    if (!game)
      return "a whole game frame header did not decode";
    // Game header: type at bytes 0..3, kind at 4..5, subid at 6..7.
    if (game->type != DecodeFixed32LE(bytes.data()) ||
        game->kind != DecodeFixed16LE(bytes.data() + 4) ||
        game->subid != DecodeFixed16LE(bytes.data() + 6))
      return "a game frame's header fields came out wrong";
    // The payload after the header must survive the round trip unchanged.
    if (EncodeGameFrame(*game) != bytes)
      return "a game frame did not encode back to its bytes";
  }
  std::optional<HallFrame> hall = DecodeHallFrame(bytes);
  if (bytes.size() < kHallFrameHeaderBytes) {
    if (hall)
      return "a hall frame shorter than its header decoded";
  } else {
    if (!hall)
      return "a whole hall frame header did not decode";
    // Hall header: type at 0..3, then kIpcRoutingBytes of routing, then kind and subid, so with N
    // routing bytes kind sits at 4+N.
    if (hall->type != DecodeFixed32LE(bytes.data()) ||
        hall->kind != DecodeFixed16LE(bytes.data() + 4 + kIpcRoutingBytes) ||
        hall->subid != DecodeFixed16LE(bytes.data() + 6 + kIpcRoutingBytes) ||
        std::memcmp(hall->routing.data(), bytes.data() + 4, kIpcRoutingBytes) != 0)
      return "a hall frame's header fields came out wrong";
    if (EncodeHallFrame(*hall) != bytes)
      return "a hall frame did not encode back to its bytes";
  }
  return {};
}

std::string CheckTable(std::string_view bytes) {
  RecordingHost host;
  PlanTableEnv env;
  env.host = &host;
  env.make_channel = [] { return std::make_unique<IdleChannel>(); };
  PlanTable table(env);
  // The bytes in a buffer of their own length, so a read past them is caught.
  std::vector<char> copy(bytes.begin(), bytes.end());
  // An empty input is passed as a null pointer with size 0.
  table.OnIpcData(copy.empty() ? nullptr : copy.data(), static_cast<uint32_t>(copy.size()));
  // A null pointer with the input's size must hand on nothing, or the count below exceeds one.
  table.OnIpcData(nullptr, static_cast<uint32_t>(copy.size()));
  // The table hands on only frames that have a whole game header and type kIpcFrameMessage.
  const bool passes =
      bytes.size() >= kGameFrameHeaderBytes && DecodeFixed32LE(bytes.data()) == kIpcFrameMessage;
  if (host.messages.size() != (passes ? 1u : 0u))
    return "the table handed on " + std::to_string(host.messages.size()) + " messages";
  if (!passes)
    return {};
  const qv::CMDNetwork_DataMessage& m = *host.messages.front();
  if (m.gate_kind != DecodeFixed16LE(bytes.data() + 4) ||
      m.gate_subid != DecodeFixed16LE(bytes.data() + 6))
    return "the handed-on message has the wrong kind or subid";
  // The payload is everything after the game header, empty when the frame is exactly the header.
  if (m.payload != bytes.substr(kGameFrameHeaderBytes))
    return "the handed-on message has the wrong payload";
  return {};
}

}  // namespace

// Decoder failures are reported first; the table is checked only when the decoders pass.
std::string CheckGameFrame(std::string_view bytes) {
  std::string failure = CheckDecoders(bytes);
  if (failure.empty())
    failure = CheckTable(bytes);
  return failure;
}

}  // namespace qvc::frame_check
