// The handlers of dedicated mode (s_rrm_Es0, s_rrm_Es3, s_rrm_Wl3), of the assignment to
// a new channel (s_rrm_Ass, s_rrm_Asf) and of the way out of the connection: the normal
// release after CHANNEL RELEASE (s_rrm_Nro) and the loss of the link (s_rrm_Lro). See
// rrm_dedicated.h for the transitions.
//
// Invariants: the ciphering flags (ciphering_mode, ciph_cmd_received) are set only by an
// accepted CIPHERING MODE COMMAND or a completed assignment and are cleared whenever the
// connection ends, each end telling the user interface "not ciphered"; every way out of
// s_rrm_Nro and s_rrm_Lro ends in a reselection with reason 4 (back to idle).
#include <cstring>

#include "layer1/l1a.h"
#include "mm/as_exchange.h"
#include "platform/bus.h"
#include "rr/l2m_sap.h"
#include "rr/rr.h"
#include "rr/rr_sap.h"
#include "rrm_access.h"
#include "rrm_cells.h"
#include "rrm_dedicated.h"
#include "rrm_frame.h"
#include "rrm_l1req.h"
#include "rrm_states.h"
#include "rrm_sysinfo.h"
#include "trace/trace.h"

namespace {

constexpr u8 kCnCircuit = 2;

void take_input(t_FsmObject* obj) {
  p_rrm_InFsmMsgPtr = obj->v_TypeOfObj == RTK_OBJ_MESSAGE ? obj->u_ReceivedObj.p_MessageAddress : nullptr;
}

// {sapi, ...} bodies of LAPDm's confirmations and indications.
u8 in_sapi() {
  const t_MsgHeader* m = p_rrm_InFsmMsgPtr;
  if (m == nullptr || m->v_Length < 9) return 0xFF;
  return reinterpret_cast<const u8*>(m)[8];
}
u8 in_byte(u16 at, u8 absent) {
  const t_MsgHeader* m = p_rrm_InFsmMsgPtr;
  if (m == nullptr || m->v_Length <= at) return absent;
  return reinterpret_cast<const u8*>(m)[at];
}

// The RR message of the DL_DATA_IND being handled: from its protocol discriminator, as long
// as its length octet says and the message holds.
const u8* in_message(u16* length) {
  const t_MsgHeader* m = p_rrm_InFsmMsgPtr;
  *length = 0;
  if (m == nullptr || m->v_Length < 10) return nullptr;
  const u8* b = reinterpret_cast<const u8*>(m);
  const u16 room = u16(m->v_Length - 10);
  *length = b[9] < room ? b[9] : room;
  return b + 10;
}

// The PDU of an RR_DATA_REQ or RR_ABORT_REQ that RR does not keep.
void free_pdu() {
  const t_MsgHeader* m = p_rrm_InFsmMsgPtr;
  if (m == nullptr || m->v_Length < 16) return;
  const u8* b = reinterpret_cast<const u8*>(m);
  const u32 pdu = u32(b[8]) | u32(b[9]) << 8 | u32(b[10]) << 16 | u32(b[11]) << 24;
  if (pdu != 0 && pdu != 0xFFFFFFFF) RtkReleaseMemory(bus_ptr(pdu));
}

bool traffic_channel() {
  const u8 t = s_rrm_Assign.channel_description.channel_type;
  return t == RRM_CH_TCHF || t == RRM_CH_TCHH;
}

void ciphering_ended() {
  if (s_rrm_Flags.ciphering_mode || s_rrm_Flags.ciph_cmd_received) rrm55_04SendCiphIndToMMI(2);
  s_rrm_Flags.ciphering_mode = 0;
  s_rrm_Flags.ciph_cmd_received = 0;
  s_rrm_Flags.new_ciphering_mode = 0;
}

void mod_channel_req() {
  const T_assign_data& a = s_rrm_Assign;
  rrm50_01AllocMsgBuffer(sizeof(Ph_ModChannelReq_t));
  Ph_ModChannelReq_t r{};
  r.Tsc = 0xFF;
  r.Maio = a.channel_description.maio;
  r.Hsn = a.channel_description.hsn;
  r.MapConf = u8(rrm52_31L1ChannelMode(a.channel_mode) << 2);
  std::memcpy(r.AMRConf, a.amr_configuration, sizeof r.AMRConf);
  std::memcpy(rrm_Body(p_rrm_OutFsmMsgPtr), &r, sizeof r);
  rrm51_04PutMessageBuffer(L1_PROCESS, PH_MOD_CHANNEL_REQ);
}

void reestab_req() {
  rrm50_01AllocMsgBuffer(0);
  rrm51_04PutMessageBuffer(L1_PROCESS, PH_REESTAB_REQ);
}

// The link lost or released locally: SAPI 3 and SAPI 0 released locally, the loss is
// completed by LAPDm's confirmation in s_rrm_Lro.
const t_OperationDescriptor* local_release() {
  if (rrm_CurrentState() == s_rrm_Es3 || rrm_CurrentState() == s_rrm_Wl3) rrm53_03CreDlReleaseReq(1, 3);
  rrm51_02DeallocStoredMessage();
  rrm53_03CreDlReleaseReq(1, 0);
  return s_rrm_Lro;
}

// ---- the ciphering command -------------------------------------------------------------------------
void rrm56_76HandleCipheringModeCmd(const u8* msg) {
  const u8 sc = u8(msg[2] & 1);
  const u8 algo = u8((msg[2] >> 1) & 7);
  s_rrm_Flags.ciphering_mode = sc;
  if (sc != 0) s_rrm_Flags.ciph_cmd_received = 1;
  rrm50_01AllocMsgBuffer(sizeof(Ph_CipheringReq_t));
  Ph_CipheringReq_t r{};
  r.CiphMode = sc;
  r.CiphAlgo = algo;
  if (sc != 0) std::memcpy(r.CiphKey, a_rrm_Kc, sizeof r.CiphKey);
  std::memcpy(rrm_Body(p_rrm_OutFsmMsgPtr), &r, sizeof r);
  rrm51_04PutMessageBuffer(L1_PROCESS, PH_CIPHERING_REQ);
  rrm56_21CreCipherModeComplete(u8((msg[2] >> 4) & 1));
  rrm55_04SendCiphIndToMMI(sc != 0 ? 1 : 2);
  rrm50_02AllocMsgBufferNoExtraHeader(8);
  t_MsgHeader* m = p_rrm_OutFsmMsgPtr;
  p_rrm_OutFsmMsgPtr = nullptr;
  as01_03sendMsgASToNAS(RR_CIPH_IND, m);
  if (sc != 0) {
    tra1_3trace(RR_PROCESS, "ciphering started: A5/%u", algo + 1u);
  } else {
    tra1_3trace(RR_PROCESS, "ciphering not started");
  }
}

// The answer to a refused RR message, by its type.
void refuse(u8 type, const u8* msg, u16 length) {
  const u8 cause = v_rrm_RrCause;
  tra1_3trace(RR_PROCESS, "RR message 0x%02X refused, cause %u", type, cause);
  if (cause == RRM_CAUSE_ALGORITHM_NOT_RUN) return;
  if (v_rrm_StatusToBeSend != 0) {
    rrm56_25CreRrStatus(cause);
    return;
  }
  switch (type) {
    case RRM_MT_HANDOVER_COMMAND: rrm56_22CreHandoverFailure(cause); break;
    case RRM_MT_ASSIGNMENT_COMMAND: rrm56_19CreAssignFailure(cause); break;
    case RRM_MT_CHANNEL_MODE_MODIFY:
      if (length >= 5) rrm56_20CreChannelModeModifyAck(msg + 2, s_rrm_Assign.channel_mode);
      break;
    case RRM_MT_CIPHERING_MODE_COMMAND:
    case RRM_MT_RR_STATUS:
    case RRM_MT_CLASSMARK_ENQUIRY:
    case RRM_MT_FREQUENCY_REDEFINITION: rrm56_25CreRrStatus(cause); break;
    default: rrm56_25CreRrStatus(RRM_CAUSE_TYPE_UNKNOWN); break;
  }
}

// CHANNEL RELEASE: T3110, the GPRS resumption indication, the normal release of SAPI 0.
const t_OperationDescriptor* channel_release(const u8* msg, u16 length) {
  tra1_3trace(RR_PROCESS, "CHANNEL RELEASE, cause %u", length >= 3 ? msg[2] : 255);
  for (u16 at = 3; at < length; ++at) {
    if ((msg[at] & 0xF0) == 0xC0) v_rrm_GprsResumptionStatus = u8(msg[at] & 1);
  }
  if (rrm_CurrentState() == s_rrm_Es3 || rrm_CurrentState() == s_rrm_Wl3) rrm53_03CreDlReleaseReq(1, 3);
  rrm51_02DeallocStoredMessage();
  rrm51_09StartTimer(RRM_T3110);
  rrm53_03CreDlReleaseReq(0, 0);
  return s_rrm_Nro;
}

// An accepted RR message in Es0, Es3 or Wl3; the next state or null.
const t_OperationDescriptor* obey(const u8* msg, u16 length) {
  const u8 type = msg[1];
  switch (type) {
    case RRM_MT_CHANNEL_RELEASE: return channel_release(msg, length);
    case RRM_MT_CHANNEL_MODE_MODIFY: {
      T_channel_desc d{};
      rrm56_15ConvChannelDesc(msg + 2, &d);
      const T_channel_desc& now = s_rrm_Assign.channel_description;
      if (d.channel_type != now.channel_type || d.timeslot_no != now.timeslot_no || d.subchannel != now.subchannel ||
          d.hopping_chan != now.hopping_chan || (d.hopping_chan == 0 && d.arfcn != now.arfcn)) {
        tra1_3trace(RR_PROCESS, "CHANNEL MODE MODIFY names another channel: released");
        return local_release();
      }
      rrm56_33SaveChnModeModifyMessage(msg, length);
      mod_channel_req();
      rrm56_20CreChannelModeModifyAck(msg + 2, s_rrm_Assign.channel_mode);
      rrm54_11CreRrSyncInd(2);
      tra1_3trace(RR_PROCESS, "CHANNEL MODE MODIFY: mode 0x%02X", s_rrm_Assign.channel_mode);
      return nullptr;
    }
    case RRM_MT_RR_STATUS: return nullptr;
    case RRM_MT_CLASSMARK_ENQUIRY:
      if (!(length >= 5 && (msg[4] & 0x80) != 0)) rrm56_52CreClassmarkChangeMessage();
      return nullptr;
    case RRM_MT_CIPHERING_MODE_COMMAND: rrm56_76HandleCipheringModeCmd(msg); return nullptr;
    case RRM_MT_ASSIGNMENT_COMMAND:
      v_rrm_L1OnNewChannel = 0;
      rrm56_32SaveAssCmdMessage(msg, length);
      if (rrm_CurrentState() == s_rrm_Es3 || rrm_CurrentState() == s_rrm_Wl3) rrm53_03CreDlReleaseReq(1, 3);
      rrm53_05CreDlSuspendReq();
      return s_rrm_Ass;
    case RRM_MT_HANDOVER_COMMAND:
      v_rrm_L1OnNewChannel = 0;
      rrm56_35SaveHandoverCmdMessage(msg, length);
      if (rrm_CurrentState() == s_rrm_Es3 || rrm_CurrentState() == s_rrm_Wl3) rrm53_03CreDlReleaseReq(1, 3);
      rrm53_05CreDlSuspendReq();
      return s_rrm_Assign.sync_ind != 0 ? s_rrm_Syn : s_rrm_Asy;
    default:
      break;
  }
  if (type >= 0x0B && type <= 0x13) {
    rrm_Defense(0x0C0A0B00u | type);
    rrm56_25CreRrStatus(RRM_CAUSE_NOT_IN_STATE);
  } else {
    // PARTIAL RELEASE, and the frequency redefinition this handset does not carry out: not
    // implemented.
    rrm56_25CreRrStatus(RRM_CAUSE_TYPE_UNKNOWN);
  }
  return nullptr;
}

// A DL_DATA_IND in the channel-change states: non-RR messages go up, RR messages are not
// for this state.
void data_in_channel_change(bool answer) {
  u16 length = 0;
  const u8* msg = in_message(&length);
  if (msg == nullptr || length < 2) return;
  if (rrm56_31RrMessage() == 0) {
    rrm54_20SendRrDataInd(msg, u8(length));
    return;
  }
  if (!answer) return;
  const u8 t = msg[1];
  const bool known = t == RRM_MT_CHANNEL_RELEASE || t == RRM_MT_CHANNEL_MODE_MODIFY || t == RRM_MT_RR_STATUS ||
                     t == RRM_MT_CLASSMARK_ENQUIRY || t == RRM_MT_FREQUENCY_REDEFINITION ||
                     t == RRM_MT_HANDOVER_COMMAND || t == RRM_MT_ASSIGNMENT_COMMAND ||
                     t == RRM_MT_CIPHERING_MODE_COMMAND;
  rrm56_25CreRrStatus(known ? RRM_CAUSE_NOT_IN_STATE : RRM_CAUSE_TYPE_UNKNOWN);
}

// Back on the old channel: the assignment as it was.
const t_OperationDescriptor* restore_old_channel() {
  s_rrm_Assign = s_rrm_AssignBackup;
  if (s_rrm_Assign.channel_mode != 0x41) s_rrm_Flags.valid_amr_config = 0;
  s_rrm_Flags.new_ciphering_mode = s_rrm_Flags.ciphering_mode;
  tra1_3trace(RR_PROCESS, "back on the old channel");
  return s_rrm_Es0;
}

}  // namespace

