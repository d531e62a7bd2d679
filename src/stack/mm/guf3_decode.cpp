// Decoding of the stack's application-interface primitives (see mm/guf.h).
#include "mm/guf.h"

#include <array>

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
    {0x1C0B, 2, {0, 3}},      // receive indication: the bearer, the RP user data
};
// The registration interface of mobility management: the registration primitives carry
// {states, causes, band, cell, presence, PLMN, LAC, ..., roaming}, those answering a
// request with a sequence number first.
constexpr t_guf_Primitive a_guf_Reg[] = {
    {0x1011, 3, {0, 0, 3}},                                           // available networks: cause select, cause, list
    {0x1012, 2, {0, 0}},                                              // their error
    {0x1019, 0, {}},                                                  // deregistration confirm
    {0x1023, 13, {0, 0, 0, 0, 0, 0, 0, 1, 0, 3, 1, 0, 0}},            // fast display
    {0x102B, 6, {3, 3, 3, 3, 3, 3}},                                  // network names and time
    {0x1033, 6, {3, 3, 3, 3, 3, 3}},                                  // network time
    {0x1039, 14, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 3, 1, 0, 0}},         // registration confirm
    {0x1041, 13, {0, 0, 0, 0, 0, 0, 0, 1, 0, 3, 1, 0, 0}},            // PLMN mode confirm
    {0x1051, 13, {0, 0, 0, 0, 0, 0, 0, 1, 0, 3, 1, 0, 0}},            // SIM refresh confirm
    {0x1052, 2, {0, 0}},                                              // SIM refresh error
    {0x106B, 13, {0, 0, 0, 0, 0, 0, 0, 1, 0, 3, 1, 0, 0}},            // registration state
    {0x1079, 14, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 3, 1, 0, 0}},         // switch-service confirm
};
// The supplementary-service primitives: the component type and the operation (or error)
// as bytes, then parameters of a length byte and bytes.
constexpr std::array<u8, GUF_MAX_PARAMETERS> ss_kinds() {
  std::array<u8, GUF_MAX_PARAMETERS> k{};
  for (u8& kind : k) kind = 3;
  k[0] = k[1] = 0;
  return k;
}
constexpr t_guf_Primitive a_guf_Ss[] = {
    {0x1B01, 23, ss_kinds()},  // facility confirm
    {0x1B03, 9, ss_kinds()},   // facility indication: the network's invoke
    {0x1B13, 0, {}},           // complete indication
};
// The call primitives of the call-manager router: transaction identifier first; numbers,
// subaddresses, compatibility lists and data as a length byte and bytes.
constexpr t_guf_Primitive a_guf_Call[] = {
    {0x1A11, 3, {0, 0, 0}},                                   // set-up confirm: transaction, cause select, cause
    {0x1A13, 13, {0, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}},   // set-up indication
    {0x1A3B, 3, {0, 3, 3}},                                   // connect active: number, subaddress
    {0x1A41, 4, {0, 0, 0, 3}},                                // disconnect confirm: ..., diagnostics
    {0x1A43, 4, {0, 0, 0, 3}},                                // disconnect indication
    {0x1A63, 3, {0, 0, 0}},                                   // DTMF send finished
    {0x1A69, 3, {0, 0, 0}},                                   // hold confirm
    {0x1A73, 4, {0, 0, 0, 3}},                                // information: kind, event, data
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

bool guf3_1CapiDecodeMsg(t_OperationType operation, const t_MsgHeader* message, t_guf_DecodeTable* table) {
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
    if (at >= end) return false;  // the message ends before its parameters do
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
