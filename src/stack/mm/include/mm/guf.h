// Decoding of the stack's application-interface primitives (the guf library): a
// primitive's parameters follow the kernel header as a byte sequence, each of a kind:
//   0 one byte, 1 two bytes, 2 four bytes,
//   3 a length byte L and L bytes (L = 0: the parameter is absent; L = 255: the next two
//     bytes, most significant first, give the length of what follows them).
// The decode table records where each parameter starts. Synchronous and stateless: any
// process may call it.
//
// The primitives described so far: the radio-information interface (0x03), the
// registration interface's answers and indications (0x10), the supplementary-service
// confirm and indications (0x1B01, 0x1B03, 0x1B13), the SMS receive indication (0x1C0B) and
// the call primitives that the call-manager router sends (0x1Axx).
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"

constexpr u8 GUF_MAX_PARAMETERS = 24;
constexpr u32 GUF_ERR_UNKNOWN_PRIMITIVE = 0x2C030101;

struct t_guf_DecodeTable {
  u8 v_MsgDecodeLen;                         // the parameters of the primitive
  const u8* a_Param[GUF_MAX_PARAMETERS];     // each parameter's first byte; null when absent
  u8 a_Kind[GUF_MAX_PARAMETERS];
};

// Fills the table for the primitive `operation` in `message` (the whole kernel message);
// true when decoded. An operation the tables do not describe is a fatal report
// (GUF_ERR_UNKNOWN_PRIMITIVE) and false; a message too short for its parameters is false.
bool guf3_1CapiDecodeMsg(t_OperationType operation, const t_MsgHeader* message, t_guf_DecodeTable* table);
// The interface and primitive index of an operation; false when not described.
bool guf3_2CapiGetEvent(t_OperationType operation, u8* primitive, u8* interface_index);
// Parameter `index`: for kind 3 its length byte, else its value; null when absent or
// beyond the primitive's parameters.
const u8* guf3_3CapiGetParameter(u8 index, const t_guf_DecodeTable* table);
// The bytes a kind-3 parameter occupies with its length field: 0 when absent, 3 + the long
// length after a 255, else the length byte + 1.
u16 guf3_4CapiGetParameterLen(u8 index, const t_guf_DecodeTable* table);