// ---- s_rrm_Es0, s_rrm_Es3, s_rrm_Wl3 ---------------------------------------------------------------
const t_OperationDescriptor* rr11_01Es0_DL_DATA_IND(t_FsmObject* obj) {
  take_input(obj);
  u16 length = 0;
  const u8* msg = in_message(&length);
  if (msg == nullptr || length == 0) return nullptr;
  if (rrm56_31RrMessage() == 0) {
    rrm54_20SendRrDataInd(msg, u8(length));
    return nullptr;
  }
  if (length < 2) {
    rrm56_25CreRrStatus(RRM_CAUSE_INVALID_MANDATORY);
    return nullptr;
  }
  if (rrm56_27DcchCheck(msg, length) == 0) {
    if (msg[1] == RRM_MT_CHANNEL_RELEASE) return channel_release(msg, length);
    refuse(msg[1], msg, length);
    return nullptr;
  }
  return obey(msg, length);
}

const t_OperationDescriptor* rr11_02Es0_RR_DATA_REQ(t_FsmObject* obj) {
  take_input(obj);
  const t_MsgHeader* m = p_rrm_InFsmMsgPtr;
  if (m == nullptr || m->v_Length < 24) return nullptr;
  const u8* b = reinterpret_cast<const u8*>(m);
  if (rrm_CurrentState() == s_rrm_Es0 && b[15] == 9) {
    // SMS needs the SAPI 3 link first: the request waits for it.
    rrm51_02DeallocStoredMessage();
    RtkLinkMemory(p_rrm_InFsmMsgPtr);
    p_rrm_RrDataPtr = p_rrm_InFsmMsgPtr;
    rrm53_01CreDlEstablishReq(3);
    return s_rrm_Wl3;
  }
  rrm53_12SendDlDataReq();
  return nullptr;
}

