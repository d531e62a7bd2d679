// The camped states and the reselection they start.
//
//   s_rrm_Idl  normal service on a suitable cell of the selected PLMN: measurements give
//              C1/C2 and the cell-change decision, system information is kept up to date,
//              pagings for the handset go to MM.
//   s_rrm_Emi  limited service on an acceptable cell (emergency calls only): a cell of the
//              selected PLMN is looked for.
//   s_rrm_Cch  a reselection: the target is synchronised and its BCCH read, then judged;
//              accepted it is camped on, refused the next target is tried; none left, or
//              T_RRM_CELL_RES expired, selection starts again from a scan.
//
// In s_rrm_Cch: p_rrm_TargetCellPtr is the cell being read and also the camped cell (the
// blocks of its carrier are stored as the serving cell's); v_rrm_LastCampedArfcn, C1 and
// LAI name the cell left; s_rrm_OldSysinfo holds that cell's system information.
#include <cstring>

#include "layer1/l1a.h"
#include "rrm_access.h"
#include "rr/rr_sap.h"
#include "rrm_cells.h"
#include "rrm_frame.h"
#include "rrm_l1req.h"
#include "rrm_lists.h"
#include "rrm_states.h"
#include "rrm_sysinfo.h"
#include "trace/trace.h"

namespace {

void take_input(t_FsmObject* obj) {
  p_rrm_InFsmMsgPtr = obj->v_TypeOfObj == RTK_OBJ_MESSAGE ? obj->u_ReceivedObj.p_MessageAddress : nullptr;
}

template <typename T>
bool in_struct(T* out, u32 least = sizeof(T)) {
  const t_MsgHeader* m = p_rrm_InFsmMsgPtr;
  if (m == nullptr || m->v_Length < sizeof(t_MsgHeader) + least) return false;
  std::memset(out, 0, sizeof(T));
  const u32 have = m->v_Length - sizeof(t_MsgHeader);
  std::memcpy(out, rrm_Body(p_rrm_InFsmMsgPtr), have < sizeof(T) ? have : sizeof(T));
  return true;
}

u16 used_records() {
  u16 n = 0;
  while (n < v_rrm_MaxNumberOfNeighbors && a_rrm_CellList[n].bcch_arfcn != RRM_ARFCN_END) ++n;
  return n;
}

// Kernel ticks (two TDMA frames, 9.23 ms) since the last measurement, for the penalty timers.
u32 s_LastMeasureTick;
u32 s_PenaltyRemainderUs;

void age_penalty_timers() {
  const u32 now = Rtk80_14GetTickCounterValue();
  const u32 us = (now - s_LastMeasureTick) * 9230u + s_PenaltyRemainderUs;
  s_LastMeasureTick = now;
  const u32 seconds = us / 1000000u;
  s_PenaltyRemainderUs = us % 1000000u;
  if (seconds == 0) return;
  for (u16 i = 0; i < used_records(); ++i) {
    T_cell_info& c = a_rrm_CellList[i];
    const u32 t = c.penalty_time_timer + seconds;
    c.penalty_time_timer = u16(t > 0xFFFF ? 0xFFFF : t);
  }
}

// Measurements into the records, then C1 and C2 of every cell with a decoded PLMN.
void store_measure() {
  Ph_IdleMeasureInd_t ind{};
  if (!in_struct(&ind, offsetof(Ph_IdleMeasureInd_t, Meas))) return;
  const u32 room = p_rrm_InFsmMsgPtr->v_Length - sizeof(t_MsgHeader);
  const u32 fit = room > offsetof(Ph_IdleMeasureInd_t, Meas) ? (room - offsetof(Ph_IdleMeasureInd_t, Meas)) / sizeof(Measure_t) : 0;
  const u32 n = ind.NbMeas < fit ? ind.NbMeas : fit;
  if (p_rrm_CampedCellPtr != nullptr && ind.RxLev != 0xFF) p_rrm_CampedCellPtr->rx_level = u8(ind.RxLev & 0x3F);
  for (u32 i = 0; i < n && i < L1_CTX_MAX; ++i) {
    T_cell_info* c = rrm60_FindCell(ind.Meas[i].Arfcn);
    if (c != nullptr && c != p_rrm_CampedCellPtr) c->rx_level = u8(ind.Meas[i].RxLev & 0x3F);
  }
  v_rrm_LaChangeCounter = v_rrm_LaChangeCounter > 5 ? u8(v_rrm_LaChangeCounter - 5) : 0;
  age_penalty_timers();
  rrm60_CountDelayUnit();
  for (u16 i = 0; i < used_records(); ++i) {
    T_cell_info* c = &a_rrm_CellList[i];
    if (c == p_rrm_CampedCellPtr || rrm_PlmnDecoded(*c)) rrm58_07CalculateC1(c);
  }
}

void camp_again(u8 limited) {
  rrm52_14CreIdleReq(limited);
}

// A reselection whose target search found nothing: selection from a new scan.
const t_OperationDescriptor* start_selection_again() {
  v_rrm_LastCampedArfcn = RRM_ARFCN_END;
  rrm51_10StopTimer(RRM_T_CELL_RES);
  rrm51_10StopTimer(RRM_T_CR_CAMP_ALLOW);
  rrm51_10StopTimer(RRM_T_DECODE_FULL_BCCH);
  rrm54_05CreRrActRej(0);
  rrm51_10StopTimer(RRM_T_POWER_REQ);
  rr02_01StartCellSelection();
  return s_rrm_Sel;
}

bool candidate(const T_cell_info& c) {
  if (c.v_TriedForCR || c.cell_bar_qualify || c.v_C1BelowThreshold || c.v_CellBarred) return false;
  if (c.bcch_arfcn == v_rrm_LastCampedArfcn && rrm_InDelay(c)) return false;
  return true;
}

// The next target in C2 order; null when none is left.
T_cell_info* reselect_cell_left() {
  rrm60_37SortCellListByC1();
  const bool lastSelected = rrm60_31SelectedPlmn(v_rrm_LastCampedLai) != 0;
  const u16 n = used_records();
  for (u16 i = 0; i < n && i < 8; ++i) {
    T_cell_info& c = a_rrm_CellList[i];
    if (!candidate(c)) continue;
    bool fits;
    if (lastSelected) {
      fits = rrm_PlmnDecoded(c) ? rrm60_31SelectedPlmn(c.lai) != 0
                                : (v_rrm_CampedStatus != 2 || rrm_BsicState(c) == RRM_BSIC_VALID);
    } else {
      fits = v_rrm_CampedStatus == 2 || v_rrm_CellReselectReason != 20 || !rrm_PlmnDecoded(c) ||
             rrm60_31SelectedPlmn(c.lai) != 0;
    }
    if (!fits) continue;
    c.v_TriedForCR = 1;
    p_rrm_SearchedCellPtr = p_rrm_TargetCellPtr = &c;
    return &c;
  }
  return nullptr;
}

// Reads the target: its carrier synchronised and its BCCH read as the serving cell's.
const t_OperationDescriptor* read_target(T_cell_info* target) {
  p_rrm_TargetCellPtr = p_rrm_SearchedCellPtr = p_rrm_CampedCellPtr = target;
  std::memset(a_rrm_CampedSysinfo, 0, sizeof a_rrm_CampedSysinfo);
  rrm57_64ResetSysinfoFlags(&v_rrm_ReceivedSysinfoFlags);
  s_rrm_IdleBaState = T_rrm_BaState{};
  rrm52_13CreIsBcchReq(target->bcch_arfcn);
  tra1_3trace(RR_PROCESS, "reselection (reason %u): target %u", v_rrm_CellReselectReason, target->bcch_arfcn);
  return s_rrm_Cch;
}

// The next target or, with none left, a new selection.
const t_OperationDescriptor* continue_cell_res() {
  T_cell_info* t = reselect_cell_left();
  if (t == nullptr) return start_selection_again();
  return read_target(t);
}

}  // namespace

