// SL3 frames: building an outgoing frame in the UART's transmit buffer, checking an
// incoming one. The byte format is in docs/formats/serial-link-frames.md.
#include <cstring>

#include "sl3_internal.h"
#include "trace/trace.h"

namespace {
constexpr u8 kFile = 5;
}

u8 sl305_02ComputeChecksum(const u8* frame, u16 payload_length) {
  u8 sum = 0;
  for (u32 i = 1; i < 4u + payload_length; ++i) sum = static_cast<u8>(sum + frame[i]);
  return static_cast<u8>(-sum);
}

u8 sl305_01CheckIncomingFrame(const u8* frame, u16 payload_length) {
  u8 sum = 0;
  for (u32 i = 1; i < SL3_FRAME_OVERHEAD + payload_length; ++i) sum = static_cast<u8>(sum + frame[i]);
  return sum == 0 ? 1 : 0;
}

void sl305_00SendMessageOnUart(u8 uart, u8 frame_type, const u8* payload, u16 length) {
  if (length > SL3_MAX_PAYLOAD) {
    // The frame must fit the transmit buffer: the payload is cut and the length field says
    // so, so that the frame stays whole.
    tra1_3trace(SL3_PROCESS, "sl305_00SendMessageOnUart: %u bytes cut to %u", length, SL3_MAX_PAYLOAD);
    sl3_Defense(sl3_Code(kFile, 0, 1), length);
    length = static_cast<u16>(SL3_MAX_PAYLOAD);
  }
  u8* f = a_sl3_Uart[uart].p_TxBuffer;
  f[0] = SL3_START_BYTE;
  f[1] = frame_type;
  f[2] = static_cast<u8>(length);
  f[3] = static_cast<u8>(length >> 8);
  if (length != 0) std::memcpy(f + 4, payload, length);
  f[4 + length] = sl305_02ComputeChecksum(f, length);
  sl304_SendOnUart(uart, nullptr, static_cast<u16>(length + SL3_FRAME_OVERHEAD), SL3_TX_FRAME);
}
