// The random access and the wait for the main signalling link: the camped states' start of
// an access (MM's first RR_DATA_REQ, a paging for the handset), the access state s_rrm_Wac
// and s_rrm_Wl0.
//
//   s_rrm_Idl / s_rrm_Emi --RR_DATA_REQ or paging--> s_rrm_Wac   (PH_FULL_CCCH_REQ with bursts)
//   s_rrm_Wac: PH_ALOHA_IND   a request reference kept; after the last burst T3126 runs
//              IMMEDIATE ASSIGNMENT for us  --PH_DEDICATED_REQ--> s_rrm_Wl0
//              IMMEDIATE ASSIGNMENT REJECT  T3122 (wait indication), T3126, access barred
//              T3126 expiry  one RR_RELEASE_IND to MM (unless a paging is answered); idle
//                            after a reject, else a reselection
//   s_rrm_Wl0: PH_DEDICATED_CNF  DL_CONNECT_REQ, then SABM with MM's message or PAGING RESPONSE
//              DL_ESTABLISH_CNF  --> s_rrm_Es0 (a paging answered: RR_PAGING_IND to MM)
//              MDL_ERROR_IND 16  (contention lost) once: the access again; twice: released
//
// Invariant while in s_rrm_Wac and s_rrm_Wl0: p_rrm_Layer3MessagePtr holds MM's request
// (its PDU included) unless a paging is answered; every way out of the two states either
// hands it to LAPDm or releases it with exactly one RR_RELEASE_IND.
#include <cstring>

#include "layer1/l1a.h"
#include "mm/as_exchange.h"
#include "mm/lint_cap.h"
#include "platform/bus.h"
#include "rr/l2m_sap.h"
#include "rr/rr.h"
#include "rr/rr_sap.h"
#include "rrm_access.h"
#include "rrm_cells.h"
#include "rrm_dedicated.h"
#include "rrm_frame.h"
#include "rrm_l1req.h"
#include "rrm_lists.h"
#include "rrm_states.h"
#include "rrm_sysinfo.h"
#include "trace/trace.h"