void rrm15_ResetPenaltyClock() {
  s_LastMeasureTick = Rtk80_14GetTickCounterValue();
  s_PenaltyRemainderUs = 0;
}

// ---- start of a reselection -------------------------------------------------------------------
const t_OperationDescriptor* rr02_03InitCellRes(u8 reason) {
  if (v_rrm_CampedStatus != 2) rrm51_10StopTimer(RRM_T_POWER_REQ);
  T_cell_info* camped = p_rrm_CampedCellPtr;
  rrm57_64ResetSysinfoFlags(&v_rrm_TargetSysinfoFlags);
  if (reason != 4 && reason != 20 && camped != nullptr) {
    v_rrm_LastCampedArfcn = reason == 7 ? RRM_ARFCN_END : camped->bcch_arfcn;
    v_rrm_LastCampedC1 = camped->c1;
    std::memcpy(v_rrm_LastCampedLai, camped->lai, 5);
  }
  const u8* si3 = a_rrm_CampedSysinfo[RRM_ROW_SI3];
  const s16 crh = si3[2] == RRM_SI3 ? s16(2 * (si3[14] >> 5)) : 0;
  for (u16 i = 0; i < used_records(); ++i) {
    T_cell_info& c = a_rrm_CellList[i];
    c.v_TriedForCR = 0;
    if (!rrm_PlmnDecoded(c) || reason == 4 || reason == 10) continue;
    rrm58_07CalculateC1(&c);
    // GSM reselection: cells of the camped location area keep CELL_RESELECT_HYSTERESIS.
    if (!c.v_C1BelowThreshold && camped != nullptr && rrm60_31SelectedPlmn(camped->lai) &&
        std::memcmp(c.lai, camped->lai, 5) == 0) {
      c.c1 = s16(c.c1 + crh);
    }
  }
  v_rrm_CellReselectReason = reason;
  switch (reason) {
    case 0:
    case 1:
      if (camped != nullptr && camped->v_C1BelowThreshold) rrm60_33SetCellDelay(camped);
      break;
    case 2:
    case 5:
      if (camped != nullptr) {
        camped->v_TriedForCR = 1;
        camped->timer_counters = 5;
      }
      break;
    case 6:
      if (camped != nullptr) camped->v_TriedForCR = 1;
      break;
    default:
      break;
  }
  rrm57_SaveOldSysinfo();
  rrm51_09StartTimer(RRM_T_CELL_RES);
  rrm51_09StartTimer(RRM_T_CR_CAMP_ALLOW);
  rrm51_10StopTimer(RRM_T_DECODE_FULL_BCCH);
  T_cell_info* t = reselect_cell_left();
  if (t == nullptr) return start_selection_again();
  if (t == p_rrm_CampedCellPtr) {
    // The serving cell stays the best: camped again without reading it.
    rrm51_10StopTimer(RRM_T_CELL_RES);
    rrm51_10StopTimer(RRM_T_CR_CAMP_ALLOW);
    v_rrm_CellReselectReason = 19;
    camp_again(v_rrm_CampedStatus == 2 ? 1 : 0);
    return v_rrm_CampedStatus == 2 ? s_rrm_Emi : s_rrm_Idl;
  }
  return read_target(t);
}

