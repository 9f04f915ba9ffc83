/*
 * Maps a (kind, subid) pair and its payload to a new typed command. FindCreator tries the command
 * list's rows in order and returns the first matching creator. Each per-kind entry point first
 * refuses any kind but its own, so a valid pair of another kind still yields null. Null also comes
 * back when the creator gives null, which the tests show for bytes that do not parse.
 */
#include "gateclient/command/factories.h"

#include "gateclient/command/typed_commands.h"
#include "interface/command_ids.h"

namespace qv {
namespace {

// The creator of (kind, subid), or null when that pair has no command class.
CommandCreator FindCreator(uint16_t kind, uint16_t subid) {
// Each row becomes one comparison against the id constants, so a lookup costs one test per row.
#define GATECLIENT_MATCH_CREATOR(wire_kind, package, name)      \
  if (kind == cmd::wire_kind && subid == cmd::package::k##name) \
    return &Create##name##Command;
  GATECLIENT_FOR_EACH_COMMAND(GATECLIENT_MATCH_CREATOR)
#undef GATECLIENT_MATCH_CREATOR
  return nullptr;
}

CMD_base* CreateOfKind(uint16_t wanted, uint16_t kind, uint16_t subid, const std::string& payload) {
  // Checked before the lookup, so a client factory never builds a captcha or gate command.
  if (kind != wanted) return nullptr;
  const CommandCreator creator = FindCreator(kind, subid);
  return creator == nullptr ? nullptr : creator(payload);
}

}  // namespace

CMD_base* CreateClientCommand(uint16_t kind, uint16_t subid, const std::string& payload) {
  return CreateOfKind(cmd::kKindClient, kind, subid, payload);
}
CMD_base* CreateMatchClientCommand(uint16_t kind, uint16_t subid, const std::string& payload) {
  return CreateOfKind(cmd::kKindMatchClient, kind, subid, payload);
}
CMD_base* CreateHallClientCommand(uint16_t kind, uint16_t subid, const std::string& payload) {
  return CreateOfKind(cmd::kKindHallClient, kind, subid, payload);
}
CMD_base* CreateUserInfoCommand(uint16_t kind, uint16_t subid, const std::string& payload) {
  return CreateOfKind(cmd::kKindUserInfo, kind, subid, payload);
}
CMD_base* CreateCaptchaCommand(uint16_t kind, uint16_t subid, const std::string& payload) {
  return CreateOfKind(cmd::kKindCaptcha, kind, subid, payload);
}

CMD_base* CreateGateCommand(uint16_t subid, const std::string& payload) {
  // The gate kind is passed as both the wanted kind and the actual kind, so only the subid
  // decides. Subid 6 finds no row and gives null.
  return CreateOfKind(cmd::kKindGate, cmd::kKindGate, subid, payload);
}

// Looks only at the list and never parses, so it is true even for pairs whose empty payload would
// fail to parse.
bool HasCommandClass(uint16_t kind, uint16_t subid) { return FindCreator(kind, subid) != nullptr; }

}  // namespace qv
