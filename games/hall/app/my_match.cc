/*
 * Keeps the signed-up plans in a map under one mutex. The constructor wires each match-client
 * subid to a member handler, OnMatchClientCmd passes only match-client commands to that table, and
 * each handler edits the map under the lock that readers also take to copy out.
 */
#include "games/hall/app/my_match.h"

#include "gateclient/command/typed_commands.h"
#include "interface/command_ids.h"

namespace hall {

// Binds three subids to handlers on this object; a subid not registered here changes no record.
MyMatch::MyMatch() : table_(this) {
  table_.Set(qv::cmd::matchclient::kJoinRsp, &MyMatch::OnJoinRsp);
  table_.Set(qv::cmd::matchclient::kMatchStart, &MyMatch::OnMatchStart);
  table_.Set(qv::cmd::matchclient::kMatchPrize, &MyMatch::OnMatchPrize);
}

// A null command or one of another kind never reaches the table.
void MyMatch::OnMatchClientCmd(qv::CMD_base* command) {
  if (command != nullptr && command->kind == qv::cmd::kKindMatchClient)
    table_.HandleCmd(command);
}

void MyMatch::Clear() {
  std::lock_guard<std::mutex> lock(mu_);
  signups_.clear();
}

std::optional<MyMatchRecord> MyMatch::FindSignup(uint32_t plan_id) const {
  std::lock_guard<std::mutex> lock(mu_);
  const auto it = signups_.find(plan_id);
  if (it == signups_.end())
    return std::nullopt;
  return it->second;
}

std::vector<uint32_t> MyMatch::SignedUpPlans() const {
  std::lock_guard<std::mutex> lock(mu_);
  std::vector<uint32_t> plans;
  plans.reserve(signups_.size());
  // std::map iterates by key, so the plans come out ascending.
  for (const auto& [plan_id, record] : signups_)
    plans.push_back(plan_id);
  return plans;
}

size_t MyMatch::size() const {
  std::lock_guard<std::mutex> lock(mu_);
  return signups_.size();
}

void MyMatch::OnJoinRsp(qv::CMD_base* command) {
  const auto& reply = static_cast<qv::CmdJoinRsp*>(command)->message;
  if (reply.join_result() != qv::matchclient::JoinRsp::JOIN_RESULT_ACCEPTED)
    return;
  // Example: a wire plan id 0x500000000B is keyed as 0xB.
  const uint32_t plan_id = HallPlanId(reply.plan_id());
  std::lock_guard<std::mutex> lock(mu_);
  if (reply.is_quit()) {
    signups_.erase(plan_id);
  } else {
    // Assignment replaces any earlier record, so a second join takes the new match id and resets
    // started to false.
    signups_[plan_id] = MyMatchRecord{plan_id, reply.match_id(), false};
  }
}

void MyMatch::OnMatchStart(qv::CMD_base* command) {
  const auto& start = static_cast<qv::CmdMatchStart*>(command)->message;
  std::lock_guard<std::mutex> lock(mu_);
  // operator[] makes a default record when none exists, so a start alone leaves plan_id and
  // match_id at 0.
  signups_[start.plan_id()].started = true;
}

void MyMatch::OnMatchPrize(qv::CMD_base* command) {
  const auto& prize = static_cast<qv::CmdMatchPrize*>(command)->message;
  std::lock_guard<std::mutex> lock(mu_);
  // Erasing a plan that has no record does nothing.
  signups_.erase(prize.plan_id());
}

}  // namespace hall