const t_OperationDescriptor* rr24_01Wl3_DL_ESTABLISH_CNF(t_FsmObject* obj) {
  take_input(obj);
  if (in_sapi() == 0) return nullptr;
  rrm53_07CreStoredDlDataReq();
  return s_rrm_Es3;
}

const t_OperationDescriptor* rr11_03Es0_RR_ABORT_REQ(t_FsmObject* obj) {
  take_input(obj);
  const t_MsgHeader* m = p_rrm_InFsmMsgPtr;
  if (m == nullptr || m->v_Length < 16) return nullptr;
  const u8* b = reinterpret_cast<const u8*>(m);
  const u32 pdu = u32(b[8]) | u32(b[9]) << 8 | u32(b[10]) << 16 | u32(b[11]) << 24;
  const u16 pduLength = u16(b[12] | b[13] << 8);
  if (pdu != 0 && pdu != 0xFFFFFFFF && pduLength != 0) {
    // A message to send with the abort (MM's last word); the connection stays.
    if (pduLength <= L2M_L3_MAX) {
      rrm50_01AllocMsgBuffer(u16(2 + pduLength));
      u8* body = rrm_Body(p_rrm_OutFsmMsgPtr);
      body[0] = 0;
      body[1] = u8(pduLength);
      std::memcpy(body + 2, bus_ptr(pdu), pduLength);
      rrm51_04PutMessageBuffer(L2M_PROCESS, DL_DATA_REQ);
    }
    free_pdu();
    return nullptr;
  }
  free_pdu();
  v_rrm_Abort = 1;
  rrm51_09StartTimer(RRM_T3110);
  if (rrm_CurrentState() == s_rrm_Es3 || rrm_CurrentState() == s_rrm_Wl3) rrm53_03CreDlReleaseReq(1, 3);
  rrm51_02DeallocStoredMessage();
  rrm53_03CreDlReleaseReq(0, 0);
  return s_rrm_Nro;
}

