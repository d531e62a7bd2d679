// RR's use of LAPDm's DL service (see rr/l2m_sap.h): which instance gets a request (0 for
// SAPI 0, 1 for SAPI 3), the LAPDm channel type of the assigned channel, the bodies RR
// builds, and the small tests RR applies to LAPDm's confirmations and indications. Runs in
// RR's task; every request is a kernel message to L2M (process 1).
#include <cstring>

#include "mm/guf_common.h"
#include "platform/bus.h"
#include "rr/l2m_sap.h"
#include "rr/rr.h"
#include "rr/rr_sap.h"
#include "rrm_access.h"
#include "rrm_frame.h"
#include "rrm_sysinfo.h"
#include "trace/trace.h"

u8 v_rrm_RrCause;
u32 v_rrm_MobileTimeDiff;

namespace {

constexpr u8 kHalfRate = GUF_CODEC_HR1 | GUF_CODEC_AMR_HR;
constexpr u8 kHandoverComplete = 0x2C;

u16 instance_of(u8 sapi) { return u16(L2M_PROCESS | (sapi == 0 ? 0 : 1) << 8); }

// The body of the message being handled (past its header), when it holds `least` octets.
const u8* in_body(u16 least) {
  const t_MsgHeader* m = p_rrm_InFsmMsgPtr;
  if (m == nullptr || m->v_Length < sizeof(t_MsgHeader) + least) return nullptr;
  return rrm_Body(p_rrm_InFsmMsgPtr);
}

// {channel type, length, message} to instance 0.
void chn_msg(t_OperationType op, u8 channelType, const u8* msg, u8 length) {
  rrm50_01AllocMsgBuffer(u16(2 + length));
  u8* body = rrm_Body(p_rrm_OutFsmMsgPtr);
  body[0] = channelType;
  body[1] = length;
  std::memcpy(body + 2, msg, length);
  rrm51_04PutMessageBuffer(instance_of(0), op);
}

void data_req(u8 sapi, const u8* msg, u8 length) {
  rrm50_01AllocMsgBuffer(u16(2 + length));
  u8* body = rrm_Body(p_rrm_OutFsmMsgPtr);
  body[0] = sapi;
  body[1] = length;
  std::memcpy(body + 2, msg, length);
  rrm51_04PutMessageBuffer(instance_of(sapi), DL_DATA_REQ);
}

}  // namespace

u8 rrm53_ChannelTypeOf(u8 rrChannelType) {
  switch (rrChannelType) {
    case RRM_CH_SDCCH4:
    case RRM_CH_SDCCH8: return L2M_CHAN_SDCCH;
    case RRM_CH_TCHH: return guf5_17IsCodecSupported(kHalfRate) ? L2M_CHAN_FACCH_H : L2M_CHAN_FACCH_F;
    default: return L2M_CHAN_FACCH_F;
  }
}

u8 rrm53_MscRelease() { return u8(a_rrm_CampedSysinfo[RRM_ROW_SI3][10] >> 7); }

void rrm53_EstablishWith(const u8* msg, u8 length) {
  const u8 type = s_rrm_Assign.channel_description.channel_type;
  v_rrm_LastEstabChannelType = type;
  chn_msg(DL_ESTABLISH_REQ, rrm53_ChannelTypeOf(type), msg, length);
}

void rrm53_01CreDlEstablishReq(u8 sapi) {
  if (sapi != 0) {
    const u8 t = v_rrm_LastEstabChannelType;
    rrm50_01AllocMsgBuffer(2);
    u8* body = rrm_Body(p_rrm_OutFsmMsgPtr);
    body[0] = t == RRM_CH_SDCCH4 || t == RRM_CH_SDCCH8 ? 0x32 : 0x31;
    body[1] = 0;
    rrm51_04PutMessageBuffer(instance_of(3), DL_ESTABLISH_REQ);
    return;
  }
  t_MsgHeader* kept = p_rrm_Layer3MessagePtr;
  if (kept == nullptr || kept->v_Length < 24) return;
  const u8* m = reinterpret_cast<const u8*>(kept);
  const u32 pdu = u32(m[8]) | u32(m[9]) << 8 | u32(m[10]) << 16 | u32(m[11]) << 24;
  const u16 pduLength = u16(m[12] | m[13] << 8);
  if (pdu == 0 || pdu == 0xFFFFFFFF || pduLength < 2 || pduLength > L2M_L3_MAX) return;
  u8 msg[L2M_L3_MAX];
  std::memcpy(msg, static_cast<const u8*>(bus_ptr(pdu)) + m[14], pduLength);
  v_rrm_SendStateModulo = rrm53_MscRelease();
  if (v_rrm_SendStateModulo == 0) msg[1] = u8(msg[1] & 0x7F);  // one-bit N(SD) for an older MSC
  rrm53_EstablishWith(msg, u8(pduLength));
  if (s_rrm_Flags.imm_ass_repeated) rrm51_02DeallocStoredMessage();
}

void rrm53_02CreDlReconnectReq(u8 messageType, u8 cause) {
  rrm51_10StopTimer(RRM_T3124);
  const u8 msg[3] = {0x06, messageType, cause};
  chn_msg(DL_RECONNECT_REQ, rrm53_ChannelTypeOf(v_rrm_LastEstabChannelType), msg, 3);
}

