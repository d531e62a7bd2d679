// Bounded readers of the coded streams, shared by the three decoders. A reader is told where
// the image's bytes end; a read past that end yields zero bits and marks the reader
// overrun, and the decoder refuses the image at the end of the plane (or sooner). A stream
// may run on into the next one (the format locates streams only by their offsets); it may
// never leave the image.
#pragma once

#include "base/types.h"

namespace zozi {

// The largest picture any decoder takes (a 2048 x 2048 one): bigger sizes are refused
// before any size is computed from them.
constexpr s64 kMaxPixels = s64(1) << 22;

// Bits, most significant bit of each byte first.
struct BitReader {
  const u8* data;  // the image's first byte
  int end;         // bytes of the image
  int pos;         // next byte to fetch
  u64 acc;         // fetched, unread bits in the low nbits
  int nbits;
  bool overrun;

  void start(const u8* p_Data, int v_End, int v_Pos) {
    data = p_Data, end = v_End, pos = v_Pos, acc = 0, nbits = 0;
    overrun = v_Pos < 0 || v_Pos > v_End;
  }
  u32 get(int n) {
    if (n == 0) return 0;
    while (nbits < n) {
      acc = (acc << 8) | (pos >= 0 && pos < end ? data[pos] : 0u);
      if (pos >= end) overrun = true;
      ++pos;
      nbits += 8;
    }
    nbits -= n;
    return u32(acc >> nbits) & ((1u << n) - 1u);
  }
  // Bytes from the stream's start that hold consumed bits.
  int used_from(int v_Start) const { return pos - v_Start - nbits / 8; }
};

// 16-bit little-endian words.
struct WordReader {
  const u8* data;
  int end;
  int pos;
  bool overrun;

  void start(const u8* p_Data, int v_End, int v_Pos) {
    data = p_Data, end = v_End, pos = v_Pos;
    overrun = v_Pos < 0 || v_Pos > v_End;
  }
  u16 get() {
    if (pos < 0 || pos + 2 > end) {
      overrun = true;
      pos += 2;
      return 0;
    }
    const u16 w = u16(data[pos] | (data[pos + 1] << 8));
    pos += 2;
    return w;
  }
};

// Little-endian fields of a header that the caller has checked to lie in the data.
inline u32 le32(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }
inline u16 le16(const u8* p) { return u16(p[0] | p[1] << 8); }
inline s16 les16(const u8* p) { return s16(le16(p)); }
// An offset field as a position in the data, or -1 when it lies outside v_Size.
inline int offset_in(u32 v_Offset, int v_Size) { return v_Offset <= u32(v_Size) ? int(v_Offset) : -1; }

// Writes a plane of words out as little-endian bytes.
inline void put16(u8* p, u16 v) {
  p[0] = u8(v);
  p[1] = u8(v >> 8);
}

}  // namespace zozi
