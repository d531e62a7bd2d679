// Little-endian byte access for records and frames: everything that leaves the phone is
// written and read byte by byte, never by casting a structure.
#pragma once

#include "base/types.h"

inline void tra_put16(u8* p, u16 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
}
inline void tra_put32(u8* p, u32 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
  p[2] = static_cast<u8>(v >> 16);
  p[3] = static_cast<u8>(v >> 24);
}
inline u16 tra_get16(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }
inline u32 tra_get32(const u8* p) {
  return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
         (static_cast<u32>(p[3]) << 24);
}

// The record header: the first eight bytes of every record, as a message header is laid out.
constexpr u32 TRA_HEADER_SIZE = 8;
inline void tra_put_header(u8* r, u16 length, u16 transmitter, u16 receiver, u16 operation) {
  tra_put16(r + 0, length);
  tra_put16(r + 2, transmitter);
  tra_put16(r + 4, receiver);
  tra_put16(r + 6, operation);
}
