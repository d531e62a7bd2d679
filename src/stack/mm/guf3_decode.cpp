// Decoding of the stack's application-interface primitives (see mm/guf.h).
#include "mm/guf.h"

#include <array>
#include <cstring>

#include "init/defense.h"

namespace {

// A primitive: its operation and the kinds of its parameters.
struct t_guf_Primitive {
  t_OperationType v_Operation;
  u8 v_Count;
  std::array<u8, GUF_MAX_PARAMETERS> a_Kinds;
};
// An interface: the high byte of its operations and its primitives.
struct t_guf_Interface {
  u8 v_Identity;
  const t_guf_Primitive* p_Primitives;
  u8 v_NbPrimitives;
};

constexpr t_guf_Primitive a_guf_Rmi[] = {
    {0x0303, 0, {}},          // field strength: read by its layout
    {0x0308, 3, {0, 3, 3}},   // cell-broadcast listen
    {0x0310, 1, {3}},         // cell-broadcast pages again
    {0x031B, 1, {3}},         // cell-broadcast data
    {0x0320, 0, {}},          // network measurement request
    {0x0321, 2, {3, 3}},      // its confirm: the measurement result, the BCCH channel list
    {0x0328, 0, {}},          // timing advance request
    {0x0329, 2, {0, 0}},      // its confirm: the ME status, the timing advance
    {0x0333, 0, {}},          // ciphering: read by its layout
    {0x033B, 1, {0}},         // EGPRS availability
};
constexpr t_guf_Primitive a_guf_Sms[] = {
    {0x1C00, 2, {0, 3}},      // transmit request: the bearer, the RP message
    {0x1C01, 4, {0, 0, 0, 3}},  // its confirm: bearer, cause select, cause, RP message
    {0x1C0B, 2, {0, 3}},      // receive indication: the bearer, the RP user data
    {0x1C0C, 3, {0, 0, 3}},   // receive response
    {0x1C10, 1, {0}},         // memory available
    {0x1C11, 3, {0, 0, 0}},   // its confirm
};
// The registration interface of mobility management: the registration primitives carry
// {states, causes, band, cell, presence, PLMN, LAC, ..., roaming}, those answering a
// request with a sequence number first.
constexpr t_guf_Primitive a_guf_Reg[] = {
    {0x1000, 0, {}},                                                  // abort the PLMN list search
    {0x1010, 0, {}},                                                  // available networks request
    {0x1011, 3, {0, 0, 3}},                                           // available networks: cause select, cause, list
    {0x1012, 0, {}},                                                  // their error
    {0x1018, 2, {0, 0}},                                              // deregistration: service, SIM mode kept
    {0x1019, 0, {}},                                                  // deregistration confirm
    {0x1023, 13, {0, 0, 0, 0, 0, 0, 0, 1, 0, 3, 1, 0, 0}},            // fast display
    {0x102B, 6, {3, 3, 3, 3, 3, 3}},                                  // network names and time
    {0x1033, 6, {3, 3, 3, 3, 3, 3}},                                  // network time
    {0x1038, 9, {0, 0, 0, 0, 0, 0, 0, 3, 3}},                         // registration request
    {0x1039, 14, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 3, 1, 0, 0}},         // registration confirm
    {0x1040, 2, {0, 3}},                                              // PLMN mode: mode, PLMN
    {0x1041, 13, {0, 0, 0, 0, 0, 0, 0, 1, 0, 3, 1, 0, 0}},            // PLMN mode confirm
    {0x104B, 4, {0, 0, 0, 0}},                                        // SIM error: index, cause select, SW1, SW2
    {0x1050, 8, {0, 0, 0, 0, 0, 0, 3, 3}},                            // SIM refresh request
    {0x1051, 13, {0, 0, 0, 0, 0, 0, 0, 1, 0, 3, 1, 0, 0}},            // SIM refresh confirm
    {0x1052, 2, {0, 0}},                                              // SIM refresh error
    {0x1058, 3, {0, 0, 3}},                                           // (request)
    {0x1059, 13, {0, 0, 0, 0, 0, 0, 0, 1, 0, 3, 1, 0, 0}},            // (its confirm)
    {0x105A, 2, {0, 0}},                                              // (its error)
    {0x1063, 0, {}},                                                  // registration started
    {0x106B, 13, {0, 0, 0, 0, 0, 0, 0, 1, 0, 3, 1, 0, 0}},            // registration state
    {0x1073, 1, {0}},                                                 // (indication)
    {0x1078, 2, {0, 0}},                                              // switch service: service, sequence number
    {0x1079, 14, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 3, 1, 0, 0}},         // switch-service confirm
    {0x1080, 2, {3, 3}},                                              // PLMN selector lists: 3-byte, 4-byte entries
};
// The supplementary-service primitives: the component type and the operation (or error)
// as bytes, then parameters of a length byte and bytes.
constexpr std::array<u8, GUF_MAX_PARAMETERS> ss_kinds() {
  std::array<u8, GUF_MAX_PARAMETERS> k{};
  for (u8& kind : k) kind = 3;
  k[0] = k[1] = 0;
  return k;
}
constexpr std::array<u8, GUF_MAX_PARAMETERS> ss_kinds_of(u8 count) {
  std::array<u8, GUF_MAX_PARAMETERS> k{};
  for (u8 i = 0; i < count; ++i) k[i] = i < 2 ? 0 : 3;
  return k;
}
constexpr t_guf_Primitive a_guf_Ss[] = {
    {0x1B00, 13, ss_kinds_of(13)},  // facility request: kind, operation, eleven arguments
    {0x1B01, 23, ss_kinds()},  // facility confirm
    {0x1B03, 9, ss_kinds()},   // facility indication: the network's invoke
    {0x1B04, 5, ss_kinds_of(5)},  // the user's answer: kind, operation, three result fields
    {0x1B08, 0, {}},           // clear request
    {0x1B13, 0, {}},           // complete indication
};
// The call primitives of the call-manager router: transaction identifier first; numbers,
// subaddresses, compatibility lists and data as a length byte and bytes.
constexpr std::array<u8, GUF_MAX_PARAMETERS> setup_req_kinds() {
  std::array<u8, GUF_MAX_PARAMETERS> k{};
  for (u8 i = 0; i < 13; ++i) k[i] = i == 11 ? 0 : 3;
  return k;
}
constexpr t_guf_Primitive a_guf_Call[] = {
    {0x1A00, 1, {0}},                                         // alert request: transaction
    {0x1A10, 13, setup_req_kinds()},                          // set-up request
    {0x1A11, 3, {0, 0, 0}},                                   // set-up confirm: transaction, cause select, cause
    {0x1A13, 13, {0, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}},   // set-up indication
    {0x1A14, 7, {0, 0, 0, 3, 3, 0, 3}},                       // set-up response
    {0x1A18, 2, {3, 0}},                                      // emergency set-up: stream identifier, CTM flag
    {0x1A23, 4, {0, 3, 3, 3}},                                // (described, never sent)
    {0x1A24, 4, {0, 0, 0, 3}},                                // (described, never sent)
    {0x1A28, 1, {0}},                                         // (described, never sent)
    {0x1A34, 3, {0, 3, 3}},                                   // connect response: subaddress, stream identifier
    {0x1A3B, 3, {0, 3, 3}},                                   // connect active: number, subaddress
    {0x1A40, 4, {0, 0, 0, 3}},                                // disconnect request: ..., deflection destination
    {0x1A41, 4, {0, 0, 0, 3}},                                // disconnect confirm: ..., diagnostics
    {0x1A43, 4, {0, 0, 0, 3}},                                // disconnect indication
    {0x1A48, 2, {0, 0}},                                      // DTMF start: digit
    {0x1A50, 1, {0}},                                         // DTMF stop
    {0x1A58, 2, {0, 3}},                                      // DTMF send: digit string
    {0x1A63, 3, {0, 0, 0}},                                   // DTMF send finished
    {0x1A68, 1, {0}},                                         // hold request
    {0x1A69, 3, {0, 0, 0}},                                   // hold confirm
    {0x1A70, 4, {0, 0, 0, 3}},                                // information request: a call-related SS request
    {0x1A73, 4, {0, 0, 0, 3}},                                // information: kind, event, data
    {0x1A78, 6, {0, 0, 0, 0, 0, 0}},                          // listen request: the filters
    {0x1A80, 1, {0}},                                         // retrieve request
    {0x1A81, 3, {0, 0, 0}},                                   // retrieve confirm
    {0x1A8B, 1, {0}},                                         // call duration suspended
    {0x1A93, 1, {0}},                                         // call duration resumed
};
constexpr t_guf_Interface a_guf_Interfaces[] = {
    {0x03, a_guf_Rmi, sizeof a_guf_Rmi / sizeof a_guf_Rmi[0]},
    {0x10, a_guf_Reg, sizeof a_guf_Reg / sizeof a_guf_Reg[0]},
    {0x1A, a_guf_Call, sizeof a_guf_Call / sizeof a_guf_Call[0]},
    {0x1B, a_guf_Ss, sizeof a_guf_Ss / sizeof a_guf_Ss[0]},
    {0x1C, a_guf_Sms, sizeof a_guf_Sms / sizeof a_guf_Sms[0]},
};

