/*
 * Escapes the five XML special characters into named entities and decodes named and numeric
 * references back into text. Encoding looks up each byte's escape and, when asked, leaves an '&'
 * followed by '#' alone; with a null output it only counts bytes. Decoding copies the runs between
 * '&' characters in bulk, then tries a numeric reference, then each named entity, and otherwise
 * copies the '&' as it stands. Numeric values are bounded while being read, and invalid ones
 * become U+FFFD.
 */
#include "xmldoc/xml_entities.h"

#include <cstdint>

#include "platform/hex_digit.h"
#include "platform/utf8.h"

namespace xmldoc {
namespace {

// Highest Unicode code point; reaching it stops digit accumulation, and values above it decode to
// U+FFFD.
constexpr char32_t kMaxCodePoint = 0x10FFFF;

struct NamedEntity {
  std::string_view text;  // without the leading '&'
  char value;
};
// Each text includes the ';', so "&amp" without one is not matched and decodes as '&' followed by
// "amp".
constexpr NamedEntity kNamedEntities[] = {
    {"amp;", '&'}, {"quot;", '"'}, {"apos;", '\''}, {"lt;", '<'}, {"gt;", '>'},
};

// An empty view means the character needs no escape, and callers copy it unchanged.
std::string_view EscapeFor(char c) {
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return "&quot;";
    case '\'':
      return "&apos;";
    default:
      return {};
  }
}

// Returning -1 for a non-digit ends the digit loop in ReadNumericReference.
int DigitValue(char c, bool hex) {
  if (hex)
    return platform::HexDigit(c);
  return c >= '0' && c <= '9' ? c - '0' : -1;
}

// Reads a numeric reference at in[i] (which is '&'). Returns the number of bytes it spans, 0 when
// it is none; *code_point is the character, U+FFFD for one that is not a character.
size_t ReadNumericReference(std::string_view in, size_t i, char32_t* code_point) {
  size_t p = i + 1;
  if (p >= in.size() || in[p] != '#')
    return 0;
  ++p;
  bool hex = false;
  if (p < in.size() && (in[p] == 'x' || in[p] == 'X')) {
    hex = true;
    ++p;
  }
  const size_t digits_start = p;
  uint64_t value = 0;
  for (int d; p < in.size() && (d = DigitValue(in[p], hex)) >= 0; ++p) {
    // Saturate instead of overflowing; anything past the last code point is no character.
    if (value <= kMaxCodePoint)
      value = value * (hex ? 16 : 10) + d;
  }
  // "&#;" and "&#x;" have no digits and return 0, so the caller falls back to named entities and
  // then to a literal '&'.
  if (p == digits_start)
    return 0;
  // "&#65;" spans 5 bytes; "&#65" followed by other text spans 4.
  if (p < in.size() && in[p] == ';')
    ++p;
  // Surrogate values cannot be encoded as UTF-8 on their own, so they are replaced.
  const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
  *code_point = (value == 0 || surrogate || value > kMaxCodePoint) ? platform::kReplacementCharacter
                                                                   : static_cast<char32_t>(value);
  return p - i;
}

}  // namespace

size_t XmlEncodeEntities(std::string_view in, std::string* out, bool keep_numeric_references) {
  size_t length = 0;
  for (size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    std::string_view escaped = EscapeFor(c);
    // With the flag set, "&#65;" stays "&#65;" instead of becoming "&amp;#65;".
    if (c == '&' && keep_numeric_references && i + 1 < in.size() && in[i + 1] == '#') {
      escaped = {};
    }
    // The length counts output bytes whether or not out is null, so a null out only measures.
    if (escaped.empty()) {
      ++length;
      if (out)
        out->push_back(c);
    } else {
      length += escaped.size();
      if (out)
        out->append(escaped);
    }
  }
  return length;
}

std::string XmlEncodeEntities(std::string_view in, bool keep_numeric_references) {
  std::string out;
  // Escaping never shortens the text, so the input size is a lower bound.
  out.reserve(in.size());
  XmlEncodeEntities(in, &out, keep_numeric_references);
  return out;
}

size_t XmlDecodeEntities(std::string_view in, std::string* out) {
  // out must not be null; the result is measured from its size at entry because earlier contents
  // are kept.
  const size_t start = out->size();
  size_t i = 0;
  while (i < in.size()) {
    const size_t amp = in.find('&', i);
    if (amp == std::string_view::npos) {
      out->append(in.substr(i));
      break;
    }
    out->append(in.substr(i, amp - i));
    i = amp;
    char32_t code_point;
    if (size_t n = ReadNumericReference(in, i, &code_point)) {
      platform::AppendUtf8(code_point, out);
      i += n;
      continue;
    }
    const std::string_view rest = in.substr(i + 1);
    bool named = false;
    for (const NamedEntity& e : kNamedEntities) {
      if (rest.starts_with(e.text)) {
        out->push_back(e.value);
        i += 1 + e.text.size();
        named = true;
        break;
      }
    }
    // An unmatched '&' is copied and scanning resumes right after it, so "&&amp;" decodes to "&&".
    if (!named) {
      out->push_back('&');
      ++i;
    }
  }
  return out->size() - start;
}

std::string XmlDecodeEntities(std::string_view in) {
  std::string out;
  XmlDecodeEntities(in, &out);
  return out;
}

}  // namespace xmldoc