const t_OperationDescriptor* rr11_04Es0_MDL_ERROR_IND(t_FsmObject* obj) {
  take_input(obj);
  if (rrm53_09ErrorForSapi0() == 0 || rrm53_08DataLinkRelNecessary() == 0) return nullptr;
  tra1_3trace(RR_PROCESS, "link error %u on SAPI 0: released locally", in_byte(9, 0));
  return local_release();
}

const t_OperationDescriptor* rr11_05Es0_DL_RELEASE_IND(t_FsmObject* obj) {
  take_input(obj);
  if (in_sapi() != 0) {
    if (rrm_CurrentState() != s_rrm_Es3) return nullptr;
    rrm54_10CreRrRelInd(12, 0, 0);
    return s_rrm_Es0;
  }
  return rr16_01Lro_DL_RELEASE_IND(obj);
}

const t_OperationDescriptor* rr11_06Es0_PH_ERROR_IND(t_FsmObject* obj) {
  take_input(obj);
  tra1_3trace(RR_PROCESS, "radio link failure");
  return local_release();
}

const t_OperationDescriptor* rr11_07Es0_DL_ESTABLISH_IND(t_FsmObject* obj) {
  take_input(obj);
  return in_sapi() != 0 ? s_rrm_Es3 : nullptr;
}