u16 be16(const u8* p) { return u16(p[0] << 8 | p[1]); }

}  // namespace

bool guf3_2CapiGetEvent(t_OperationType operation, u8* primitive, u8* interface_index) {
  for (u8 i = 0; i < sizeof a_guf_Interfaces / sizeof a_guf_Interfaces[0]; ++i) {
    const t_guf_Interface& itf = a_guf_Interfaces[i];
    if (itf.v_Identity != (operation >> 8)) continue;
    for (u8 p = 0; p < itf.v_NbPrimitives; ++p) {
      if (itf.p_Primitives[p].v_Operation != operation) continue;
      *primitive = p;
      *interface_index = i;
      return true;
    }
    return false;
  }
  return false;
}

namespace {
bool decode(t_OperationType operation, const t_MsgHeader* message, t_guf_DecodeTable* table, bool trailing_absent);
}  // namespace

bool guf3_1CapiDecodeMsg(t_OperationType operation, const t_MsgHeader* message, t_guf_DecodeTable* table) {
  return decode(operation, message, table, false);
}

bool guf3_10CapiDecodeMsgTrailingAbsent(t_OperationType operation, const t_MsgHeader* message,
                                        t_guf_DecodeTable* table) {
  return decode(operation, message, table, true);
}

namespace {
bool decode(t_OperationType operation, const t_MsgHeader* message, t_guf_DecodeTable* table, bool trailing_absent) {
  u8 p = 0, i = 0;
  table->v_MsgDecodeLen = 0;
  if (!guf3_2CapiGetEvent(operation, &p, &i)) {
    din3_0GeneralDefense(DIN_FATAL, GUF_ERR_UNKNOWN_PRIMITIVE, 0, 0);
    return false;
  }
  const t_guf_Primitive& prim = a_guf_Interfaces[i].p_Primitives[p];
  const u8* base = reinterpret_cast<const u8*>(message);
  const u32 end = message->v_Length;
  u32 at = sizeof(t_MsgHeader);
  table->v_MsgDecodeLen = prim.v_Count;
  for (u8 j = 0; j < prim.v_Count; ++j) {
    const u8 kind = prim.a_Kinds[j];
    table->a_Kind[j] = kind;
    table->a_Param[j] = nullptr;
    if (at >= end) {
      // The message ends before its parameters do: the rest absent, when the caller allows it.
      if (!trailing_absent) return false;
      for (u8 k = j; k < prim.v_Count; ++k) {
        table->a_Kind[k] = prim.a_Kinds[k];
        table->a_Param[k] = nullptr;
      }
      return true;
    }
    table->a_Param[j] = base + at;
    u32 size = 0;
    switch (kind) {
      case 0: size = 1; break;
      case 1: size = 2; break;
      case 2: size = 4; break;
      default: {
        const u8 l = base[at];
        if (l == 0) {
          table->a_Param[j] = nullptr;
          size = 1;
        } else if (l == 255) {
          if (at + 3 > end) return false;
          size = 3u + be16(base + at + 1);
        } else {
          size = 1u + l;
        }
        break;
      }
    }
    if (at + size > end) return false;
    at += size;
  }
  return true;
}
}  // namespace