// ---- s_rrm_Idl -----------------------------------------------------------------------------------
const t_OperationDescriptor* rr15_02Idl_MPH_IDLE_MEASURE_IND(t_FsmObject* obj) {
  take_input(obj);
  store_measure();
  u8 reason = 0;
  if (rrm58_18CellChangeNeeded(&reason)) return rr02_03InitCellRes(reason);
  (void)rrm63_15PrepareMultiCtxReq(6);
  return nullptr;
}

namespace {
// A block of the serving carrier while camped (limited: in s_rrm_Emi).
const t_OperationDescriptor* serving_block(const Ph_CcchInd_t& ind, bool limited) {
  const u8 type = ind.Data[2];
  T_cell_info* cell = p_rrm_CampedCellPtr;
  const u8 code = rrm57_09StoreSysinfo(1, ind.ChanType, ind.Scn, ind.Data, ind.Arfcn);
  if (type == RRM_SI2 || type == RRM_SI2BIS || type == RRM_SI2TER || type == RRM_SI2QUATER) {
    if (code >= RRM_SI_REREAD) rrm52_16CreSysDecodeReq();
    if (code == RRM_SI_PACKET_READ || code == RRM_SI_BA_EXT) (void)rrm63_15PrepareMultiCtxReq(5);
    return nullptr;
  }
  if (type != RRM_SI3 && type != RRM_SI4) return nullptr;
  if (code == RRM_SI_SAME) return nullptr;
  tra1_3trace(RR_PROCESS, "SI%u of %u changed (code %u, LA %u, paging %u, CCCH %u)", type == RRM_SI3 ? 3 : 4,
              ind.Arfcn, code, v_rrm_LaParamChanged, v_rrm_PagingParamChanged, v_rrm_CcchConfChanged);
  if (type == RRM_SI3) rrm52_16CreSysDecodeReq();  // a changed SI3: the whole BCCH read again
  if (cell != nullptr && cell->v_CellBarred && !cell->cell_bar_qualify) return rr02_03InitCellRes(5);
  if (cell != nullptr && !limited && !rrm60_31SelectedPlmn(cell->lai)) return rr02_03InitCellRes(20);
  if (limited) {
    if (cell != nullptr && rrm60_31SelectedPlmn(cell->lai) && cell->c1 > 0) {
      // The camped cell now belongs to the selected PLMN: normal service here.
      rrm51_10StopTimer(RRM_T_POWER_REQ);
      v_rrm_CampedStatus = 1;
      v_rrm_LaChangeCounter = 15;
      rrm54_03SendRrActIndCnf(v_rrm_ActReqReceived != 0 ? RR_ACT_CNF : RR_ACT_IND);
      camp_again(0);
      (void)rrm63_15PrepareMultiCtxReq(1);
      return s_rrm_Idl;
    }
    if (rrm57_03IdleReqParamChanged(1)) camp_again(1);
    return nullptr;
  }
  if (v_rrm_LaParamChanged) rrm54_03SendRrActIndCnf(RR_ACT_IND);
  if (rrm57_03IdleReqParamChanged(1)) camp_again(0);
  return nullptr;
}

const t_OperationDescriptor* neighbour_block(const Ph_CcchInd_t& ind, bool limited) {
  if (ind.ChanType != L1_CHAN_BCCH_NORM && ind.ChanType != L1_CHAN_BCCH_EXT) return nullptr;
  T_cell_info* cell = rrm60_FindCell(ind.Arfcn);
  if (cell == nullptr) return nullptr;
  (void)rrm57_09StoreSysinfo(0, ind.ChanType, ind.Scn, ind.Data, ind.Arfcn);
  const u8 type = ind.Data[2];
  if (type == RRM_SI3 || type == RRM_SI4) {
    if (limited) {
      (void)rrm57_06PlmnFound(ind.Data, cell);
      if (rrm60_31SelectedPlmn(cell->lai) && !cell->v_CellBarred && !cell->v_C1BelowThreshold) {
        return rr02_03InitCellRes(9);
      }
    }
  }
  return nullptr;
}
}  // namespace

