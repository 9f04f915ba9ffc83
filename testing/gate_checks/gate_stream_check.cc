/*
 * Checks one input against the gate stream path: the first byte seeds chunk sizes and the rest is
 * a byte stream. CutAtOnce cuts the whole stream with gateframe::CutFrame to get reference frames
 * and to learn whether the length cap was hit. FeedChannel then writes the same bytes in seeded
 * chunks through a socket pair into a RecordingChannel on a shared libevent loop, and that channel
 * passes its frames on to the one process-wide ClientNetAgent. CheckGateStream requires the
 * channel's frames and give-up to match the reference, exactly one recorded data message per
 * frame, and agreement between each frame and both decoders and encoders. Each step returns an
 * empty string on success, or a sentence naming the first mismatch.
 */
#include "testing/gate_checks/gate_stream_check.h"

#include <event2/buffer.h>
#include <event2/bufferevent.h>
#include <event2/event.h>
#include <event2/util.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "gateclient/base/network_commands.h"
#include "gateclient/base/routing_header.h"
#include "gateclient/net/client_net_agent.h"
#include "gateclient/net/conn_manager.h"
#include "gateclient/net/frame_cutter.h"
#include "gateclient/net/frame_limits.h"
#include "gateclient/net/packet_frame.h"
#include "gateclient/net/qconn_channel.h"
#include "interface/command_ids.h"
#include "platform/byte_order.h"
#include "platform/net.h"

namespace gatecheck {
namespace {

using gateframe::CutResult;

// What the network agent hands its direct handler: one data message per frame.
class MessageRecorder : public ICmdProcess {
 public:
  // One recorded data message: the frame's tag, kind and subid, its text and payload, and the
  // routing header the agent attached, all compared by CheckAgentMessage against the frame it came
  // from.
  struct Seen {
    uint16_t tag, kind, subid;
    std::string text, payload;
    RoutingHeader routing;
  };

  bool OnAttach(uint32_t, IJobProcessPool*) override { return true; }
  void Reset() override {}
  // Commands other than network data messages only raise others, which CheckGateStream requires to
  // stay zero; data messages are appended in arrival order, so messages[i] is compared with the
  // channel's frames[i].
  void OnCommand(qv::CMD_base* command, uint32_t) override {
    if (command->kind != qv::cmd::kKindNetwork ||
        command->subid != qv::CMDNetwork_DataMessage::kSubId) {
      ++others;
      return;
    }
    const auto* m = static_cast<qv::CMDNetwork_DataMessage*>(command);
    messages.push_back({m->tag, m->gate_kind, m->gate_subid, m->text, m->payload, m->routing});
  }
  void OnTimer(uint64_t, uint32_t) override {}

  std::vector<Seen> messages;
  int others = 0;
};

// The agent posts only connection events to its pool, and the channel below never connects.
class NoPool : public IJobProcessPool {
 public:
  void RegisterProcess(ICmdProcess*, uint16_t) override {}
  // Counts and releases whatever the agent posts; CheckGateStream requires posted to stay zero,
  // since the channel never connects.
  void PostCommand(qv::CMD_base* command) override {
    ++posted;
    qv::ReleaseCommand(command);
  }
  void WaitAndDestroy() override {}
  bool Start(uint32_t) override { return true; }
  void Stop() override {}
  int posted = 0;
};

// The real network agent, started once for every check, with the recorder as its direct
// handler: the frames a channel cuts reach it as they do in the hall.
struct AgentUnderTest {
  // ok keeps Init's result so CheckGateStream can report an agent that did not start instead of
  // feeding it.
  AgentUnderTest() { ok = agent.Init(&pool, 0, 0, 0, 0, &recorder); }
  NoPool pool;
  MessageRecorder recorder;
  ClientNetAgent agent;
  bool ok = false;
};

// Built on first use and shared by every check; CheckGateStream clears recorder.messages per
// check, while recorder.others and pool.posted keep counting from the first check on.
AgentUnderTest& Agent() {
  static AgentUnderTest agent;  // its thread is joined when the program ends
  return agent;
}

// CheckAgentMessage expects both of these in the routing header of every data message the agent
// makes from this channel's frames.
constexpr uint64_t kChannelId = 1;
constexpr uint32_t kChannelContext = 0x5eed;

// A channel that never reports itself connected, so giving up calls OnConnectFailed, which here
// only notes it instead of asking a manager to destroy the channel. Every frame also goes on to
// the sink, as the channel's own OnFrame hands it.
class RecordingChannel : public QConnChannel {
 public:
  RecordingChannel(event_base* base, bufferevent* bev, ICMGR_ChannelSink* sink)
      : QConnChannel(nullptr, base, bev, kChannelId, sink, kChannelContext, "stream-check") {}
  // Copies the frame and adds its length to delivered before the base class hands it to the sink;
  // Pump adds delivered to the bytes still buffered to tell when every written byte is accounted
  // for.
  void OnFrame(const void* frame, uint32_t length) override {
    frames.emplace_back(static_cast<const char*>(frame), length);
    delivered += length;
    QConnChannel::OnFrame(frame, length);
  }
  // Set when the channel gives up, as on a length prefix over the cap; Pump stops at once and
  // CheckGateStream compares it with Reference::too_long.
  void OnConnectFailed() override { failed = true; }

