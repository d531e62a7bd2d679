// The SMS application's user-data header decoder: what the supervisor and the message
// lists read from a header (concatenation, ports, special-message indication).
//
// The header arrives as raw user data: byte 0 the TP-UDL, byte 1 the UDHL, then the
// elements {IEI, length, data}. The bytes come from the network or the SIM: every length
// is checked against the header and against the bytes the caller holds before it is read.
#pragma once

#include "base/types.h"

// Bits of t_SmsUdhDecode::flags: which element kinds the header held.
constexpr u16 SMS_UDH_CONCAT8 = 0x0001;
constexpr u16 SMS_UDH_SPECIAL_IND = 0x0002;
constexpr u16 SMS_UDH_PORT8 = 0x0004;
constexpr u16 SMS_UDH_PORT16 = 0x0008;
constexpr u16 SMS_UDH_CONCAT16 = 0x0040;
constexpr u16 SMS_UDH_WCMP = 0x0080;
constexpr u16 SMS_UDH_SOS = 0x0200;

struct t_SmsUdhDecode {
  u16 flags;
  u16 ref_num;      // concatenation reference
  u8 max_num;       // parts in the message
  u8 seq_num;       // this part's number
  u16 dest_port;
  u16 source_port;
  u8 msg_wait_ind;  // first octet of a voice special-message indication
  u8 msg_count[4];  // messages waiting, by indication type
};

// Walks the header of `user_data` (raw form, `size` bytes held) into `out` (cleared
// first). An element that runs past the header or past the bytes held ends the walk.
// Returns 1 when the walk ended exactly at the header's end, else 0.
u8 sms2_34DecodeSmsUdh(t_SmsUdhDecode* out, const u8* user_data, u32 size);