const t_OperationDescriptor* rr15_01Idl_MPH_CCCH_IND(t_FsmObject* obj) {
  take_input(obj);
  Ph_CcchInd_t ind{};
  if (!in_struct(&ind)) return nullptr;
  const T_radio_freq_no serving = p_rrm_CampedCellPtr != nullptr ? p_rrm_CampedCellPtr->bcch_arfcn : RRM_ARFCN_END;
  if (ind.Bfi != 0) {
    if (ind.Arfcn != serving && rrm60_27MaxValueReached(8, ind.Arfcn)) rrm60_40UpdateCellList(2, ind.Arfcn);
    return nullptr;
  }
  if (ind.Data[1] != 0x06) return nullptr;
  if (ind.Arfcn != serving) return neighbour_block(ind, false);
  const u8 type = ind.Data[2];
  if (ind.ChanType == L1_CHAN_CCCH) {
    if ((type == RRM_PAGING_1 || type == RRM_PAGING_2 || type == RRM_PAGING_3) && rrm56_30OurPaging(ind.Data)) {
      tra1_3trace(RR_PROCESS, "paging for the handset (type 0x%02X)", type);
      // A circuit paging is answered by a random access (the channel needed of the first
      // identity of a type 1 request; any channel otherwise).
      return rrm64_07AccessNetworkForPaging(type == RRM_PAGING_1 ? u8((ind.Data[3] >> 4) & 3) : 0);
    }
    return nullptr;
  }
  return serving_block(ind, false);
}