namespace {

constexpr u8 kCnCircuit = 2;
u8 s_CampedStatusBefore = 1;  // the camped status the access started from

void take_input(t_FsmObject* obj) {
  p_rrm_InFsmMsgPtr = obj->v_TypeOfObj == RTK_OBJ_MESSAGE ? obj->u_ReceivedObj.p_MessageAddress : nullptr;
}

const u8* in_bytes(u16 least) {
  const t_MsgHeader* m = p_rrm_InFsmMsgPtr;
  if (m == nullptr || m->v_Length < least) return nullptr;
  return reinterpret_cast<const u8*>(m);
}

// The PDU of an RR_DATA_REQ that is not kept is RR's to free (the kernel frees the message).
void free_pdu(const u8* m) {
  const u32 pdu = u32(m[8]) | u32(m[9]) << 8 | u32(m[10]) << 16 | u32(m[11]) << 24;
  if (pdu != 0 && pdu != 0xFFFFFFFF) RtkReleaseMemory(bus_ptr(pdu));
}

void stop_bursts() {
  rrm50_01AllocMsgBuffer(0);
  rrm51_04PutMessageBuffer(L1_PROCESS, PH_STOP_RACH_REQ);
}

bool paging_answer() { return rrm59_07PagingPerformed() != 0; }

// MM's request released with its RR_RELEASE_IND (none for a paging answer).
void release_request(u8 reason, u8 waitActInd) {
  if (!paging_answer()) rrm54_10CreRrRelInd(reason, kCnCircuit, waitActInd);
  rrm51_02DeallocStoredMessage();
}

void full_ccch_req() {
  const T_cell_info* cell = p_rrm_CampedCellPtr;
  rrm50_01AllocMsgBuffer(sizeof(Ph_FullCcchReq_t));
  Ph_FullCcchReq_t r{};
  u8 multiframe = 0, block = 0;
  rrm52_PagingIndexes(&multiframe, &block, &r.CchCnfGrp);
  r.BsAgBlkRes = v_rrm_BsAgBlksRes;
  r.RachParam = u8(v_rrm_MaxRetrans << 6 | v_rrm_TxInteger << 2);
  r.RandSize = s_rrm_Access.random_size;
  r.AccessBurstData = s_rrm_Access.establish_reason;
  r.SendRach = 1;
  r.AccessBurstType = 0;
  r.RachPw = cell != nullptr ? u8(cell->ms_txpwr_max_cch & 0x1F) : 0;
  std::memcpy(rrm_Body(p_rrm_OutFsmMsgPtr), &r, sizeof r);
  rrm51_04PutMessageBuffer(L1_PROCESS, PH_FULL_CCCH_REQ);
}

// A new random access with the cause in s_rrm_Access.
const t_OperationDescriptor* start_access() {
  if (v_rrm_CampedStatus != 6) s_CampedStatusBefore = v_rrm_CampedStatus;
  s_rrm_Flags.assign_rej_received = 0;
  s_rrm_Access.ra_retrans_counter = 0;
  std::memset(s_rrm_Access.request_reference, 0xFF, sizeof s_rrm_Access.request_reference);
  v_rrm_MaxRetransLevel = 0;
  const u8* rach = rrm57_RachControl(a_rrm_CampedSysinfo[RRM_ROW_SI3]);
  if (rach != nullptr) rrm59_11RachData(rach);
  rrm51_10StopTimer(RRM_T_DECODE_FULL_BCCH);
  full_ccch_req();
  tra1_3trace(RR_PROCESS, "random access: cause 0x%02X, %u random bits, MAX_RETRANS %u, Tx-integer %u",
              s_rrm_Access.establish_reason, s_rrm_Access.random_size, v_rrm_MaxRetrans, v_rrm_TxInteger);
  return s_rrm_Wac;
}

// Back to the camped state the access started from.
const t_OperationDescriptor* back_to_idle() {
  v_rrm_CampedStatus = s_CampedStatusBefore;
  const bool limited = v_rrm_CampedStatus == 2;
  rrm52_14CreIdleReq(limited ? 1 : 0);
  if (!limited) rrm51_09StartTimer(RRM_T_DECODE_FULL_BCCH);
  return limited ? s_rrm_Emi : s_rrm_Idl;
}

const t_OperationDescriptor* reselect(u8 reason) {
  v_rrm_CampedStatus = s_CampedStatusBefore;
  return rr02_03InitCellRes(reason);
}

// The pattern of an answer to paging by the paging's channel needed (0 any, 1 SDCCH, 2
// TCH/F, 3 TCH/H or TCH/F).
void paging_cause(u8 channelNeeded) {
  s_rrm_Access.establish_reason = channelNeeded == 1   ? 17
                                  : channelNeeded == 2 ? RRM_EST_PAGING_TCHF
                                  : channelNeeded == 3 ? RRM_EST_PAGING_DUAL
                                                       : RRM_EST_PAGING_ANY;
  s_rrm_Access.random_size = channelNeeded == 0 ? 5 : 4;
  v_rrm_CmServiceType = 255;
}

// MM's first request in a camped state: kept and answered by a random access; 1 when the
// access started (the message is then RR's).
bool take_mm_request(const u8* m, bool emergencyOnly) {
  const u16 length = p_rrm_InFsmMsgPtr->v_Length;
  const bool emergency = m[15] == 5 && m[16] == 0x14;
  if (emergency ? rrm58_10EmergencyCallAllowed() == 0 : (emergencyOnly || rrm58_01AccessAllowed() == 0)) {
    if (!emergency && !emergencyOnly) s_rrm_Flags.ms_class_not_allowed = 1;
    rrm54_10CreRrRelInd(emergency || !emergencyOnly ? 10 : 3, kCnCircuit, 0);
    free_pdu(m);
    return false;
  }
  s_rrm_Access.establish_reason = 0xFFFF;
  rrm56_56SaveEstablishReasonFromMM(m, length);
  if (s_rrm_Access.establish_reason == 0xFFFF) {
    free_pdu(m);
    return false;
  }
  rrm51_02DeallocStoredMessage();
  RtkLinkMemory(p_rrm_InFsmMsgPtr);  // kept past the handler: p_rrm_Layer3MessagePtr
  p_rrm_Layer3MessagePtr = p_rrm_InFsmMsgPtr;
  s_rrm_Flags.imm_ass_repeated = 0;
  return true;
}

}  // namespace