const u8* guf3_3CapiGetParameter(u8 index, const t_guf_DecodeTable* table) {
  if (index >= table->v_MsgDecodeLen) return nullptr;
  return table->a_Param[index];
}

u16 guf3_4CapiGetParameterLen(u8 index, const t_guf_DecodeTable* table) {
  const u8* p = guf3_3CapiGetParameter(index, table);
  if (p == nullptr) return 0;
  if (p[0] == 255) return u16(3 + be16(p + 1));
  return u16(p[0] + 1);
}

u16 guf3_7CapiEncodeParameters(t_OperationType operation, const t_guf_EncodeParam* params, u8 count, u8* body,
                               u16 room) {
  u8 p = 0, i = 0;
  if (!guf3_2CapiGetEvent(operation, &p, &i)) return 0;
  const t_guf_Primitive& prim = a_guf_Interfaces[i].p_Primitives[p];
  if (count != prim.v_Count) return 0;
  u32 at = 0;
  for (u8 j = 0; j < count; ++j) {
    const t_guf_EncodeParam& q = params[j];
    const u8 kind = prim.a_Kinds[j];
    if (kind <= 2) {
      const u32 size = kind == 0 ? 1u : kind == 1 ? 2u : 4u;
      if (at + size > room) return 0;
      for (u32 k = 0; k < size; ++k) body[at + k] = u8(q.v_Value >> (8 * (size - 1 - k)));
      at += size;
      continue;
    }
    const u16 length = q.p_Bytes != nullptr ? q.v_Length : 0;
    const u32 head = length >= 255 ? 3u : 1u;
    if (at + head + length > room) return 0;
    if (length >= 255) {
      body[at] = 255;
      body[at + 1] = u8(length >> 8);
      body[at + 2] = u8(length);
    } else {
      body[at] = u8(length);
    }
    if (length != 0) std::memcpy(body + at + head, q.p_Bytes, length);
    at += head + length;
  }
  return u16(at);
}