namespace {

// MM's activation request: its sequence number, mode and access class kept; the PLMN it
// names at bytes 36..38. Null when the message is too short to hold them.
const u8* read_act_req(t_FsmObject* obj) {
  take_input(obj);
  const t_MsgHeader* h = p_rrm_InFsmMsgPtr;
  if (h == nullptr || h->v_Length < 68) return nullptr;
  const u8* m = reinterpret_cast<const u8*>(h);
  v_rrm_RRActReqSeqNum = m[66];
  v_rrm_MsMode = m[67];
  v_rrm_OwnMsAccessControlClass = u16(m[64] << 8 | m[65]);
  return m;
}

// Whether a listed cell of the selected PLMN is suitable at once (above C1, not barred).
bool suitable_cell_listed() {
  for (u16 i = 0; i < used_records(); ++i) {
    const T_cell_info& c = a_rrm_CellList[i];
    if (rrm60_31SelectedPlmn(c.lai) && !c.v_C1BelowThreshold && c.rx_level > 1 && !c.cell_bar_qualify) return true;
  }
  return false;
}

}  // namespace

const t_OperationDescriptor* rr15_06Idl_RR_ACT_REQ(t_FsmObject* obj) {
  const u8* m = read_act_req(obj);
  if (m == nullptr) return nullptr;
  if (std::memcmp(s_rrm_SelectedPlmn, m + 36, 3) != 0) {
    std::memcpy(s_rrm_SelectedPlmn, m + 36, 3);
    v_rrm_ActReqReceived = 1;
    if (suitable_cell_listed()) return rr02_03InitCellRes(8);
    rrm51_10StopTimer(RRM_T_DECODE_FULL_BCCH);
    rr02_01StartCellSelection();
    return s_rrm_Sel;
  }
  const T_cell_info* c = p_rrm_CampedCellPtr;
  if (c != nullptr && rr62_01LaiInForbidenList(c->lai)) return rr02_03InitCellRes(0);
  v_rrm_ActReqReceived = 1;
  rrm54_03SendRrActIndCnf(RR_ACT_CNF);
  return nullptr;
}

const t_OperationDescriptor* rr15_24Idl_MPH_ERROR_IND(t_FsmObject* obj) {
  (void)obj;
  return rr02_03InitCellRes(2);
}

const t_OperationDescriptor* rr15_25Idl_MPH_BSIC_IND(t_FsmObject* obj) {
  take_input(obj);
  Ph_BsicInd_t b{};
  if (!in_struct(&b)) return nullptr;
  T_cell_info* cell = rrm60_FindCell(b.Arfcn);
  if (cell == nullptr || cell == p_rrm_CampedCellPtr) return nullptr;
  if (b.Bfi != 0) {
    if (rrm60_27MaxValueReached(7, b.Arfcn)) {
      rrm60_40UpdateCellList(1, b.Arfcn);
      (void)rrm63_15PrepareMultiCtxReq(0);
    }
    return nullptr;
  }
  cell->bsic = u8((b.Bsic & 0x3F) | (RRM_BSIC_VALID << 6));
  return nullptr;
}

