// Fixed-width integers read from and written to bytes in a stated byte order: gate frames are
// big-endian (LE/BE in each name says which), the routing header, the game's frames and the
// shared queue's words are little-endian. The functions go byte by byte, so they need no
// alignment and give the same result on any machine; the compiler makes one load or store of
// each.
//
// Nothing here calls the operating system; it sits in platform/ because every layer that reads
// foreign bytes (the gate client, the game bridge, the fake game, the checks the fuzzers run)
// already builds on platform/.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

namespace byte_order_detail {
inline const unsigned char* Bytes(const void* p) {
  return static_cast<const unsigned char*>(p);
}
inline unsigned char* Bytes(void* p) {
  return static_cast<unsigned char*>(p);
}
}  // namespace byte_order_detail

// --- reading: REQUIRES `p` points at 2, 4 or 8 readable bytes.

inline uint16_t DecodeFixed16LE(const void* p) {
  const unsigned char* b = byte_order_detail::Bytes(p);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

inline uint16_t DecodeFixed16BE(const void* p) {
  const unsigned char* b = byte_order_detail::Bytes(p);
  return static_cast<uint16_t>((b[0] << 8) | b[1]);
}

inline uint32_t DecodeFixed32LE(const void* p) {
  const unsigned char* b = byte_order_detail::Bytes(p);
  return uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
}

inline uint32_t DecodeFixed32BE(const void* p) {
  const unsigned char* b = byte_order_detail::Bytes(p);
  return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | uint32_t{b[3]};
}

inline uint64_t DecodeFixed64LE(const void* p) {
  const unsigned char* b = byte_order_detail::Bytes(p);
  return uint64_t{DecodeFixed32LE(b)} | (uint64_t{DecodeFixed32LE(b + 4)} << 32);
}

// --- writing in place: REQUIRES `out` points at 2, 4 or 8 writable bytes.

inline void EncodeFixed16LE(void* out, uint16_t v) {
  unsigned char* b = byte_order_detail::Bytes(out);
  b[0] = static_cast<unsigned char>(v);
  b[1] = static_cast<unsigned char>(v >> 8);
}

inline void EncodeFixed16BE(void* out, uint16_t v) {
  unsigned char* b = byte_order_detail::Bytes(out);
  b[0] = static_cast<unsigned char>(v >> 8);
  b[1] = static_cast<unsigned char>(v);
}

inline void EncodeFixed32LE(void* out, uint32_t v) {
  unsigned char* b = byte_order_detail::Bytes(out);
  for (int i = 0; i < 4; ++i)
    b[i] = static_cast<unsigned char>(v >> (8 * i));
}

inline void EncodeFixed32BE(void* out, uint32_t v) {
  unsigned char* b = byte_order_detail::Bytes(out);
  for (int i = 0; i < 4; ++i)
    b[i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

inline void EncodeFixed64LE(void* out, uint64_t v) {
  unsigned char* b = byte_order_detail::Bytes(out);
  EncodeFixed32LE(b, static_cast<uint32_t>(v));
  EncodeFixed32LE(b + 4, static_cast<uint32_t>(v >> 32));
}

// --- appending to a byte string.

namespace byte_order_detail {
template <typename T, void (*Encode)(void*, T)>
void Append(std::string* out, T v) {
  char b[sizeof(T)];
  Encode(b, v);
  out->append(b, sizeof b);
}
}  // namespace byte_order_detail

inline void PutFixed16LE(std::string* out, uint16_t v) {
  byte_order_detail::Append<uint16_t, EncodeFixed16LE>(out, v);
}

inline void PutFixed16BE(std::string* out, uint16_t v) {
  byte_order_detail::Append<uint16_t, EncodeFixed16BE>(out, v);
}

inline void PutFixed32LE(std::string* out, uint32_t v) {
  byte_order_detail::Append<uint32_t, EncodeFixed32LE>(out, v);
}

inline void PutFixed32BE(std::string* out, uint32_t v) {
  byte_order_detail::Append<uint32_t, EncodeFixed32BE>(out, v);
}

}  // namespace platform