// SACCH system information while dedicated: kept for the neighbour lists; nothing to answer.
const t_OperationDescriptor* rr11_08Es0_DL_UNIT_DATA_IND(t_FsmObject* obj) {
  take_input(obj);
  return nullptr;
}

// Every measurement period: the MEASUREMENT REPORT on the SACCH.
const t_OperationDescriptor* rr11_09Es0_MPH_DEDI_MEASURE_IND(t_FsmObject* obj) {
  take_input(obj);
  const t_MsgHeader* m = p_rrm_InFsmMsgPtr;
  Ph_DediMeasInd_t ind{};
  if (m == nullptr || m->v_Length < sizeof(t_MsgHeader) + sizeof ind) return nullptr;
  std::memcpy(&ind, reinterpret_cast<const u8*>(m) + sizeof(t_MsgHeader), sizeof ind);
  rrm56_23CreMeasReport(ind);
  return nullptr;
}

// ---- s_rrm_Ass -------------------------------------------------------------------------------------------
const t_OperationDescriptor* rr05_01Ass_DL_SUSPEND_CNF(t_FsmObject* obj) {
  take_input(obj);
  rrm52_30CreDedicatedReq(s_rrm_Assign.ciph_mode, 0);
  return nullptr;
}

const t_OperationDescriptor* rr05_02Ass_PH_DEDICATED_CNF(t_FsmObject* obj) {
  take_input(obj);
  const t_MsgHeader* m = p_rrm_InFsmMsgPtr;
  Ph_DedicatedCnf_t c{};
  if (m == nullptr || m->v_Length < sizeof(t_MsgHeader) + sizeof c) return nullptr;
  std::memcpy(&c, reinterpret_cast<const u8*>(m) + sizeof(t_MsgHeader), sizeof c);
  if (c.Result != 0) {
    tra1_3trace(RR_PROCESS, "new channel failed (%u, cause %u): back to the old one", c.Result, c.Cause);
    rrm53_02CreDlReconnectReq(RRM_MT_ASSIGNMENT_FAILURE, c.Cause);
    return s_rrm_Asf;
  }
  v_rrm_CampedStatus = 6;
  if (s_rrm_Assign.ciph_mode != 2) rrm55_04SendCiphIndToMMI(s_rrm_Assign.ciph_mode == 1 ? 1 : 2);
  v_rrm_RrCause = 0;
  rrm53_04CreDlResumeReq(RRM_MT_ASSIGNMENT_COMPLETE);
  v_rrm_L1OnNewChannel = 1;
  return nullptr;
}

const t_OperationDescriptor* rr05_03Ass_DL_RESUME_CNF(t_FsmObject* obj) {
  take_input(obj);
  if (in_sapi() != 0) {
    rrm_Defense(0x0C050300);
    return nullptr;
  }
  v_rrm_LastEstabChannelType = s_rrm_Assign.channel_description.channel_type;
  v_rrm_AssignedChannelType = s_rrm_Assign.channel_description.channel_type;
  v_rrm_AssignedSubchannel = s_rrm_Assign.channel_description.subchannel;
  if (s_rrm_Assign.ciph_mode != 2) {
    s_rrm_Flags.ciphering_mode = s_rrm_Flags.new_ciphering_mode;
    if (s_rrm_Flags.ciphering_mode) s_rrm_Flags.ciph_cmd_received = 1;
  }
  rrm54_11CreRrSyncInd(0);
  tra1_3trace(RR_PROCESS, "assignment complete: channel type %u", s_rrm_Assign.channel_description.channel_type);
  return s_rrm_Es0;
}

const t_OperationDescriptor* rr05_04Ass_MDL_ERROR_IND(t_FsmObject* obj) {
  take_input(obj);
  if (rrm53_09ErrorForSapi0() == 0) {
    rrm_Defense(0x0C050500);
    return nullptr;
  }
  if (v_rrm_L1OnNewChannel == 0) return nullptr;
  reestab_req();
  return s_rrm_Asf;
}

const t_OperationDescriptor* rr05_05Ass_PH_ERROR_IND(t_FsmObject* obj) {
  take_input(obj);
  if (v_rrm_L1OnNewChannel != 0) {
    rrm53_05CreDlSuspendReq();
    return s_rrm_Asf;
  }
  return local_release();
}

const t_OperationDescriptor* rr05_06Ass_DL_DATA_IND(t_FsmObject* obj) {
  take_input(obj);
  data_in_channel_change(rrm_CurrentState() != s_rrm_Asf);
  return nullptr;
}