// T_RRM_DECODE_FULL_BCCH in idle: the serving cell's BCCH read again, every 31 s.
const t_OperationDescriptor* rr15_30Idl_DECODE_FULL_BCCH(t_FsmObject* obj) {
  (void)obj;
  s_rrm_Flags.decode_full_bcch = 1;
  rrm52_16CreSysDecodeReq();
  rrm51_09StartTimer(RRM_T_DECODE_FULL_BCCH);
  return nullptr;
}

// ---- s_rrm_Emi -----------------------------------------------------------------------------------
const t_OperationDescriptor* rr10_01Emi_MPH_IDLE_MEASURE_IND(t_FsmObject* obj) {
  take_input(obj);
  store_measure();
  for (u16 i = 0; i < used_records(); ++i) {
    const T_cell_info& c = a_rrm_CellList[i];
    if (&c != p_rrm_CampedCellPtr && rrm60_31SelectedPlmn(c.lai) && !c.cell_bar_qualify && !c.v_C1BelowThreshold &&
        !c.v_CellBarred) {
      return rr02_03InitCellRes(9);
    }
  }
  u8 reason = 0;
  if (rrm58_18CellChangeNeeded(&reason)) return rr02_03InitCellRes(reason);
  (void)rrm63_15PrepareMultiCtxReq(6);
  return nullptr;
}

const t_OperationDescriptor* rr10_02Emi_MPH_CCCH_IND(t_FsmObject* obj) {
  take_input(obj);
  Ph_CcchInd_t ind{};
  if (!in_struct(&ind)) return nullptr;
  const T_radio_freq_no serving = p_rrm_CampedCellPtr != nullptr ? p_rrm_CampedCellPtr->bcch_arfcn : RRM_ARFCN_END;
  if (ind.Bfi != 0) {
    if (ind.Arfcn == serving) {
      if (rrm60_27MaxValueReached(5, ind.Arfcn)) return rr02_03InitCellRes(6);
    } else if (rrm60_27MaxValueReached(8, ind.Arfcn)) {
      rrm60_40UpdateCellList(2, ind.Arfcn);
    }
    return nullptr;
  }
  if (ind.Data[1] != 0x06 || ind.ChanType == L1_CHAN_CCCH) return nullptr;  // no paging in limited service
  if (ind.Arfcn != serving) return neighbour_block(ind, true);
  return serving_block(ind, true);
}

const t_OperationDescriptor* rr10_03Emi_RR_ACT_REQ(t_FsmObject* obj) {
  const u8* m = read_act_req(obj);
  if (m == nullptr) return nullptr;
  const bool changed = std::memcmp(s_rrm_SelectedPlmn, m + 36, 3) != 0;
  std::memcpy(s_rrm_SelectedPlmn, m + 36, 3);
  v_rrm_ActReqReceived = 1;
  if (suitable_cell_listed()) {
    rrm51_10StopTimer(RRM_T_POWER_REQ);
    return rr02_03InitCellRes(changed ? 8 : 9);
  }
  if (changed) {
    rrm51_10StopTimer(RRM_T_POWER_REQ);
    rr02_01StartCellSelection();
    return s_rrm_Sel;
  }
  rrm54_05CreRrActRej(1);
  return nullptr;
}

const t_OperationDescriptor* rr10_09Emi_T_RRM_POWER_REQ(t_FsmObject* obj) {
  (void)obj;
  s_rrm_Flags.emi_guard_timer_running = 0;
  return nullptr;
}

