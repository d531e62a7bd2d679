// CSN.1 bit access (see mm/lint_csn.h). Used by RR's system-information and packet
// decoders, the uplink control-message encoders and the capability coding; re-entrant,
// touches only the caller's buffer and position.
#include "mm/lint_csn.h"

namespace {

inline u8 bit_at(const u8* message, u32 position) {
  return u8((message[position / 8] >> (7 - position % 8)) & 1);
}

inline void set_bit(u8* buffer, u32 position, u32 bit) {
  const u8 mask = u8(0x80 >> (position % 8));
  if (bit != 0) {
    buffer[position / 8] = u8(buffer[position / 8] | mask);
  } else {
    buffer[position / 8] = u8(buffer[position / 8] & ~mask);
  }
}

inline u8 lh_at(const u8* message, u32 position) {
  const u8 mask = u8(0x80 >> (position % 8));
  return (message[position / 8] & mask) != (LINT_PADDING_OCTET & mask) ? 1 : 0;
}

}  // namespace

u32 lint03_01Get1to32Bits(const u8* message, u32* position, u8 count) {
  u32 value = 0;
  for (u8 k = 0; k < count; ++k) value = (value << 1) | bit_at(message, *position + k);
  *position += count;
  return value;
}

u32 lint03_09Get1to32BitsWithTruncation(const u8* message, u32* position, u8 count, u32 bitsInMessage) {
  u32 value = 0;
  for (u8 k = 0; k < count; ++k) {
    const u32 at = *position + k;
    value = (value << 1) | (at < bitsInMessage ? bit_at(message, at) : 0u);
  }
  *position += count;
  return value;
}

u8 lint03_02InterperateLHvalue(const u8* message, u32* position) {
  const u8 value = lh_at(message, *position);
  *position += 1;
  return value;
}

u8 lint03_08GetLHValueWithTruncation(const u8* message, u32* position, u32 bitsInMessage) {
  const u8 value = *position < bitsInMessage ? lh_at(message, *position) : 0;
  *position += 1;
  return value;
}

s32 lint03_04Put1to32Bits(u8* buffer, u32 position, u32 value, u8 count, u16 size) {
  if (u64(position) + count > u64(size) * 8) return -1;
  return s32(lint03_06Put1to32BitsWithoutCheck(buffer, position, value, count));
}

u32 lint03_06Put1to32BitsWithoutCheck(u8* buffer, u32 position, u32 value, u8 count) {
  for (u8 k = 0; k < count; ++k) set_bit(buffer, position + k, (value >> (count - 1 - k)) & 1);
  return position + count;
}

s32 lint03_07PutMoreThan32Bits(u8* buffer, u32 position, const u8* source, u32 length, u16 size) {
  if (u64(position) + length > u64(size) * 8) return -1;
  // Bit by bit: the same result as copying whole octets and splitting them, and the
  // buffer's bits outside the field keep their values.
  for (u32 k = 0; k < length; ++k) set_bit(buffer, position + k, bit_at(source, k));
  return s32(position + length);
}

void lint03_05PadRemainingBits(u32 position, u8* buffer, u16 size) {
  u32 octet = position / 8;
  if (octet >= size) return;
  const u8 below = u8(0xFF >> (position % 8));  // the position's bit and those after it
  const u8 after = u8(below >> 1);
  buffer[octet] = u8((buffer[octet] & ~(below & ~after)) | (LINT_PADDING_OCTET & after));
  for (++octet; octet < size; ++octet) buffer[octet] = LINT_PADDING_OCTET;
}