// ---- s_rrm_Syn, s_rrm_Asy, s_rrm_Aht, s_rrm_Hof: the handover ------------------------------------------
namespace {
// The target reached: it becomes the camped cell.
void rrm59_09SetCellChanged() {
  T_cell_info* target = rrm60_FindCell(v_rrm_HandoverArfcn);
  if (target == nullptr) {
    rrm_Defense(0x0C3B0300);
  } else {
    if (p_rrm_CampedCellPtr != nullptr && p_rrm_CampedCellPtr != target) {
      std::memcpy(target->lai, p_rrm_CampedCellPtr->lai, 3);
      v_rrm_LastCampedArfcn = p_rrm_CampedCellPtr->bcch_arfcn;
    }
    p_rrm_CampedCellPtr = target;
  }
  s_rrm_Flags.handover_occured = 1;
  s_rrm_Flags.decode_full_bcch = 1;
}

const t_OperationDescriptor* handover_done() {
  rrm59_09SetCellChanged();
  v_rrm_LastEstabChannelType = s_rrm_Assign.channel_description.channel_type;
  v_rrm_AssignedChannelType = s_rrm_Assign.channel_description.channel_type;
  v_rrm_AssignedSubchannel = s_rrm_Assign.channel_description.subchannel;
  if (s_rrm_Assign.ciph_mode != 2) s_rrm_Flags.ciphering_mode = s_rrm_Flags.new_ciphering_mode;
  rrm54_11CreRrSyncInd(0);
  tra1_3trace(RR_PROCESS, "handover complete: cell on %u", v_rrm_HandoverArfcn);
  return s_rrm_Es0;
}
}  // namespace

const t_OperationDescriptor* rr07_01Asy_DL_SUSPEND_CNF(t_FsmObject* obj) {
  take_input(obj);
  rrm52_30CreDedicatedReq(s_rrm_Assign.ciph_mode, 1);
  return nullptr;
}

// Layer 1 on the target channel: synchronised, HANDOVER COMPLETE at once; not, T3124 runs
// until PHYSICAL INFORMATION. A failure goes back to the old channel with HANDOVER FAILURE.
const t_OperationDescriptor* rr07_02Asy_PH_DEDICATED_CNF(t_FsmObject* obj) {
  take_input(obj);
  const t_MsgHeader* m = p_rrm_InFsmMsgPtr;
  Ph_DedicatedCnf_t c{};
  if (m == nullptr || m->v_Length < sizeof(t_MsgHeader) + sizeof c) return nullptr;
  std::memcpy(&c, reinterpret_cast<const u8*>(m) + sizeof(t_MsgHeader), sizeof c);
  if (c.Result != 0) {
    tra1_3trace(RR_PROCESS, "handover failed (%u, cause %u): back to the old channel", c.Result, c.Cause);
    rrm53_02CreDlReconnectReq(RRM_MT_HANDOVER_FAILURE, c.Cause);
    return s_rrm_Hof;
  }
  v_rrm_CampedStatus = 6;
  if (s_rrm_Assign.ciph_mode != 2) rrm55_04SendCiphIndToMMI(s_rrm_Assign.ciph_mode == 1 ? 1 : 2);
  v_rrm_L1OnNewChannel = 1;
  v_rrm_MobileTimeDiff = c.MobileTimeDiff;
  if (rrm_CurrentState() == s_rrm_Syn) {
    v_rrm_RrCause = 0;
    rrm53_04CreDlResumeReq(0x2C);
    return nullptr;
  }
  rrm51_09StartTimer(RRM_T3124);
  return nullptr;
}

const t_OperationDescriptor* rr07_03Asy_DL_UNIT_DATA_IND(t_FsmObject* obj) {
  take_input(obj);
  u16 length = 0;
  const u8* msg = in_message(&length);
  if (msg == nullptr || length < 2 || rrm56_31RrMessage() == 0 || msg[1] != RRM_MT_PHYSICAL_INFORMATION) return nullptr;
  if (v_rrm_L1OnNewChannel == 0 || rrm56_27DcchCheck(msg, length) == 0) {
    rrm_Defense(0x0C070600);
    return nullptr;
  }
  rrm51_10StopTimer(RRM_T3124);
  s_rrm_Assign.timing_advance = u8(msg[2] & 0x3F);
  rrm50_01AllocMsgBuffer(sizeof(Ph_HoEndReq_t));
  rrm_Body(p_rrm_OutFsmMsgPtr)[0] = s_rrm_Assign.timing_advance;
  rrm51_04PutMessageBuffer(L1_PROCESS, PH_HO_END_REQ);
  v_rrm_RrCause = 0;
  rrm53_04CreDlResumeReq(0x2C);
  return s_rrm_Aht;
}

