/*
 * Checks the UTF-8 and UTF-16 code against itself. It runs a table of byte strings with the
 * characters they must decode to, checks short inputs exhaustively against an oracle built by
 * encoding every character, round-trips every code point and tests surrogate pairing in UTF-16.
 * The expected UTF-16 and the oracle both come from the encoders, so decoders and encoders are
 * checked together.
 */
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace platform {
namespace {

TEST(Utf8Test, DecodesEachSequenceOrReplacesEachMaximalSubpartOfAMalformedOne) {
  // Bytes that hold a NUL are built with an explicit length so the NUL is kept; codes has one
  // U+FFFD for each maximal subpart.
  struct Case {
    const char* name;
    std::string bytes;
    std::u32string codes;
  } cases[] = {
      {"ascii and NUL", std::string("a\0z", 3), std::u32string(U"a\0z", 3)},
      {"shortest forms at every boundary",
       "\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
       U"\u0080\u07FF\u0800\uFFFF\U00010000\U0010FFFF"},
      {"around the surrogates", "\xED\x9F\xBF\xEE\x80\x80", U"\uD7FF\uE000"},
      {"chinese", "\xE4\xB8\xAD\xE6\x96\x87", U"中文"},
      {"two-byte overlong leads", "\xC0\x80\xC1\xBF", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"three-byte overlong", "\xE0\x80\x80", U"\uFFFD\uFFFD\uFFFD"},
      {"three-byte overlong at its edge", "\xE0\x9F\xBF", U"\uFFFD\uFFFD\uFFFD"},
      {"four-byte overlong", "\xF0\x8F\xBF\xBF", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"encoded surrogates", "\xED\xA0\x80\xED\xBF\xBF", std::u32string(6, 0xFFFD)},
      {"above U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"leads that start nothing", "\xF5\x80\xF8\xFF", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"a lone continuation byte", "a\x80z", U"a\uFFFDz"},
      {"cut at the end", "a\xE4\xB8", U"a\uFFFD"},
      {"cut four-byte at the end", "\xF0\x9F\x98", U"\uFFFD"},
      {"cut before an ascii character", "\xE4\xB8z", U"\uFFFDz"},
      {"cut before another sequence", "\xE4\xE4\xB8\xAD", U"\uFFFD中"},
      {"a second byte out of range ends the subpart", "\xE0\x80\xE4\xB8\xAD",
       U"\uFFFD\uFFFD中"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeUtf8(c.bytes), c.codes);
    // Utf8ToUtf16 must give the same result as DecodeUtf8 followed by AppendUtf16 of each
    // character.
    std::u16string utf16;
    for (char32_t code : c.codes)
      AppendUtf16(code, &utf16);
    EXPECT_EQ(Utf8ToUtf16(c.bytes), utf16);
  }
}

// Every input of one or two bytes, every three bytes after the leads with the special second
// bytes (E0 and ED) and two plain ones, and every second byte after each four-byte lead, against an
// oracle built from the encoder: the valid sequences are exactly the encodings of the characters,
// and a malformed one takes the longest start of such an encoding that it begins with (one byte
// when it begins none).
TEST(Utf8Test, TakesExactlyTheEncodingsOfCharactersAndEachMaximalSubpartOfTheRest) {
  // encodings holds the UTF-8 of every non-surrogate code point, and proper_starts holds every
  // shorter prefix of one; for example, a three-byte encoding adds its first byte and its first
  // two bytes.
  std::set<std::string> encodings;
  std::set<std::string> proper_starts;
  for (char32_t code = 0; code <= 0x10FFFF; ++code) {
    if (code >= 0xD800 && code <= 0xDFFF)
      continue;
    std::string utf8;
    AppendUtf8(code, &utf8);
    for (size_t n = 1; n < utf8.size(); ++n)
      proper_starts.insert(utf8.substr(0, n));
    encodings.insert(std::move(utf8));
  }
  // Finds the longest prefix of `bytes` that is a whole encoding and the longest that is a proper
  // start. UTF-8 is prefix-free, so at most one length is whole.
  auto check = [&](const std::string& bytes) {
    const DecodedCharacter c = DecodeUtf8At(bytes, 0);
    size_t whole = 0;
    size_t start = 0;
    for (size_t n = 1; n <= bytes.size(); ++n) {
      if (encodings.count(bytes.substr(0, n)) != 0)
        whole = n;
      if (proper_starts.count(bytes.substr(0, n)) != 0)
        start = n;
    }
    if (whole != 0) {
      std::string again;
      AppendUtf8(c.code, &again);
      ASSERT_TRUE(c.valid) << bytes.size() << ": " << std::hex << static_cast<uint32_t>(c.code);
      ASSERT_EQ(c.size, whole);
      // Re-encoding the decoded code must give back exactly the bytes taken, which checks the
      // value and not only the length.
      ASSERT_EQ(again, bytes.substr(0, whole));
    } else {
      ASSERT_FALSE(c.valid) << bytes.size() << ": " << std::hex << static_cast<uint32_t>(c.code);
      ASSERT_EQ(c.code, kReplacementCharacter);
      // For example, with E0 80, E0 is a proper start but E0 80 is not, so start is 1 and one byte
      // is taken.
      ASSERT_EQ(c.size, start != 0 ? start : 1u);
    }
  };
  // Three bytes are tried in full only after E0 and ED, whose second bytes are narrowed, and after
  // E4 and EF. Every lead from F0 up gets every second byte followed by two continuation bytes, so
  // a valid second byte completes a four-byte character.
  for (int a = 0; a < 256; ++a) {
    check(std::string(1, static_cast<char>(a)));
    for (int b = 0; b < 256; ++b) {
      const std::string two{static_cast<char>(a), static_cast<char>(b)};
      check(two);
      if (a == 0xE0 || a == 0xE4 || a == 0xED || a == 0xEF) {
        for (int d = 0; d < 256; ++d)
          check(two + static_cast<char>(d));
      }
      if (a >= 0xF0)
        check(two + "\x80\x80");
    }
  }
}

TEST(Utf8Test, EncodesEveryCharacterAndReplacesWhatIsNone) {
  for (char32_t code = 0; code <= 0x10FFFF; ++code) {
    std::string utf8;
    AppendUtf8(code, &utf8);
    const DecodedCharacter back = DecodeUtf8At(utf8, 0);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    // Surrogates come back as a valid U+FFFD, because that is what AppendUtf8 wrote for them.
    ASSERT_EQ(back.code, surrogate ? kReplacementCharacter : code);
    ASSERT_EQ(back.size, utf8.size());
    ASSERT_TRUE(back.valid);
  }
  std::string utf8;
  // Above U+10FFFF the encoder writes the UTF-8 of U+FFFD.
  AppendUtf8(0x110000, &utf8);
  EXPECT_EQ(utf8, "\xEF\xBF\xBD");
}

TEST(Utf8Test, Utf16PairsGoTogetherAndUnpairedSurrogatesAreReplaced) {
  struct Case {
    const char* name;
    std::u16string utf16;
    std::string utf8;
  } cases[] = {
      {"a pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
      {"a lone high surrogate", std::u16string{u'x', 0xD83D}, "x\xEF\xBF\xBD"},
      {"a lone low surrogate", std::u16string{0xDE00, u'y'}, "\xEF\xBF\xBDy"},
      {"a high surrogate before a pair", std::u16string{0xD83D, 0xD83D, 0xDE00},
       "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
      {"reversed pair", std::u16string{0xDE00, 0xD83D}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8);
  }
  // A surrogate pair is one character of two units.
  EXPECT_EQ(DecodeUtf16At(u"\U0001F600", 0).size, 2u);
}

}  // namespace
}  // namespace platform
