// Coding of the stack's application-interface primitives (the guf library): a
// primitive's parameters follow the kernel header as a byte sequence, each of a kind:
//   0 one byte, 1 two bytes, 2 four bytes,
//   3 a length byte L and L bytes (L = 0: the parameter is absent; L = 255: the next two
//     bytes, most significant first, give the length of what follows them).
// The decode table records where each parameter starts. Synchronous and stateless: any
// process may call it.
//
// The primitives described: the radio-information interface (0x03), the registration
// interface (0x10), the call interface (0x1A), the supplementary services (0x1B) and the
// SMS interface (0x1C). The registration interface's return-to-last-PLMN request (0x1008)
// is not described: it has no parameters, and its receiver takes it without decoding.
// Kinds 1 and 2 are written most significant byte first.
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
// As guf3_1CapiDecodeMsg, but a message that ends where a parameter would start is decoded
// with that parameter and the ones after it absent (null): senders that leave trailing
// parameters out.
bool guf3_10CapiDecodeMsgTrailingAbsent(t_OperationType operation, const t_MsgHeader* message,
                                        t_guf_DecodeTable* table);
// The interface and primitive index of an operation; false when not described.
bool guf3_2CapiGetEvent(t_OperationType operation, u8* primitive, u8* interface_index);
// Parameter `index`: for kind 3 its length byte, else its value; null when absent or
// beyond the primitive's parameters.
const u8* guf3_3CapiGetParameter(u8 index, const t_guf_DecodeTable* table);
// The bytes a kind-3 parameter occupies with its length field: 0 when absent, 3 + the long
// length after a 255, else the length byte + 1.
u16 guf3_4CapiGetParameterLen(u8 index, const t_guf_DecodeTable* table);

// One parameter to code: kinds 0 to 2 take v_Value; kind 3 takes v_Length bytes at p_Bytes
// (v_Length 0 or p_Bytes null: the parameter is absent, a single 0; 255 bytes or more use
// the long form).
struct t_guf_EncodeParam {
  u32 v_Value;
  const u8* p_Bytes;
  u16 v_Length;
};
// Writes the parameters of `operation` (count of them, in order) into body, at most room
// bytes; the number of bytes written, 0 when the operation is not described, the count is
// not the primitive's, or the parameters do not fit (nothing meaningful is then written).
u16 guf3_7CapiEncodeParameters(t_OperationType operation, const t_guf_EncodeParam* params, u8 count, u8* body,
                               u16 room);
// A kernel message of the primitive: header (length, operation) and parameters; null when
// the parameters cannot be coded. The caller sets the addresses and sends it.
t_MsgHeader* guf3_8CapiBuildMsg(t_OperationType operation, const t_guf_EncodeParam* params, u8 count);
// The description of primitive `primitive` of interface `interface_index` (the order of the
// tables); false past the end.
bool guf3_9CapiGetDescription(u8 interface_index, u8 primitive, t_OperationType* operation, u8* count,
                              const u8** kinds);