const t_OperationDescriptor* rr07_05Asy_T3124_EXPIRED(t_FsmObject* obj) {
  take_input(obj);
  v_rrm_T3124Running = 0;
  tra1_3trace(RR_PROCESS, "T3124 expired: back to the old channel");
  reestab_req();
  return s_rrm_Hof;
}

const t_OperationDescriptor* rr07_06Asy_PH_ERROR_IND(t_FsmObject* obj) {
  take_input(obj);
  rrm51_10StopTimer(RRM_T3124);
  if (v_rrm_L1OnNewChannel != 0) {
    reestab_req();
    return s_rrm_Hof;
  }
  s_rrm_Assign = s_rrm_AssignBackup;
  return local_release();
}

const t_OperationDescriptor* rr08_01Aht_DL_RESUME_CNF(t_FsmObject* obj) {
  take_input(obj);
  if (in_sapi() != 0) {
    rrm_Defense(0x0C080100);
    return nullptr;
  }
  return handover_done();
}

const t_OperationDescriptor* rr08_02Aht_MDL_ERROR_IND(t_FsmObject* obj) {
  take_input(obj);
  if (rrm53_09ErrorForSapi0() == 0) {
    rrm_Defense(0x0C080200);
    return nullptr;
  }
  if (v_rrm_L1OnNewChannel == 0) return nullptr;
  reestab_req();
  return s_rrm_Hof;
}

const t_OperationDescriptor* rr08_03Aht_PH_ERROR_IND(t_FsmObject* obj) {
  take_input(obj);
  if (v_rrm_L1OnNewChannel == 0) {
    s_rrm_Assign = s_rrm_AssignBackup;
    return local_release();
  }
  rrm53_05CreDlSuspendReq();
  return s_rrm_Hof;
}

const t_OperationDescriptor* rr14_01Hof_DL_SUSPEND_CNF(t_FsmObject* obj) {
  take_input(obj);
  reestab_req();
  return nullptr;
}

const t_OperationDescriptor* rr14_02Hof_PH_REESTAB_CNF(t_FsmObject* obj) {
  take_input(obj);
  if (in_byte(8, 1) != 0) {
    s_rrm_Assign = s_rrm_AssignBackup;
    return local_release();
  }
  v_rrm_CampedStatus = 6;
  rrm53_02CreDlReconnectReq(RRM_MT_HANDOVER_FAILURE, RRM_CAUSE_PROTOCOL_ERROR);
  return nullptr;
}

namespace {

// Back on the old channel after a failed handover or assignment: the link is reconnected
// on SAPI 0 (another SAPI is reported with `defense`).
const t_OperationDescriptor* old_channel_reconnected(u32 defense) {
  if (in_sapi() != 0) {
    rrm_Defense(defense);
    return nullptr;
  }
  return restore_old_channel();
}

// The link fails while falling back: the old assignment is taken back and released locally
// (an error of another SAPI's link is reported with `defense`).
const t_OperationDescriptor* link_failure_while_falling_back(u32 defense) {
  if (p_rrm_InFsmMsgPtr != nullptr && p_rrm_InFsmMsgPtr->v_OperationType == MDL_ERROR_IND && in_sapi() != 0) {
    rrm_Defense(defense);
    return nullptr;
  }
  s_rrm_Assign = s_rrm_AssignBackup;
  return local_release();
}

}  // namespace

const t_OperationDescriptor* rr14_03Hof_DL_RECONNECT_CNF(t_FsmObject* obj) {
  take_input(obj);
  return old_channel_reconnected(0x0C0E0100);
}

const t_OperationDescriptor* rr14_04Hof_LINK_FAILURE(t_FsmObject* obj) {
  take_input(obj);
  return link_failure_while_falling_back(0x0C0E0300);
}

// ---- s_rrm_Asf -----------------------------------------------------------------------------------------
const t_OperationDescriptor* rr06_01Asf_DL_SUSPEND_CNF(t_FsmObject* obj) {
  take_input(obj);
  reestab_req();
  return nullptr;
}

const t_OperationDescriptor* rr06_02Asf_PH_REESTAB_CNF(t_FsmObject* obj) {
  take_input(obj);
  if (in_byte(8, 1) != 0) return local_release();
  v_rrm_CampedStatus = 6;
  rrm53_02CreDlReconnectReq(RRM_MT_ASSIGNMENT_FAILURE, RRM_CAUSE_PROTOCOL_ERROR);
  return nullptr;
}

const t_OperationDescriptor* rr06_03Asf_DL_RECONNECT_CNF(t_FsmObject* obj) {
  take_input(obj);
  return old_channel_reconnected(0x0C060100);
}