void rrm52_30CreDedicatedReq(u8 ciphMode, u8 handover) {
  const T_assign_data& a = s_rrm_Assign;
  const T_channel_desc& d = a.channel_description;
  rrm50_01AllocMsgBuffer(sizeof(Ph_DedicatedReq_t));
  Ph_DedicatedReq_t r{};
  r.Arfcn = handover != 0                  ? v_rrm_HandoverArfcn
            : p_rrm_CampedCellPtr != nullptr ? p_rrm_CampedCellPtr->bcch_arfcn
                                             : RRM_ARFCN_END;
  r.StartTime = 0xFFFF;
  if (a.starting_time.start_time_present != 0) {
    const u32 t1 = a.starting_time.n32, t3 = a.starting_time.n51, t2 = a.starting_time.n26;
    r.StartTime = u16((51u * ((t3 + 26u - t2 % 26u) % 26u) + t3 + 51u * 26u * t1) % 42432u);
  }
  r.TimeSlot = d.timeslot_no;
  r.MapConf = u8((d.channel_type == RRM_CH_TCHF   ? L1_MAP_TRAFFIC
                  : d.channel_type == RRM_CH_TCHH ? L1_MAP_TRAFFIC | L1_MAP_HALF
                                                  : 0) |
                 rrm52_31L1ChannelMode(a.channel_mode) << 2);
  r.Scn = d.subchannel;
  r.TimAdv = a.timing_advance;
  r.TxPower = a.txpwr;
  r.ActMode = u8((v_rrm_Dtx != 0 ? L1_ACT_DTX : 0) | (v_rrm_PowerControl != 0 ? L1_ACT_POWER_CONTROL : 0));
  if (handover != 0) {
    r.ActMode = u8(r.ActMode | (a.sync_ind & L1_ACT_SYNC_MASK) | (a.atc == 0 ? 1 : 0) << 5 | a.nci << 3);
    r.HandoRef = a.ho_access;
  }
  r.Rlt = v_rrm_RadioLinkTimeOut;
  r.Tsc = d.tsc;
  r.CiphMode = ciphMode;
  if (ciphMode == 1) {
    r.CiphAlgo = a.ciph_algo;
    std::memcpy(r.CiphKey, a_rrm_Kc, sizeof r.CiphKey);
  }
  r.Freq.Maio = d.maio;
  r.Freq.Hsn = d.hsn;
  r.Freq.NbFreq = a.ma.rf_chan_cnt;
  r.Freq.FreqBand = a.ma.frequency_band;
  for (u8 i = 0; i < a.ma.rf_chan_cnt && i < L1_MA_MAX; ++i) r.Freq.Ma[i] = a.ma.rf_chan_no[i];
  r.FreqBefore.Maio = 0xFF;
  std::memcpy(rrm_Body(p_rrm_OutFsmMsgPtr), &r, sizeof r);
  rrm51_04PutMessageBuffer(L1_PROCESS, PH_DEDICATED_REQ);
  tra1_3trace(RR_PROCESS, "dedicated channel: channel type %u, sub-channel %u, timeslot %u, ARFCN %u, TA %u",
              d.channel_type, d.subchannel, d.timeslot_no, a.ma.rf_chan_no[0], a.timing_advance);
}


u8 rrm52_31L1ChannelMode(u8 mode) { return mode == 0x01 || mode == 0x21 || mode == 0x41 ? 1 : 0; }

const t_OperationDescriptor* rr34_ReselectAfterConnection(u8 reason) { return reselect(reason); }

// ---- camped states ------------------------------------------------------------------------------
const t_OperationDescriptor* rr15_03Idl_RR_DATA_REQ(t_FsmObject* obj) {
  take_input(obj);
  const u8* m = in_bytes(24);
  if (m == nullptr) return nullptr;
  return take_mm_request(m, false) ? start_access() : nullptr;
}

const t_OperationDescriptor* rr10_04Emi_RR_DATA_REQ(t_FsmObject* obj) {
  take_input(obj);
  const u8* m = in_bytes(24);
  if (m == nullptr) return nullptr;
  return take_mm_request(m, true) ? start_access() : nullptr;
}

const t_OperationDescriptor* rrm64_07AccessNetworkForPaging(u8 channelNeeded) {
  if (v_rrm_AccessAllowed == 0) return nullptr;
  paging_cause(channelNeeded);
  s_rrm_Flags.imm_ass_repeated = 0;
  s_rrm_Flags.tmsi_used = v_rrm_PagedIdentityType == 4 ? 1 : 0;
  return start_access();
}

