/*
 * Defines a creator for each row of the command list: it builds that row's Cmd class and parses a
 * payload into it. It also checks at compile time that no two rows share a (kind, subid) pair. The
 * caller receives an owning raw pointer, or null when the bytes do not parse.
 */
#include "gateclient/command/typed_commands.h"

#include <cstddef>
#include <iterator>
#include <memory>

namespace qv {
namespace {

// If parsing fails, the unique_ptr deletes the new command. release hands ownership to the caller
// only after ParseBody succeeds.
template <typename Command>
CMD_base* CreateParsed(const std::string& payload) {
  auto command = std::make_unique<Command>();
  if (!command->ParseBody(payload)) return nullptr;
  return command.release();
}

struct ListedId {
  cmd::Kind kind;
  cmd::SubId subid;
};

// The command list's ids, in its order.
constexpr ListedId kListedIds[] = {
#define GATECLIENT_LISTED_ID(kind, package, name) {cmd::kind, cmd::package::k##name},
    GATECLIENT_FOR_EACH_COMMAND(GATECLIENT_LISTED_ID)
#undef GATECLIENT_LISTED_ID
};

// Each pair is compared once, with j starting past i. Two rows clash only when both kind and subid
// match, so the same subid may appear under a different kind.
constexpr bool ListedIdsAreDistinct() {
  for (size_t i = 0; i < std::size(kListedIds); ++i) {
    for (size_t j = i + 1; j < std::size(kListedIds); ++j) {
      if (kListedIds[i].kind == kListedIds[j].kind && kListedIds[i].subid == kListedIds[j].subid)
        return false;
    }
  }
  return true;
}
// A command id made from a message's bytes must name one class.
static_assert(ListedIdsAreDistinct(), "two rows of the command list share a command id");

}  // namespace

#define GATECLIENT_DEFINE_CREATOR(kind, package, name)          \
  CMD_base* Create##name##Command(const std::string& payload) { \
    return CreateParsed<Cmd##name>(payload);                    \
  }
GATECLIENT_FOR_EACH_COMMAND(GATECLIENT_DEFINE_CREATOR)
#undef GATECLIENT_DEFINE_CREATOR

}  // namespace qv