void rrm53_16ConvMobTimeDiff(u8* out3) {
  out3[0] = u8(v_rrm_MobileTimeDiff >> 16);
  out3[1] = u8(v_rrm_MobileTimeDiff >> 8);
  out3[2] = u8(v_rrm_MobileTimeDiff);
}

void rrm53_04CreDlResumeReq(u8 messageType) {
  u8 msg[8] = {0x06, messageType, v_rrm_RrCause};
  u8 length = 3;
  if (messageType == kHandoverComplete && s_rrm_Assign.rot != 0) {
    msg[3] = 0x77;  // Mobile Observed Time Difference
    msg[4] = 3;
    rrm53_16ConvMobTimeDiff(msg + 5);
    length = 8;
  }
  chn_msg(DL_RESUME_REQ, rrm53_ChannelTypeOf(s_rrm_Assign.channel_description.channel_type), msg, length);
}

void rrm53_05CreDlSuspendReq() {
  rrm50_01AllocMsgBuffer(0);
  rrm51_04PutMessageBuffer(instance_of(0), DL_SUSPEND_REQ);
}

void rrm53_03CreDlReleaseReq(u8 mode, u8 sapi) {
  rrm50_01AllocMsgBuffer(2);
  u8* body = rrm_Body(p_rrm_OutFsmMsgPtr);
  body[0] = sapi == 0 ? 0 : 3;
  body[1] = mode;
  rrm51_04PutMessageBuffer(instance_of(sapi), DL_RELEASE_REQ);
}

void rrm53_07CreStoredDlDataReq() {
  t_MsgHeader* kept = p_rrm_RrDataPtr;
  p_rrm_RrDataPtr = nullptr;
  if (kept == nullptr) return;
  const u8* m = reinterpret_cast<const u8*>(kept);
  if (kept->v_Length >= 24) {
    const u32 pdu = u32(m[8]) | u32(m[9]) << 8 | u32(m[10]) << 16 | u32(m[11]) << 24;
    const u16 length = u16(m[12] | m[13] << 8);
    if (pdu != 0 && pdu != 0xFFFFFFFF) {
      if (length <= L2M_L3_MAX) data_req(3, static_cast<const u8*>(bus_ptr(pdu)) + m[14], u8(length));
      RtkReleaseMemory(bus_ptr(pdu));
    }
  }
  RtkReleaseMemory(kept);
}

void rrm53_12SendDlDataReq() {
  const t_MsgHeader* in = p_rrm_InFsmMsgPtr;
  if (in == nullptr || in->v_Length < 24) return;
  const u8* m = reinterpret_cast<const u8*>(in);
  const u32 pdu = u32(m[8]) | u32(m[9]) << 8 | u32(m[10]) << 16 | u32(m[11]) << 24;
  if (pdu == 0 || pdu == 0xFFFFFFFF) return;
  u8* p = static_cast<u8*>(bus_ptr(pdu));
  const u16 length = u16(m[12] | m[13] << 8);
  u8 sapi = 0;
  if (in->v_OperationType == RR_DATA_REQ) {
    switch (m[15]) {
      case 9: sapi = 3; break;  // SMS
      case 3:
      case 5:
      case 0x0B: sapi = 0; break;
      default:
        rrm_Defense(0x0C350C00u | m[15]);
        RtkReleaseMemory(p);
        return;
    }
  }
  if (length >= 2 && length <= L2M_L3_MAX) {
    u8 msg[L2M_L3_MAX];
    std::memcpy(msg, p + m[14], length);
    if (sapi == 0 && v_rrm_SendStateModulo == 0) msg[1] = u8(msg[1] & 0x7F);
    if (v_rrm_SendStateModulo > 1) rrm_Defense(0x0C350C00u | v_rrm_SendStateModulo);
    data_req(sapi, msg, u8(length));
  }
  RtkReleaseMemory(p);
}

// ---- tests on the message being handled: {SAPI, cause} after the header -------------------------
u8 rrm53_08DataLinkRelNecessary() {
  const u8* b = in_body(2);
  return b != nullptr && (b[1] == 1 || b[1] == 5 || b[1] == 7) ? 1 : 0;
}
u8 rrm53_09ErrorForSapi0() {
  const u8* b = in_body(1);
  return b != nullptr && b[0] == 0 ? 1 : 0;
}
u8 rrm53_13RelIndForSapi0() { return rrm53_09ErrorForSapi0(); }
u8 rrm53_11EstIndForSapi3() {
  const u8* b = in_body(1);
  return b != nullptr && b[0] != 0 ? 1 : 0;
}
u8 rrm53_14RelIndForSapi3() { return rrm53_11EstIndForSapi3(); }
u8 rrm53_10EstCnfForSapi0() {
  if (rrm53_09ErrorForSapi0() == 0) return 0;
  v_rrm_LastEstabChannelType = s_rrm_Assign.channel_description.channel_type;
  return 1;
}
u8 rrm53_17ContentionError() {
  const u8* b = in_body(2);
  return b != nullptr && b[1] == L2M_MDL_CONTENTION_LOST ? 1 : 0;
}