// ---- s_rrm_Wac -------------------------------------------------------------------------------------
const t_OperationDescriptor* rr34_01Wac_MPH_ALOHA_IND(t_FsmObject* obj) {
  take_input(obj);
  const u8* m = in_bytes(sizeof(t_MsgHeader) + sizeof(Ph_AlohaInd_t));
  if (m == nullptr) return nullptr;
  Ph_AlohaInd_t a{};
  std::memcpy(&a, m + sizeof(t_MsgHeader), sizeof a);
  rrm59_StoreRequest(u8(a.AlohaRef), a.FrameNumber);
  if (s_rrm_Access.ra_retrans_counter > a_rrm_ConvMaxRetrans[v_rrm_MaxRetrans & 3] &&
      rrm51_11TimerRunning(RRM_T3126) == 0) {
    rrm51_09StartTimer(RRM_T3126);
  }
  return nullptr;
}

const t_OperationDescriptor* rr34_03Wac_MPH_CCCH_IND(t_FsmObject* obj) {
  take_input(obj);
  const u8* m = in_bytes(sizeof(t_MsgHeader) + sizeof(Ph_CcchInd_t));
  if (m == nullptr) return nullptr;
  Ph_CcchInd_t ind{};
  std::memcpy(&ind, m + sizeof(t_MsgHeader), sizeof ind);
  if (ind.Bfi != 0 || ind.ChanType != L1_CHAN_CCCH || ind.Data[1] != 0x06) return nullptr;
  const u8 type = ind.Data[2];
  if (type == RRM_PAGING_1 || type == RRM_PAGING_2 || type == RRM_PAGING_3) {
    // A paging after a reject, once T3122 is over, replaces a pending MM request.
    if (v_rrm_AccessAllowed != 0 && s_rrm_Flags.assign_rej_received && rrm51_11TimerRunning(RRM_T3122) == 0 &&
        rrm56_30OurPaging(ind.Data) != 0) {
      release_request(5, 0);
      rrm51_10StopTimer(RRM_T3126);
      paging_cause(type == RRM_PAGING_1 ? u8((ind.Data[3] >> 4) & 3) : 0);
      s_rrm_Flags.tmsi_used = v_rrm_PagedIdentityType == 4 ? 1 : 0;
      return start_access();
    }
    return nullptr;
  }
  if (type != 0x3F && type != 0x39 && type != 0x3A) return nullptr;
  if (rrm56_28ImmediateAssignForUs(ind.Data) == 0) return nullptr;
  if (type == 0x3A) {
    tra1_3trace(RR_PROCESS, "IMMEDIATE ASSIGNMENT REJECT: wait %u s", v_rrm_WaitIndicationTime);
    if (rrm51_11TimerRunning(RRM_T3126) == 0) {
      stop_bursts();
      rrm51_09StartTimer(RRM_T3126);
    }
    rrm51_10StopTimer(RRM_T3122);
    rrm51_09StartTimer(RRM_T3122);
    v_rrm_AccessAllowed = 0;
    s_rrm_Flags.T3122_has_expired = 0;
    if (s_rrm_Access.establish_reason == RRM_EST_EMERGENCY) s_rrm_Flags.emergency_call_allowed = 0;
    return nullptr;
  }
  rrm51_10StopTimer(RRM_T3126);
  if (rrm51_11TimerRunning(RRM_T3122) != 0) {
    rrm51_10StopTimer(RRM_T3122);
    v_rrm_AccessAllowed = 1;
    s_rrm_Flags.emergency_call_allowed = 1;
    s_rrm_Flags.T3122_has_expired = 1;
  }
  rrm52_30CreDedicatedReq(0, 0);
  return s_rrm_Wl0;
}

const t_OperationDescriptor* rr34_02Wac_T3126_EXPIRED(t_FsmObject* obj) {
  (void)obj;
  v_rrm_T3126Running = 0;
  const bool rejected = s_rrm_Flags.assign_rej_received;
  const u8 reason = !rejected ? 6 : (rrm51_11TimerRunning(RRM_T3122) == 0 ? 5 : 13);
  tra1_3trace(RR_PROCESS, "T3126 expired (%s)", rejected ? "after a reject" : "no assignment");
  release_request(reason, 0);
  if (rejected) return back_to_idle();
  return reselect(3);
}

