// Commands of the match service as the gate client hands them to the hall, built for the tests of
// what the hall's sign-ups do with them.
#pragma once

#include <cstdint>
#include <memory>

#include "gateclient/command/typed_commands.h"

namespace hall::testing {

// A join reply with `result` (0 accepted) to a join, or to a withdrawal when `quit`.
inline std::unique_ptr<qv::CmdJoinRsp> JoinReply(int result, bool quit, uint64_t plan_id,
                                                 uint64_t match_id) {
  auto command = std::make_unique<qv::CmdJoinRsp>();
  command->message.set_join_result(static_cast<qv::matchclient::JoinRsp::Result>(result));
  command->message.set_is_quit(quit);
  command->message.set_plan_id(plan_id);
  command->message.set_match_id(match_id);
  return command;
}

inline std::unique_ptr<qv::CmdMatchStart> MatchStart(uint32_t plan_id) {
  auto command = std::make_unique<qv::CmdMatchStart>();
  command->message.set_plan_id(plan_id);
  return command;
}

inline std::unique_ptr<qv::CmdMatchPrize> MatchPrize(uint32_t plan_id) {
  auto command = std::make_unique<qv::CmdMatchPrize>();
  command->message.set_plan_id(plan_id);
  return command;
}

}  // namespace hall::testing