const t_OperationDescriptor* rr10_12Emi_MPH_SYNC_ERROR_IND(t_FsmObject* obj) {
  take_input(obj);
  Ph_SyncErrorInd_t e{};
  if (!in_struct(&e)) return nullptr;
  if (rrm60_27MaxValueReached(6, e.Arfcn)) {
    rrm60_40UpdateCellList(0, e.Arfcn);
    (void)rrm63_15PrepareMultiCtxReq(6);
  }
  return nullptr;
}

// ---- s_rrm_Cch -----------------------------------------------------------------------------------
namespace {
// The target, by now the camped cell, after its BCCH was read: 1 when it is taken.
u8 cell_change_accepted() {
  T_cell_info* t = p_rrm_TargetCellPtr;
  if (t == nullptr || rrm57_01CheckBcchData() == 0) return 0;
  rrm58_07CalculateC1(t);
  const u8* si3 = a_rrm_CampedSysinfo[RRM_ROW_SI3];
  const s16 crh = s16(2 * (si3[14] >> 5));
  const bool lastDecoded = v_rrm_LastCampedLai[0] != 0 || v_rrm_LastCampedLai[1] != 0 || v_rrm_LastCampedLai[2] != 0;
  if (rrm60_31SelectedPlmn(t->lai) && lastDecoded && !t->v_C1BelowThreshold &&
      std::memcmp(t->lai, v_rrm_LastCampedLai, 5) == 0) {
    t->c1 = s16(t->c1 + crh);
  }
  if (rrm58_09CrAcceptableCell(t) == 0) return 0;
  const u8 r = v_rrm_CellReselectReason;
  if (r != 4 && r != 8 && r != 9) {
    const s16 h = rrm64_05GetIntroducedHysteresis();
    for (u16 i = 0; i < used_records(); ++i) {
      T_cell_info& c = a_rrm_CellList[i];
      if (&c == t || c.v_TriedForCR || !rrm_PlmnDecoded(c) || rrm58_09CrAcceptableCell(&c) == 0) continue;
      if (c.c1 > t->c1 + h && (rrm60_31SelectedPlmn(c.lai) || v_rrm_CampedStatus == 2)) {
        t->v_TriedForCR = 0;
        return 0;
      }
    }
  }
  return 1;
}

// Camping on the accepted target.
const t_OperationDescriptor* enter_next_state() {
  T_cell_info* t = p_rrm_TargetCellPtr;
  rrm51_10StopTimer(RRM_T_CELL_RES);
  rrm51_10StopTimer(RRM_T_CR_CAMP_ALLOW);
  const bool changed = t->bcch_arfcn != v_rrm_LastCampedArfcn;
  if (changed) {
    v_rrm_C1BelowThresholdCounter = 0;
    for (T_cell_info& c : a_rrm_CellList) c.better_c2_counter = 0;
  }
  p_rrm_CampedCellPtr = t;
  t->penalty_time_timer = 0;
  v_rrm_AccessAllowed = 1;
  s_rrm_Flags.emergency_call_allowed = 1;
  v_rrm_LaChangeCounter = changed ? 15 : 0;
  if (!changed) rrm58_44UpdateLaChangeCounter(4);
  const bool selected = rrm60_31SelectedPlmn(t->lai) != 0;
  rrm57_67SetSiFlagsForIdle();
  v_rrm_CampedStatus = selected ? 1 : 2;
  rrm52_14CreIdleReq(selected ? 0 : 1);
  v_rrm_CellReselectReason = 19;
  rrm15_ResetPenaltyClock();
  if (!selected) {
    (void)rrm63_15PrepareMultiCtxReq(4);
    rrm54_05CreRrActRej(1);
    tra1_3trace(RR_PROCESS, "reselected %u: limited service", p_rrm_CampedCellPtr->bcch_arfcn);
    return s_rrm_Emi;
  }
  v_rrm_LastIdleCampedArfcn = t->bcch_arfcn;
  (void)rrm63_15PrepareMultiCtxReq(3);
  rrm54_03SendRrActIndCnf(v_rrm_ActReqReceived != 0 ? RR_ACT_CNF : RR_ACT_IND);
  rrm51_09StartTimer(RRM_T_DECODE_FULL_BCCH);
  tra1_3trace(RR_PROCESS, "reselected %u", p_rrm_CampedCellPtr->bcch_arfcn);
  return s_rrm_Idl;
}

const t_OperationDescriptor* next_target() {
  if (p_rrm_TargetCellPtr != nullptr) p_rrm_TargetCellPtr->v_TriedForCR = 1;
  return continue_cell_res();
}
}  // namespace