const t_OperationDescriptor* rr06_04Asf_LINK_FAILURE(t_FsmObject* obj) {
  take_input(obj);
  return link_failure_while_falling_back(0x0C060300);
}

// ---- s_rrm_Nro: the normal release -----------------------------------------------------------------------
const t_OperationDescriptor* rr18_01Nro_DL_RELEASE_IND(t_FsmObject* obj) {
  take_input(obj);
  if (rrm53_13RelIndForSapi0() == 0) return nullptr;
  rrm51_10StopTimer(RRM_T3110);
  ciphering_ended();
  if (p_rrm_InFsmMsgPtr->v_OperationType == DL_RELEASE_IND) {
    rrm54_02CreRrAbortInd(1);
    v_rrm_LocalReleaseFromL2 = 1;
    v_rrm_Abort = 0;
    return s_rrm_Lro;
  }
  if (v_rrm_Abort != 0) {
    rrm54_29CreRrAbortCnf();
  } else {
    rrm54_10CreRrRelInd(0, kCnCircuit, 0);
  }
  v_rrm_Abort = 0;
  tra1_3trace(RR_PROCESS, "connection released: back to idle");
  return rr34_ReselectAfterConnection(4);
}

const t_OperationDescriptor* rr18_02Nro_T3110_EXPIRED(t_FsmObject* obj) {
  take_input(obj);
  v_rrm_T3110Running = 0;
  rrm53_03CreDlReleaseReq(1, 0);
  return nullptr;
}

const t_OperationDescriptor* rr18_05Nro_MPH_ERROR_IND(t_FsmObject* obj) {
  take_input(obj);
  rrm53_03CreDlReleaseReq(1, 0);
  return nullptr;
}

// ---- s_rrm_Lro: the link lost ---------------------------------------------------------------------------
const t_OperationDescriptor* rr16_01Lro_DL_RELEASE_IND(t_FsmObject* obj) {
  take_input(obj);
  if (rrm53_13RelIndForSapi0() == 0) return nullptr;
  const bool local = p_rrm_InFsmMsgPtr->v_OperationType == DL_RELEASE_IND;
  rrm51_10StopTimer(RRM_T3110);
  rrm54_02CreRrAbortInd(0);
  v_rrm_LocalReleaseFromL2 = local ? 1 : 0;
  v_rrm_Abort = 0;
  if (traffic_channel()) rrm51_09StartTimer(RRM_T_CALL_DROP);
  ciphering_ended();
  if (!local) rrm52_14CreIdleReq(0);
  tra1_3trace(RR_PROCESS, "link lost%s", local ? " (released by LAPDm)" : "");
  return s_rrm_Lro;
}

const t_OperationDescriptor* rr16_02Lro_RrAbortRsp(t_FsmObject* obj) {
  take_input(obj);
  rrm51_10StopTimer(RRM_T_ESCAPE_LRO);
  if (v_rrm_LocalReleaseFromL2 != 0) {
    rrm51_09StartTimer(RRM_T_WAIT_FOR_L1A_CHANGE_MODE);
    return nullptr;
  }
  return rr34_ReselectAfterConnection(4);
}

// MM's request after the loss: the call re-establishment is not carried out by this handset,
// so MM is told that it failed; any other request is a leftover and is dropped.
const t_OperationDescriptor* rr16_03Lro_RR_DATA_REQ(t_FsmObject* obj) {
  take_input(obj);
  const u8 service = in_byte(16, 255);
  free_pdu();
  if (service == 255) return nullptr;
  if (service != 19) {
    rrm54_10CreRrRelInd(4, kCnCircuit, 0);
    return nullptr;
  }
  rrm51_10StopTimer(RRM_T_ESCAPE_LRO);
  rrm51_10StopTimer(RRM_T_WAIT_FOR_L1A_CHANGE_MODE);
  rrm54_10CreRrRelInd(3, kCnCircuit, 0);
  return rr34_ReselectAfterConnection(4);
}

const t_OperationDescriptor* rr16_06Lro_T_RRM_WAIT_FOR_L1A_CHANGE_MODE(t_FsmObject* obj) {
  take_input(obj);
  v_rrm_TimerWaiL1ChangeModeRunning = 0;
  return rr34_ReselectAfterConnection(4);
}

const t_OperationDescriptor* rr16_11Lro_RrAbortReq(t_FsmObject* obj) {
  take_input(obj);
  free_pdu();
  return nullptr;
}

const t_OperationDescriptor* rr16_99Lro_T_RRM_ESCAPE_LRO(t_FsmObject* obj) {
  take_input(obj);
  v_rrm_TimerEscapeLroRunning = 0;
  rrm_Defense(0x0C100C00);
  return rr34_ReselectAfterConnection(4);
}