t_MsgHeader* guf3_8CapiBuildMsg(t_OperationType operation, const t_guf_EncodeParam* params, u8 count) {
  u32 size = 0;
  u8 p = 0, i = 0;
  if (!guf3_2CapiGetEvent(operation, &p, &i)) return nullptr;
  const t_guf_Primitive& prim = a_guf_Interfaces[i].p_Primitives[p];
  if (count != prim.v_Count) return nullptr;
  for (u8 j = 0; j < count; ++j) {
    const u8 kind = prim.a_Kinds[j];
    const u16 length = params[j].p_Bytes != nullptr ? params[j].v_Length : 0;
    size += kind == 0 ? 1u : kind == 1 ? 2u : kind == 2 ? 4u : (length >= 255 ? 3u : 1u) + length;
  }
  if (size + sizeof(t_MsgHeader) > 0xFFFF) return nullptr;
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(u32(sizeof(t_MsgHeader) + size)));
  u8* body = reinterpret_cast<u8*>(m) + sizeof(t_MsgHeader);
  if (size != 0 && guf3_7CapiEncodeParameters(operation, params, count, body, u16(size)) != size) {
    RtkReleaseMemory(m);
    return nullptr;
  }
  if (size == 0 && count != 0) {
    RtkReleaseMemory(m);
    return nullptr;
  }
  m->v_Length = u16(sizeof(t_MsgHeader) + size);
  m->v_OperationType = operation;
  return m;
}

bool guf3_9CapiGetDescription(u8 interface_index, u8 primitive, t_OperationType* operation, u8* count,
                              const u8** kinds) {
  if (interface_index >= sizeof a_guf_Interfaces / sizeof a_guf_Interfaces[0]) return false;
  const t_guf_Interface& itf = a_guf_Interfaces[interface_index];
  if (primitive >= itf.v_NbPrimitives) return false;
  *operation = itf.p_Primitives[primitive].v_Operation;
  *count = itf.p_Primitives[primitive].v_Count;
  *kinds = itf.p_Primitives[primitive].a_Kinds.data();
  return true;
}