const t_OperationDescriptor* rr09_01Cch_MPH_CCCH_IND(t_FsmObject* obj) {
  take_input(obj);
  Ph_CcchInd_t ind{};
  if (!in_struct(&ind)) return nullptr;
  T_cell_info* t = p_rrm_TargetCellPtr;
  if (t == nullptr || ind.Arfcn != t->bcch_arfcn || ind.Arfcn != v_rrm_LastReqArfcn) return nullptr;
  if (ind.ChanType != L1_CHAN_BCCH_NORM && ind.ChanType != L1_CHAN_BCCH_EXT) return nullptr;
  if (ind.Bfi != 0) {
    if (rrm60_27MaxValueReached(18, ind.Arfcn)) {
      rrm60_40UpdateCellList(2, ind.Arfcn);
      return next_target();
    }
    return nullptr;
  }
  if (ind.Data[1] != 0x06) return nullptr;
  const u8 type = ind.Data[2];
  (void)rrm57_09StoreSysinfo(1, ind.ChanType, ind.Scn, ind.Data, ind.Arfcn);
  if (type == RRM_SI3 || type == RRM_SI4) {
    if ((t->v_CellBarred && !t->cell_bar_qualify) || t->c1 <= 0) return next_target();
  }
  if (rrm57_17SysinfoCompleted() == 0) return nullptr;
  if (cell_change_accepted() == 0) return next_target();
  return enter_next_state();
}

const t_OperationDescriptor* rr09_03Cch_T_RRM_CELL_RES(t_FsmObject* obj) {
  (void)obj;
  rrm_Defense((v_rrm_ConfigFreqBand & RRM_CFG_MULTI) != 0 ? 0x0C090300 : 0x0C090301);
  return start_selection_again();
}

const t_OperationDescriptor* rr09_04Cch_T_RRM_CR_CAMP_ALLOW(t_FsmObject* obj) {
  (void)obj;
  T_cell_info* last = rrm60_FindCell(v_rrm_LastCampedArfcn);
  if (last != nullptr && rrm_BsicState(*last) == RRM_BSIC_VALID) last->timer_counters = 0;
  return nullptr;
}

const t_OperationDescriptor* rr09_15Cch_MPH_BSIC_IND(t_FsmObject* obj) {
  take_input(obj);
  Ph_BsicInd_t b{};
  if (!in_struct(&b)) return nullptr;
  T_cell_info* t = p_rrm_TargetCellPtr;
  if (t == nullptr || b.Arfcn != t->bcch_arfcn) return nullptr;
  if (b.Bfi != 0) {
    rrm60_40UpdateCellList(1, b.Arfcn);
    return next_target();
  }
  t->bsic = u8((b.Bsic & 0x3F) | (RRM_BSIC_VALID << 6));
  return nullptr;
}

const t_OperationDescriptor* rr09_17Cch_MPH_SYNC_ERROR_IND(t_FsmObject* obj) {
  take_input(obj);
  Ph_SyncErrorInd_t e{};
  if (!in_struct(&e)) return nullptr;
  T_cell_info* t = p_rrm_TargetCellPtr;
  if (t == nullptr || e.Arfcn != t->bcch_arfcn) return nullptr;
  rrm60_40UpdateCellList(0, e.Arfcn);
  return next_target();
}
