// The WAP push indication the classifier sends to the browser's network process. Its
// operation code belongs to the routing configuration's header, which this header keeps
// apart from the supervisor's own codes.
#pragma once

#include "base/types.h"
#include "supervisor/upv_lib.h"

struct t_spm_MsgWAP {
  u8 v_LengthWap;
  u8 a_DataWap[160];  // unused bytes 0xFF
  u16 v_DatagramRefNo;
  u8 v_TotalSegment;
  u8 v_SegmentCount;
};
struct t_spm_AppiReceiveMsgWapInd {
  t_upv_AppiMsgHeader s_Header;
  t_spm_MsgWAP s_MsgWAP;
};

// Sends APPI_SMS_RECEIVE_MSG_WAP_IND with `length` bytes of `data` (at most 160 kept).
void spm3_36SendAppiSmsReceiveMsgWapInd(const u8* data, u32 length, u16 reference, u8 total, u8 count);
