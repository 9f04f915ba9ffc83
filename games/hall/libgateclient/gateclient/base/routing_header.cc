/*
 * Packs a RoutingHeader into a little-endian byte block with each field at a fixed offset, and
 * reads one back from such a block. The two functions use the same offsets, so a header that is
 * encoded and then decoded keeps every field.
 */
#include "gateclient/base/routing_header.h"

#include <cstring>

#include "platform/byte_order.h"

// Every field of the routing header is little-endian.
using platform::DecodeFixed32LE;
using platform::DecodeFixed64LE;
using platform::EncodeFixed32LE;
using platform::EncodeFixed64LE;

void EncodeRoutingHeader(const RoutingHeader& h, uint8_t out[kRoutingHeaderSize]) {
  // Zeroing first is what fills the bytes no field is written to, which are 1 to 3 and 37 to 39.
  std::memset(out, 0, kRoutingHeaderSize);
  out[0] = h.from_connection;
  for (int i = 0; i < 3; ++i)
    EncodeFixed32LE(out + 4 + 4 * i, h.reserved_a[i]);
  EncodeFixed64LE(out + 16, h.connid);
  EncodeFixed32LE(out + 24, h.apptype);
  EncodeFixed32LE(out + 28, h.appid);
  EncodeFixed32LE(out + 32, h.reserved_b);
  out[36] = h.reserved_c;
  EncodeFixed32LE(out + 40, h.reserved_d);
  EncodeFixed32LE(out + 44, h.conn_context);
  for (int i = 0; i < 5; ++i)
    EncodeFixed32LE(out + 48 + 4 * i, h.reserved_e[i]);
}

// Returns false and leaves *header untouched when data is null or shorter than kRoutingHeaderSize.
// Bytes beyond the fields are ignored.
bool DecodeRoutingHeader(const void* data, std::size_t size, RoutingHeader* header) {
  if (data == nullptr || size < kRoutingHeaderSize)
    return false;
  const auto* in = static_cast<const uint8_t*>(data);
  RoutingHeader h;
  h.from_connection = in[0];
  for (int i = 0; i < 3; ++i)
    h.reserved_a[i] = DecodeFixed32LE(in + 4 + 4 * i);
  h.connid = DecodeFixed64LE(in + 16);
  h.apptype = DecodeFixed32LE(in + 24);
  h.appid = DecodeFixed32LE(in + 28);
  h.reserved_b = DecodeFixed32LE(in + 32);
  h.reserved_c = in[36];
  h.reserved_d = DecodeFixed32LE(in + 40);
  h.conn_context = DecodeFixed32LE(in + 44);
  for (int i = 0; i < 5; ++i)
    h.reserved_e[i] = DecodeFixed32LE(in + 48 + 4 * i);
  *header = h;
  return true;
}
