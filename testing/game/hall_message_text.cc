/*
 * Turns a raw frame from the hall's IPC channel into one line of text plus the frame's decoded
 * ids. DescribeHallFrame decodes the frame and labels connection events and other frame types by
 * id and size. For a gate transfer message it unwraps the carried command, and DescribeCommand
 * parses that payload for a few known replies and notices. Quote and Bytes keep texts taken from
 * message fields short and sizes uniform.
 */
#include "testing/game/hall_message_text.h"

#include "client/client.pb.h"
#include "client/hallclient.pb.h"
#include "client/matchclient.pb.h"
#include "gate/gate.pb.h"
#include "gateclient/ipc/ipc_frames.h"
#include "interface/command_ids.h"

namespace fake_game {
namespace {

namespace cmd = qv::cmd;

// Subids of the network kind's connection events.
constexpr uint16_t kConnectionCome = 0;
constexpr uint16_t kConnectionClose = 1;

// Formats a command id: Id(3, 7) gives "(3,7)". The leading char is joined to the std::string from
// to_string, so no char arithmetic happens.
std::string Id(uint32_t kind, uint32_t subid) {
  return '(' + std::to_string(kind) + "," + std::to_string(subid) + ")";
}

// A text from the message as one short line: control bytes become blanks and it is cut after
// kMaxQuotedCharacters whole characters.
std::string Quote(const std::string& text) {
  std::string out;
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // UTF-8 continuation bytes have the top bits 10, so only lead and ASCII bytes count as
    // characters. The cut therefore never splits a multibyte character, and the continuation bytes
    // of the last kept character are still copied.
    const bool starts_character = (c & 0xC0) != 0x80;
    // The count rises before the byte is copied. With a limit of 3, "abcd" keeps "abc", then stops
    // at "d" and appends the ellipsis.
    if (starts_character && ++characters > kMaxQuotedCharacters) {
      out += "…";
      break;
    }
    // Bytes at or above 0x80 pass unchanged, so only ASCII control bytes and DEL become blanks,
    // which keeps the quote on one line.
    out.push_back(c < 0x20 || c == 0x7F ? ' ' : static_cast<char>(c));
  }
  return out;
}

std::string Bytes(size_t n) {
  return std::to_string(n) + " 字节";
}

// The carried command of (kind, subid) with its payload.
std::string DescribeCommand(uint32_t kind, uint32_t subid, const std::string& data) {
  // Built up front and returned whenever a known command's payload fails to parse, so a garbled
  // reply still shows its size.
  const std::string unreadable = "无法解析 · " + Bytes(data.size());
  if (kind == cmd::kKindClient && subid == cmd::client::kLoginRsp) {
    qv::client::LoginRsp m;
    if (!m.ParseFromString(data))
      return unreadable;
    std::string text = "登录回复 · 结果 " + std::to_string(m.login_result()) + " · 用户 " +
                       std::to_string(m.user_id());
    if (m.has_base_info() && !m.base_info().nick_name().empty())
      text += " · 昵称 " + Quote(m.base_info().nick_name());
    return text;
  }
  if (kind == cmd::kKindHallClient && subid == cmd::hallclient::kGetMatchDetailRsp) {
    qv::hallclient::GetMatchDetailRsp m;
    if (!m.ParseFromString(data))
      return unreadable;
    return "比赛详情 · 方案 " + std::to_string(m.plan_id()) + " · 比赛服务 " +
           std::to_string(m.app_id());
  }
  if (kind == cmd::kKindMatchClient && subid == cmd::matchclient::kMatchStart) {
    qv::matchclient::MatchStart m;
    if (!m.ParseFromString(data))
      return unreadable;
    return "比赛开始 · 比赛 " + std::to_string(m.match_id()) + " · 分组 " +
           std::to_string(m.match_group()) + " · 游戏类型 " + std::to_string(m.game_kind()) +
           " · 比赛进程 " + std::to_string(m.mp_id());
  }
  if (kind == cmd::kKindMatchClient && subid == cmd::matchclient::kJoinRsp) {
    qv::matchclient::JoinRsp m;
    if (!m.ParseFromString(data))
      return unreadable;
    return "报名回复 · 结果 " + std::to_string(m.join_result()) + " · 方案 " +
           std::to_string(m.plan_id()) + (m.start_game() ? " · 开始游戏" : "");
  }
  if (kind == cmd::kKindMatchClient && subid == cmd::matchclient::kMatchPrize) {
    qv::matchclient::MatchPrize m;
    if (!m.ParseFromString(data))
      return unreadable;
    std::string text = "比赛奖励 · " + std::to_string(m.prize_items_size()) + " 项";
    if (!m.text_2().empty())
      text += " · " + Quote(m.text_2());
    return text;
  }
  // Commands without a parser here show only their payload size.
  return Bytes(data.size());
}

}  // namespace

// Every return sets text. Decoded, type, kind and subid are set only once the frame decodes.
// Carries and the inner ids are set only when a gate transfer unwraps.
HallMessageText DescribeHallFrame(std::string_view bytes) {
  HallMessageText out;
  std::optional<qvc::HallFrame> frame = qvc::DecodeHallFrame(bytes);
  if (!frame) {
    out.text = "短帧 · " + Bytes(bytes.size());
    return out;
  }
  out.decoded = true;
  out.type = frame->type;
  out.kind = frame->kind;
  out.subid = frame->subid;
  const std::string id = Id(frame->kind, frame->subid);
  // On the network kind, subid 0 and 1 mean the gate connected and disconnected. Any other
  // connection-state frame gets a generic label.
  if (frame->type == qvc::kIpcFrameConnectionState) {
    if (frame->kind == cmd::kKindNetwork && frame->subid == kConnectionCome) {
      out.text = id + " 网关已连接";
    } else if (frame->kind == cmd::kKindNetwork && frame->subid == kConnectionClose) {
      out.text = id + " 网关已断开";
    } else {
      out.text = id + " 连接状态";
    }
    return out;
  }
  if (frame->type != qvc::kIpcFrameMessage) {
    out.text = id + " 类型 " + std::to_string(frame->type) + " · " + Bytes(frame->body.size());
    return out;
  }
  qv::gate::TransferDataReq transfer;
  // Only the gate's TransferDataReq wraps a client command; other messages are shown by id and
  // body size.
  if (frame->kind != cmd::kKindGate || frame->subid != cmd::gate::kTransferDataReq) {
    out.text = id + " " + Bytes(frame->body.size());
    return out;
  }
  // Both inner ids must be present to name the carried command. Without them the frame counts as
  // an unreadable transfer, even if its bytes parsed.
  if (!transfer.ParseFromString(frame->body) || !transfer.has_data_cmd_kind() ||
      !transfer.has_data_cmd_subid()) {
    out.text = id + " 无法解开的转发 · " + Bytes(frame->body.size());
    return out;
  }
  out.carries = true;
  out.inner_kind = transfer.data_cmd_kind();
  out.inner_subid = transfer.data_cmd_subid();
  // The line shows the carried command's ids, not the wrapping transfer's, followed by its
  // described payload.
  out.text = Id(out.inner_kind, out.inner_subid) + " " +
             DescribeCommand(out.inner_kind, out.inner_subid, transfer.data());
  return out;
}

}  // namespace fake_game