const t_OperationDescriptor* rr34_04Wac_RR_ABORT_REQ(t_FsmObject* obj) {
  take_input(obj);
  if (!paging_answer()) {
    stop_bursts();
    rrm51_02DeallocStoredMessage();
    rrm51_10StopTimer(RRM_T3126);
  }
  rrm50_02AllocMsgBufferNoExtraHeader(12);
  u8* m = reinterpret_cast<u8*>(p_rrm_OutFsmMsgPtr);
  m[8] = 1;  // wait for an RR_ACT_IND
  m[9] = 1;
  p_rrm_OutFsmMsgPtr = nullptr;
  as01_03sendMsgASToNAS(RR_ABORT_CNF, reinterpret_cast<t_MsgHeader*>(m));
  if (paging_answer()) return nullptr;
  return back_to_idle();
}

const t_OperationDescriptor* rr34_11Wac_MPH_ERROR_IND(t_FsmObject* obj) {
  take_input(obj);
  stop_bursts();
  release_request(4, 0);
  rrm51_10StopTimer(RRM_T3126);
  return reselect(2);
}

const t_OperationDescriptor* rr34_12Wac_RR_DEACT_REQ(t_FsmObject* obj) {
  stop_bursts();
  rrm51_02DeallocStoredMessage();
  return rr04_14Sel_RR_DEACT_REQ(obj);
}

// ---- s_rrm_Wl0 ---------------------------------------------------------------------------------------
const t_OperationDescriptor* rr35_01Wl0_PH_DEDICATED_CNF(t_FsmObject* obj) {
  take_input(obj);
  const u8* m = in_bytes(sizeof(t_MsgHeader) + 1);
  if (m == nullptr) return nullptr;
  if (m[sizeof(t_MsgHeader)] != 0) {
    tra1_3trace(RR_PROCESS, "dedicated channel refused (%u)", m[sizeof(t_MsgHeader)]);
    release_request(4, 1);
    return back_to_idle();
  }
  rrm50_01AllocMsgBuffer(0);
  rrm51_04PutMessageBuffer(L2M_PROCESS, DL_CONNECT_REQ);
  v_rrm_CampedStatus = 6;
  if (paging_answer()) {
    rrm56_24CrePagingResponseMsg();
  } else {
    rrm53_01CreDlEstablishReq(0);
  }
  return nullptr;
}

const t_OperationDescriptor* rr35_02Wl0_DL_ESTABLISH_CNF(t_FsmObject* obj) {
  take_input(obj);
  if (paging_answer()) {
    rrm54_31CreRrPagingInd(0xFF);
  } else if (!s_rrm_Flags.imm_ass_repeated) {
    rrm51_02DeallocStoredMessage();
  }
  rrm50_01AllocMsgBuffer(0);
  rrm51_04PutMessageBuffer(u16(L2M_PROCESS | 1 << 8), DL_CONNECT_REQ);
  tra1_3trace(RR_PROCESS, "main signalling link established");
  return s_rrm_Es0;
}

const t_OperationDescriptor* rr35_03Wl0_MDL_ERROR_IND(t_FsmObject* obj) {
  take_input(obj);
  if (rrm53_17ContentionError() == 0) return nullptr;
  if (!s_rrm_Flags.imm_ass_repeated) {
    // Lost once: the whole random access again, with MM's request still kept.
    tra1_3trace(RR_PROCESS, "contention resolution lost: access repeated");
    rrm52_14CreIdleReq(s_CampedStatusBefore == 2 ? 1 : 0);
    const t_OperationDescriptor* next = start_access();
    s_rrm_Flags.imm_ass_repeated = 1;
    return next;
  }
  tra1_3trace(RR_PROCESS, "contention resolution lost twice");
  rrm53_03CreDlReleaseReq(1, 0);
  release_request(4, 0);
  return reselect(3);
}

const t_OperationDescriptor* rr35_04Wl0_DL_RELEASE_IND(t_FsmObject* obj) {
  take_input(obj);
  release_request(4, 0);
  return reselect(2);
}

const t_OperationDescriptor* rr35_05Wl0_PH_ERROR_IND(t_FsmObject* obj) {
  take_input(obj);
  const u8* m = in_bytes(sizeof(t_MsgHeader) + 1);
  release_request(4, 1);
  if (m != nullptr && m[sizeof(t_MsgHeader)] == 16) {
    rrm53_06CreMdlReleaseReq(0);
    return back_to_idle();
  }
  return reselect(2);
}
