/*
 * Checks the readers and writers against one fixed byte table: each reader takes its stated order
 * from an aligned and an unaligned start, each writer gives back exactly the bytes a reader took
 * without touching its neighbours, and each Put appends those same bytes after existing text.
 */
#include "platform/byte_order.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

// Bytes with the high bit set in every position catch a reader that widens a signed char, and
// distinct bytes catch one that reads them in the wrong order.
constexpr unsigned char kBytes[] = {0xF1, 0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0x09};

TEST(ByteOrderTest, EachReaderTakesItsOrderAtAnyAlignment) {
  // Offset 1 makes every read unaligned; the wanted values are built by hand from the table's
  // bytes, and EXPECT_NE proves the two orders differ here, so a reader using the wrong one fails.
  for (size_t at = 0; at < 2; ++at) {
    const unsigned char* p = kBytes + at;
    SCOPED_TRACE(at);
    const uint16_t le16 = static_cast<uint16_t>(p[0] | p[1] << 8);
    const uint16_t be16 = static_cast<uint16_t>(p[0] << 8 | p[1]);
    EXPECT_EQ(DecodeFixed16LE(p), le16);
    EXPECT_EQ(DecodeFixed16BE(p), be16);
    EXPECT_NE(le16, be16);
  }
  // At offset 0 the little-endian reader takes F1 as its low byte, giving 0xA49382F1; the
  // big-endian reader puts F1 on top, giving 0xF18293A4.
  EXPECT_EQ(DecodeFixed32LE(kBytes), 0xA49382F1u);
  EXPECT_EQ(DecodeFixed32BE(kBytes), 0xF18293A4u);
  EXPECT_EQ(DecodeFixed32LE(kBytes + 1), 0xB5A49382u);
  EXPECT_EQ(DecodeFixed32BE(kBytes + 1), 0x8293A4B5u);
  // The 64-bit reader joins two 32-bit halves: low half A49382F1 from bytes 0 to 3, high half
  // E8D7C6B5 from bytes 4 to 7.
  EXPECT_EQ(DecodeFixed64LE(kBytes), 0xE8D7C6B5A49382F1ull);
  EXPECT_EQ(DecodeFixed64LE(kBytes + 1), 0x09E8D7C6B5A49382ull);
}

TEST(ByteOrderTest, WritersGiveBackTheBytesTheReadersTook) {
  struct Case {
    const char* name;
    size_t width;
    void (*encode)(void*, const unsigned char*);
    void (*put)(std::string*, const unsigned char*);
  };
  // Each case decodes the table and encodes the value again, so a writer passes only when it is
  // the exact inverse of its reader; 64 LE has no Put, so its `put` is null and skipped.
  const Case cases[] = {
      {"16 LE", 2, [](void* o, const unsigned char* p) { EncodeFixed16LE(o, DecodeFixed16LE(p)); },
       [](std::string* s, const unsigned char* p) { PutFixed16LE(s, DecodeFixed16LE(p)); }},
      {"16 BE", 2, [](void* o, const unsigned char* p) { EncodeFixed16BE(o, DecodeFixed16BE(p)); },
       [](std::string* s, const unsigned char* p) { PutFixed16BE(s, DecodeFixed16BE(p)); }},
      {"32 LE", 4, [](void* o, const unsigned char* p) { EncodeFixed32LE(o, DecodeFixed32LE(p)); },
       [](std::string* s, const unsigned char* p) { PutFixed32LE(s, DecodeFixed32LE(p)); }},
      {"32 BE", 4, [](void* o, const unsigned char* p) { EncodeFixed32BE(o, DecodeFixed32BE(p)); },
       [](std::string* s, const unsigned char* p) { PutFixed32BE(s, DecodeFixed32BE(p)); }},
      {"64 LE", 8, [](void* o, const unsigned char* p) { EncodeFixed64LE(o, DecodeFixed64LE(p)); },
       nullptr},
  };
  const std::string want(reinterpret_cast<const char*>(kBytes), sizeof kBytes);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written at an odd offset into a buffer whose other bytes must stay as they were.
    std::string out(12, '\x5A');
    c.encode(&out[1], kBytes);
    EXPECT_EQ(out.substr(1, c.width), want.substr(0, c.width));
    EXPECT_EQ(out[0], '\x5A');
    // With 12 bytes and the write starting at 1, 11 - width bytes follow it and must still hold
    // the filler.
    EXPECT_EQ(out.substr(1 + c.width), std::string(11 - c.width, '\x5A'));
    if (c.put != nullptr) {
      std::string appended = "head";
      c.put(&appended, kBytes);
      EXPECT_EQ(appended, "head" + want.substr(0, c.width));
    }
  }
}

TEST(ByteOrderTest, WritersPutTheLowByteWhereTheirOrderSays) {
  std::string le, be;
  PutFixed32LE(&le, 0x11223344u);
  PutFixed32BE(&be, 0x11223344u);
  EXPECT_EQ(le, "\x44\x33\x22\x11");
  EXPECT_EQ(be, "\x11\x22\x33\x44");
  unsigned char b64[8];
  EncodeFixed64LE(b64, 0x0102030405060708ull);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b64), 8), "\x08\x07\x06\x05\x04\x03\x02\x01");
}

}  // namespace
}  // namespace platform
