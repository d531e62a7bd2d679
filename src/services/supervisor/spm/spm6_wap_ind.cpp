// The WAP push indication, routed to the browser's network process.
#include <cstring>

#include "spm_wap_ind.h"
#include "supervisor/appi_ops.h"
#include "supervisor/rap.h"

namespace {
constexpr t_ProcessName kSpm = 43;
}  // namespace

void spm3_36SendAppiSmsReceiveMsgWapInd(const u8* data, u32 length, u16 reference, u8 total, u8 count) {
  auto* m = upv0_3NewMessage<t_spm_AppiReceiveMsgWapInd>();
  std::memset(m->s_MsgWAP.a_DataWap, 0xFF, sizeof m->s_MsgWAP.a_DataWap);
  const u32 n = length < sizeof m->s_MsgWAP.a_DataWap ? length : sizeof m->s_MsgWAP.a_DataWap;
  std::memcpy(m->s_MsgWAP.a_DataWap, data, n);
  m->s_MsgWAP.v_LengthWap = static_cast<u8>(n);
  m->s_MsgWAP.v_DatagramRefNo = reference;
  m->s_MsgWAP.v_TotalSegment = total;
  m->s_MsgWAP.v_SegmentCount = count;
  rap1_01SendAppiMessage(kSpm, 0, RAP_WNET, 0, APPI_SMS_RECEIVE_MSG_WAP_IND, m);
}
