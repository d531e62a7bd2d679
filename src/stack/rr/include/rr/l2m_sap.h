// The data-link service of L2M (LAPDm, process 1, task 2) as RR uses it: instance 0 carries
// SAPI 0, instance 1 SAPI 3. RR sends the requests; L2M answers RR (process 3, instance 0)
// with the confirmations and indications. Every message is the kernel header, then the body
// named beside it. Layer 1 hands L2M the received frames as PH_DATA_IND and takes the uplink
// frames from its transmit queues (layer1/l1a.h).
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"

enum : t_OperationType {
  DL_CONNECT_REQ = 0x0100,                  // no body: the instance starts afresh
  DL_RECONNECT_REQ = 0x0108,                // t_l3_chn_msg
  DL_RECONNECT_CNF = 0x0109,                // {sapi}
  DL_ESTABLISH_REQ = 0x0110,                // t_l3_chn_msg; length 0: SABM without information
  DL_ESTABLISH_CNF = 0x0111,                // {sapi}
  DL_ESTABLISH_IND = 0x0113,                // {sapi}
  DL_RELEASE_REQ = 0x0118,                  // {sapi, mode}: mode 0 by DISC, else local
  DL_RELEASE_CNF = 0x0119,                  // {sapi}
  DL_RELEASE_IND = 0x011B,                  // {sapi}
  MDL_RELEASE_REQ = 0x0120,                 // no body: local release
  DL_SUSPEND_REQ = 0x0128,                  // no body
  DL_SUSPEND_CNF = 0x0129,                  // empty body
  DL_UNIT_DATA_REQ = 0x0130,                // t_l3_message, at most 18 octets
  DL_UNIT_DATA_IND = 0x0133,                // {sapi, L, the 21 octets after the length octet}
  DL_DATA_REQ = 0x0138,                     // t_l3_message
  DL_DATA_IND = 0x013B,                     // t_l3_message, the reassembled message
  DL_RESUME_REQ = 0x0140,                   // t_l3_chn_msg
  DL_RESUME_CNF = 0x0141,                   // {sapi}
  MDL_ERROR_IND = 0x014B,                   // {sapi, cause}
  DL_UNIT_DATA_SHORT_HEADER_REQ = 0x0150,   // t_ShortHeaderUnitDataMsg
  DL_SHORT_HEADER_UNIT_DATA_IND = 0x0153,   // t_ShortHeaderUnitDataMsg, v_Length 21
};

constexpr u8 L2M_L3_MAX = 251;  // longest layer-3 message the link carries

// Channel types (T_channel_type): the low nibble of t_l3_chn_msg's first octet.
typedef u8 T_channel_type;
constexpr T_channel_type L2M_CHAN_SACCH = 1;
constexpr T_channel_type L2M_CHAN_SDCCH = 2;
constexpr T_channel_type L2M_CHAN_FACCH_F = 3;
constexpr T_channel_type L2M_CHAN_FACCH_H = 4;

struct t_l3_chn_msg {
  u8 chan_sapi;  // channel type in the low nibble, SAPI in the high nibble
  u8 length;
  u8 msg[L2M_L3_MAX];
};
struct t_l3_message {
  u8 sapi;
  u8 length;
  u8 msg[L2M_L3_MAX];
};
struct t_ShortHeaderUnitDataMsg {
  u8 v_Length;
  u8 a_Msg[23];
};

// MDL_ERROR_IND causes.
enum : u8 {
  L2M_MDL_T200_EXHAUSTED = 1,
  L2M_MDL_UNSOLICITED_UA = 3,
  L2M_MDL_UNSOLICITED_DM_F1 = 4,
  L2M_MDL_DM_OR_NO_FIFO = 5,
  L2M_MDL_SUPERVISORY_F1 = 6,
  L2M_MDL_SEQUENCE_ERROR = 7,
  L2M_MDL_U_FRAME = 8,
  L2M_MDL_S_FRAME = 9,
  L2M_MDL_M_BIT = 10,
  L2M_MDL_I_FRAME_LENGTH = 11,
  L2M_MDL_FRAME_NOT_IMPLEMENTED = 12,
  L2M_MDL_CONTENTION_LOST = 16,
};