  std::vector<std::string> frames;
  uint64_t delivered = 0;
  bool failed = false;
};

// Chunk sizes from 1 to 2^(seed % 15) bytes, from a small generator seeded by `seed`.
class ChunkSizes {
 public:
  // seed % 15 is 0 to 14, so top_ is a power of two from 1 to 16384; seed 20 gives 20 % 15 = 5, so
  // chunks of 1 to 32 bytes.
  explicit ChunkSizes(uint8_t seed) : state_(0x9e3779b9u ^ seed), top_(1u << (seed % 15)) {}
  size_t Next() {
    // A 32-bit xorshift step; the same seed always gives the same chunk sequence, so a failing
    // input replays exactly.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return 1 + state_ % top_;
  }

 private:
  uint32_t state_;
  uint32_t top_;
};

// The result of cutting the whole stream at once: the complete frames in order, and whether the
// walk stopped at a length prefix over the cap.
struct Reference {
  std::vector<std::string> frames;
  bool too_long = false;
};

// Walks the stream frame by frame, handing CutFrame the next prefix bytes (zero-filled when fewer
// remain) with the count of bytes left, and cross-checks each answer against the prefix itself; a
// trailing partial frame simply ends the walk with ref filled.
std::string CutAtOnce(const std::string& stream, Reference* ref) {
  size_t at = 0;
  for (;;) {
    const size_t buffered = stream.size() - at;
    uint8_t prefix[gateframe::kLengthPrefixBytes] = {};
    std::memcpy(prefix, stream.data() + at, std::min<size_t>(buffered, sizeof(prefix)));
    uint64_t total = 0;
    const CutResult cut = gateframe::CutFrame(prefix, buffered, &total);
    // A refusal is accepted only when at least 4 bytes were there and the prefix length plus 4
    // exceeds kMaxFrameBytes; the channel is then expected to give up, so no later frame is cut.
    if (cut == CutResult::kLengthTooLong) {
      const uint64_t length = platform::DecodeFixed32BE(prefix);
      if (buffered < 4 || length + 4 <= gateframe::kMaxFrameBytes)
        return "cutter refused a length within the cap";
      ref->too_long = true;
      return "";
    }
    // Asking for more is wrong only when a whole frame is already buffered, that is at least 4
    // bytes and total no more than buffered; otherwise the rest is a partial frame.
    if (cut == CutResult::kNeedMore) {
      if (buffered >= 4 && total <= buffered)
        return "cutter wants more than a whole frame";
      return "";
    }
    // A cut must be at least a prefix long, within the cap and wholly buffered; with 10 bytes
    // left, a cut of 12 is reported.
    if (total < gateframe::kLengthPrefixBytes || total > gateframe::kMaxFrameBytes ||
        total > buffered) {
      return "cutter cut a frame of " + std::to_string(total) + " bytes from " +
             std::to_string(buffered);
    }
    ref->frames.push_back(stream.substr(at, total));
    at += total;
  }
}

// Runs the loop until every byte written has left the socket; with `settle`, also until the
// channel has cut what it read.
bool Pump(event_base* base, bufferevent* bev, const RecordingChannel& channel, uint64_t written,
          bool settle) {
  // At most 10000 non-blocking passes; if the bytes still do not add up, FeedChannel reports that
  // the channel stopped reading.
  for (int pass = 0; pass < 10000; ++pass) {
    event_base_loop(base, EVLOOP_NONBLOCK);
    if (channel.failed)
      return true;
    const uint64_t buffered = evbuffer_get_length(bufferevent_get_input(bev));
    // Delivered plus still-buffered bytes reach the written count only once every written byte has
    // been read from the socket; for example 30 written, 24 delivered in frames, 6 waiting.
    if (channel.delivered + buffered == written) {
      if (settle) {
        // The deferred read callback of the last read may still be queued.
        event_base_loop(base, EVLOOP_NONBLOCK);
        event_base_loop(base, EVLOOP_NONBLOCK);
      }
      return true;
    }
  }
  return false;
}

// Feeds the stream into a fresh RecordingChannel in seeded chunks and returns its frames and
// whether it gave up; an empty result means the feeding worked, not that the frames are right.
std::string FeedChannel(uint8_t seed, const std::string& stream, std::vector<std::string>* frames,
                        bool* failed) {
  evutil_socket_t fds[2];
  if (evutil_socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
    return "no socket pair";
  // Both ends are non-blocking so neither the writes nor the loop can stall a check; a short or
  // zero write leaves at where it got to, and the next pass sends the rest.
  evutil_make_socket_nonblocking(fds[0]);
  evutil_make_socket_nonblocking(fds[1]);
  // One loop for every check: making an event base costs more than the rest of a small input.
  static event_base* const base = event_base_new();
  bufferevent* bev = bufferevent_socket_new(
      base, fds[0], BEV_OPT_CLOSE_ON_FREE | BEV_OPT_DEFER_CALLBACKS | BEV_OPT_UNLOCK_CALLBACKS);
  std::string failure;
  {
    // The shared agent is the channel's sink, so each frame the channel cuts goes on to the agent
    // and its recorder.
    auto* channel = new RecordingChannel(base, bev, &Agent().agent);
    channel->Enable();
    ChunkSizes sizes(seed);
    uint64_t written = 0;
    // Stops at the end of the stream, on a give-up or at the first failure; after a give-up the
    // rest of the stream is never written.
    for (size_t at = 0; at < stream.size() && !channel->failed && failure.empty();) {
      const size_t n = std::min(sizes.Next(), stream.size() - at);
      const long sent = platform::SendNow(fds[1], stream.data() + at, n);
      if (sent < 0)
        failure = "write to the socket pair failed";
      if (sent > 0) {
        at += static_cast<size_t>(sent);
        written += static_cast<uint64_t>(sent);
      }
      // Each chunk is pumped until read; only the last chunk also settles, so its frames are cut
      // before the results are taken.
      if (failure.empty() && !Pump(base, bev, *channel, written, at == stream.size()))
        failure = "the channel stopped reading";
    }
    *frames = std::move(channel->frames);
    *failed = channel->failed;
    delete channel;  // frees the bufferevent and closes fds[0]
  }
  evutil_closesocket(fds[1]);
  return failure;
}

// Gate frames are big-endian.
uint16_t U16(const std::string& s, size_t at) {
  return platform::DecodeFixed16BE(s.data() + at);
}

// Fewer than kRoutingHeaderSize bytes must be refused without touching the output, which the
// connid 99 marker shows; a full header must re-encode to its own bytes with the listed positions
// zeroed, and decode back to the same header.
std::string CheckRoutingHeader(const std::string& payload) {
  RoutingHeader untouched;
  untouched.connid = 99;
  RoutingHeader probe = untouched;
  if (DecodeRoutingHeader(payload.data(), std::min<size_t>(payload.size(), kRoutingHeaderSize - 1),
                          &probe) ||
      !(probe == untouched)) {
    return "routing header decoded from fewer than 72 bytes";
  }
  if (payload.size() < kRoutingHeaderSize)
    return "";
  RoutingHeader header;
  if (!DecodeRoutingHeader(payload.data(), payload.size(), &header))
    return "routing header refused 72 bytes";
  uint8_t encoded[kRoutingHeaderSize];
  EncodeRoutingHeader(header, encoded);
  std::string expected = payload.substr(0, kRoutingHeaderSize);
  // Positions the encoding must hold zero at, whatever the payload had there.
  for (size_t padding : {1, 2, 3, 37, 38, 39, 68, 69, 70, 71})
    expected[padding] = 0;
  if (std::memcmp(encoded, expected.data(), kRoutingHeaderSize) != 0)
    return "routing header does not re-encode to its bytes";
  RoutingHeader again;
  if (!DecodeRoutingHeader(encoded, sizeof(encoded), &again) || !(again == header))
    return "routing header does not decode back from its encoding";
  return "";
}

// Both decoders, the codec's and the agent's, must agree on acceptance, leave the 0xbeef markers
// alone when they refuse, match the frame's bytes field by field when they accept, and encode back
// to the frame.
std::string CheckFrame(const std::string& frame) {
  const size_t n = frame.size();
  gateframe::PacketFrame decoded;
  decoded.kind = 0xbeef;
  const gateframe::DecodeError error = gateframe::DecodeFrame(frame.data(), n, &decoded);
  qv::CMDNetwork_DataMessage message;
  message.gate_kind = 0xbeef;
  const bool agent_ok = DecodeFrame(frame.data(), n, &message);
  if (agent_ok != (error == gateframe::DecodeError::kNone))
    return "the agent's decode and the codec's disagree";
  // Too short for the prefix and a minimal header, both decoders must refuse with
  // kShorterThanHeader.
  if (n < gateframe::kLengthPrefixBytes + gateframe::kMinFrameLength) {
    if (error != gateframe::DecodeError::kShorterThanHeader)
      return "a frame shorter than a header decoded";
    return decoded.kind == 0xbeef && message.gate_kind == 0xbeef
               ? ""
               : "a refused frame changed its output";
  }
  // Layout read here: bytes 0 to 3 hold the big-endian length of what follows, bytes 4 and 5 the
  // header length, then tag1, tag2, kind and subid, with the text from byte 12 and the payload
  // from 6 plus the header length.
  const uint32_t length = platform::DecodeFixed32BE(frame.data());
  const uint32_t header = U16(frame, 4);
  // The header must leave room inside length for the two bytes of the header-length field, and the
  // sum is widened to 64 bits so it cannot wrap; a length of 20 admits a header of at most 18.
  const bool fits = header >= gateframe::kMinHeaderLength && uint64_t{header} + 2 <= length;
  if (length + uint64_t{4} != n)
    return "the cutter handed a frame its prefix does not describe";
  if (!fits) {
    if (error != gateframe::DecodeError::kBadHeaderLength)
      return std::string("a bad header length gave ") + gateframe::DecodeErrorName(error);
    return decoded.kind == 0xbeef && message.gate_kind == 0xbeef
               ? ""
               : "a refused frame changed its output";
  }
  if (error != gateframe::DecodeError::kNone)
    return std::string("a well-formed frame gave ") + gateframe::DecodeErrorName(error);
  const uint32_t text_bytes = header - gateframe::kMinHeaderLength;
  // Text of 1 to kMaxTextBytes bytes is kept; longer text is skipped, so the decoded text is empty
  // while the payload still starts after it.
  const bool text_kept = text_bytes >= 1 && text_bytes <= gateframe::kMaxTextBytes;
  if (decoded.tag1 != static_cast<uint8_t>(frame[6]) ||
      decoded.tag2 != static_cast<uint8_t>(frame[7]) || decoded.kind != U16(frame, 8) ||
      decoded.subid != U16(frame, 10)) {
    return "decoded header fields are not the frame's bytes";
  }
  if (decoded.text != (text_kept ? frame.substr(12, text_bytes) : std::string()))
    return "decoded text is not the frame's text";
  if (decoded.payload != frame.substr(6 + header))
    return "decoded payload is not the frame's";
  // The agent's tag packs tag1 in the low byte and tag2 in the high byte; tag1 0x34 and tag2 0x12
  // give 0x1234.
  if (message.tag != (decoded.tag1 | decoded.tag2 << 8) || message.gate_kind != decoded.kind ||
      message.gate_subid != decoded.subid || message.text != decoded.text ||
      message.payload != decoded.payload) {
    return "the agent's data message differs from the decoded frame";
  }
  // What encoding the decoded frame must give: the frame itself, or without a skipped text.
  std::string expected = frame;
  // For skipped text, the expected encoding drops those bytes, shortens the length prefix by them
  // and sets the header length to kMinHeaderLength; a length of 5000 with 2000 skipped text bytes
  // becomes 3000.
  if (!text_kept && text_bytes != 0) {
    expected.erase(12, text_bytes);
    const uint32_t new_length = length - text_bytes;
    platform::EncodeFixed32BE(expected.data(), new_length);
    expected[4] = 0;
    expected[5] = static_cast<char>(gateframe::kMinHeaderLength);
  }
  std::string encoded;
  if (!gateframe::EncodeFrame(decoded, &encoded))
    return "a decoded frame does not encode";
  if (encoded != expected)
    return "the decoded frame does not encode back to its bytes";
  if (EncodeFrame(message) != expected)
    return "the agent's encoding differs from the codec's";
  // A well-formed frame passes only if its payload also passes the routing-header checks.
  return CheckRoutingHeader(decoded.payload);
}

// The agent's data message for `frame`: its decoded fields, or kind 0 and nothing for a frame
// that does not decode; always marked as from the channel's connection.
std::string CheckAgentMessage(const std::string& frame, const MessageRecorder::Seen& seen) {
  const RoutingHeader& r = seen.routing;
  // Every message must carry the channel's id and context and the from_connection mark, whatever
  // frame it came from.
  if (r.connid != kChannelId || r.from_connection != 1 || r.conn_context != kChannelContext)
    return "the agent's data message does not name its connection";
  qv::CMDNetwork_DataMessage expected;
  DecodeFrame(frame.data(), frame.size(), &expected);  // left as made when it does not decode
  if (seen.tag != expected.tag || seen.kind != expected.gate_kind ||
      seen.subid != expected.gate_subid || seen.text != expected.text ||
      seen.payload != expected.payload) {
    return "the agent's data message is not its frame";
  }
  return "";
}

}  // namespace

// input[0] seeds the chunk sizes and the rest is the stream, so an empty input has no seed and
// passes. The reference cut runs first, so a cutter inconsistency is reported before any socket is
// made.
std::string CheckGateStream(std::string_view input) {
  if (input.empty())
    return "";
  const uint8_t seed = static_cast<uint8_t>(input[0]);
  const std::string stream(input.substr(1));
  Reference ref;
  std::string failure = CutAtOnce(stream, &ref);
  if (!failure.empty())
    return failure;

  AgentUnderTest& agent = Agent();
  if (!agent.ok)
    return "the network agent did not start";
  // Cleared so that only this check's messages are compared with its frames.
  agent.recorder.messages.clear();
  std::vector<std::string> frames;
  bool failed = false;
  failure = FeedChannel(seed, stream, &frames, &failed);
  if (!failure.empty())
    return failure;
  // The channel must give up exactly when the reference met a prefix over the cap; frames before
  // that point are still compared below.
  if (failed != ref.too_long)
    return failed ? "the channel gave up on a stream within the limits"
                  : "the channel kept a stream whose prefix is over the cap";
  if (frames.size() != ref.frames.size())
    return "the channel delivered " + std::to_string(frames.size()) + " frames, not " +
           std::to_string(ref.frames.size());
  for (size_t i = 0; i < frames.size(); ++i) {
    if (frames[i] != ref.frames[i])
      return "frame " + std::to_string(i) + " differs";
  }
  // Exactly one data message per frame, with no other command and nothing posted to the pool.
  if (agent.recorder.messages.size() != frames.size() || agent.recorder.others != 0 ||
      agent.pool.posted != 0) {
    return "the agent did not make one data message of each frame";
  }
  // The frame checks run before the message check, so a frame that decodes wrongly is named as
  // such.
  for (size_t i = 0; i < frames.size(); ++i) {
    failure = CheckFrame(frames[i]);
    if (failure.empty())
      failure = CheckAgentMessage(frames[i], agent.recorder.messages[i]);
    if (!failure.empty())
      return failure;
  }
  return "";
}

}  // namespace gatecheck
