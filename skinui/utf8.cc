/*
 * Steps through UTF-8 by byte offsets, where a boundary is any byte whose top bits are not 10;
 * offsets are clamped to the text.
 */
#include "skinui/utf8.h"

namespace skinui {
namespace {

bool Continues(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

size_t DropLastCharacter(std::string_view text) {
  return PreviousCharacter(text, text.size());
}

size_t NextCharacter(std::string_view text, size_t at) {
  if (at >= text.size())
    return text.size();
  ++at;
  while (at < text.size() && Continues(text[at]))
    ++at;
  return at;
}

size_t PreviousCharacter(std::string_view text, size_t at) {
  if (at > text.size())
    at = text.size();
  if (at == 0)
    return 0;
  --at;
  // Stops at 0 even when byte 0 continues a sequence, so stray leading bytes still give 0.
  while (at > 0 && Continues(text[at]))
    --at;
  return at;
}

}  // namespace skinui
