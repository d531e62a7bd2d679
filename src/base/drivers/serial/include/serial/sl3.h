// The framed serial link SL3 (process 84, task 28): the driver process of the medium
// MIS_SL3. It carries kernel messages, trace and factory-test data between the phone and a
// PC tool over UART 0 or UART 1 in checksummed frames, one queue and frame type per
// service; several services may share a UART.
//
// Frame (little-endian; docs/formats/serial-link-frames.md):
//
//   offset  size  field
//   0       1     start byte 0xAA
//   1       1     frame type: 0x84 messages, 0xC2 trace, 0x83 factory test
//   2       2     payload length L
//   4       L     payload
//   4+L     1     checksum: two's complement of the 8-bit sum of bytes 1 .. 3+L
//
// It talks to MIS with the driver messages of serial/mis.h (connect 0x13A0 and disconnect
// 0x13A8 of a service, data 0x13B0 both ways as 0x13B3, flow status 0x13BB).
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"

constexpr u8 SL3_START_BYTE = 0xAA;
constexpr u8 SL3_FRAME_MESSAGES = 0x84;
constexpr u8 SL3_FRAME_TRACE = 0xC2;
constexpr u8 SL3_FRAME_TAT = 0x83;
constexpr u32 SL3_FRAME_OVERHEAD = 5;        // start, type, length, checksum
constexpr u32 SL3_TX_BUFFER_SIZE = 3072;     // per UART: the longest frame sent
constexpr u32 SL3_MAX_PAYLOAD = SL3_TX_BUFFER_SIZE - SL3_FRAME_OVERHEAD;
constexpr u32 SL3_RX_MESSAGE_SIZE = 1024;    // the longest payload received, plus its checksum
constexpr u16 SL3_MIN_RX_LENGTH = 8;         // received frames carry more than 7 payload bytes

// The checksum byte of a frame whose first 4 + L bytes are set: the two's complement of
// the 8-bit sum of bytes 1 .. 3 + L.
u8 sl305_02ComputeChecksum(const u8* frame, u16 payload_length);

// The initialiser task 28 runs before its loop: creates instance 0 and empties the queues.
void sl300_00InitSl3Process();
extern const t_OperationDescriptor s_sl3_IDLE[];  // the only state
extern const t_ProcessNames s_NAMES_SL3;         // its names for the trace
