// Cell selection (state s_rrm_Sel): a power scan, then carrier after carrier in the order
// of preference (the stored BA list first), synchronisation, the system information read,
// the suitability checks, and camping in normal or limited service, or a reject to MM and
// a timed retry. Also the camping entry shared with the other states, RR's requests to
// layer 1 that camping needs and RR's answers to MM.
//
//   s_rrm_Null --RR_ACT_REQ--> s_rrm_Sel --suitable cell of the PLMN--> s_rrm_Idl
//                                  |  \--acceptable cell of another PLMN--> s_rrm_Emi
//                                  \--nothing found: RR_ACT_REJ, T_RRM_POWER_REQ, a new scan
//
// In s_rrm_Sel: v_rrm_LastReqArfcn is the carrier layer 1 was asked to read (0xFFFF none);
// blocks of any other carrier are ignored; a carrier that fails is black-listed (its
// record marked with a BCCH error and a delay) and is not read again in this selection.
#include <cstring>

#include "layer1/l1a.h"
#include "mm/as_exchange.h"
#include "rr/rr_sap.h"
#include "rrm_cells.h"
#include "rrm_dedicated.h"
#include "rrm_frame.h"
#include "rrm_l1req.h"
#include "rrm_lists.h"
#include "rrm_states.h"
#include "rrm_sysinfo.h"
#include "trace/trace.h"

u8 v_rrm_ActReqReceived;
u8 v_rrm_RRActReqSeqNum;
T_radio_freq_no v_rrm_LastReqArfcn = RRM_ARFCN_END;
T_radio_freq_no v_rrm_LastActIndCnfArfcn = RRM_ARFCN_END;
u8 v_rrm_BaList;

namespace {

void take_input(t_FsmObject* obj) {
  p_rrm_InFsmMsgPtr = obj->v_TypeOfObj == RTK_OBJ_MESSAGE ? obj->u_ReceivedObj.p_MessageAddress : nullptr;
}

// The body of the message in hand when it holds at least `size` octets, else null.
const u8* in_body(u32 size) {
  const t_MsgHeader* m = p_rrm_InFsmMsgPtr;
  if (m == nullptr || m->v_Length < sizeof(t_MsgHeader) + size) return nullptr;
  return rrm_Body(p_rrm_InFsmMsgPtr);
}

template <typename T>
bool in_struct(T* out) {
  const u8* b = in_body(sizeof(T));
  if (b == nullptr) return false;
  std::memcpy(out, b, sizeof(T));
  return true;
}

void put16(u8* p, u16 v) {
  p[0] = u8(v);
  p[1] = u8(v >> 8);
}

void send_to_mm(t_OperationType op) {
  t_MsgHeader* m = p_rrm_OutFsmMsgPtr;
  p_rrm_OutFsmMsgPtr = nullptr;
  m->s_Transmitter = RR_PROCESS;
  as01_03sendMsgASToNAS(op, m);
}

}  // namespace

// ---- requests to layer 1 --------------------------------------------------------------------------
void rrm52_13CreIsBcchReq(T_radio_freq_no arfcn) {
  rrm50_01AllocMsgBuffer(sizeof(Ph_IsBcchReq_t));
  Ph_IsBcchReq_t r{arfcn};
  std::memcpy(rrm_Body(p_rrm_OutFsmMsgPtr), &r, sizeof r);
  v_rrm_LastReqArfcn = arfcn;
  rrm51_04PutMessageBuffer(L1_PROCESS, PH_IS_BCCH_REQ);
  tra1_3trace(RR_PROCESS, "read the BCCH of %u", arfcn);
}

void rrm52_12CreInitReq() {
  rrm50_01AllocMsgBuffer(0);
  v_rrm_LastReqArfcn = RRM_ARFCN_END;
  rrm51_04PutMessageBuffer(L1_PROCESS, PH_INIT_REQ);
}

namespace {
t_l1a_SI_Decoding si_to_decode(bool all) {
  t_l1a_SI_Decoding d{};
  const t_rrm_SIRcvFlags& f = v_rrm_ReceivedSysinfoFlags;
  const auto want = [&](u8 kind, bool on) { d.Sysinfo_ToDecode[kind].Decode = on ? 1 : 0; };
  want(0, all || !f.SI1Received);
  want(1, all || !f.SI2Received);
  want(2, f.SI2BisRequired && !f.SI2BisReceived);
  want(3, f.SI2TerRequired && !f.SI2TerReceived);
  want(4, f.SI2QuaterRequired && !f.v_AllSi2QInstReceived);
  want(5, all || !f.SI3Received);
  want(6, all || !f.SI4Received);
  return d;
}
}  // namespace

void rrm52_14CreIdleReq(u8 limited) {
  rrm50_01AllocMsgBuffer(sizeof(Ph_IdleReq_t));
  Ph_IdleReq_t r{};
  r.Arfcn = p_rrm_CampedCellPtr != nullptr ? p_rrm_CampedCellPtr->bcch_arfcn : RRM_ARFCN_END;
  r.PageMode = v_rrm_PageMode;
  rrm52_PagingIndexes(&r.NoMulti51Pch, &r.IdxBlocPch, &r.CchCnfGrp);
  if (limited != 0 && v_rrm_MsIdentity.imsi_length == 0) r.NoMulti51Pch = r.IdxBlocPch = 0xFF;  // no paging
  r.BsAgBlkRes = v_rrm_BsAgBlksRes;
  r.BsPaMfrms = v_rrm_BaPaMfrms;
  r.SiDecoding = si_to_decode(false);
  std::memcpy(rrm_Body(p_rrm_OutFsmMsgPtr), &r, sizeof r);
  rrm51_04PutMessageBuffer(L1_PROCESS, PH_IDLE_REQ);
}

void rrm52_16CreSysDecodeReq() {
  rrm50_01AllocMsgBuffer(sizeof(Ph_SysDecodeReq_t));
  const t_l1a_SI_Decoding d = si_to_decode(true);
  std::memcpy(rrm_Body(p_rrm_OutFsmMsgPtr), &d, sizeof d);
  rrm51_04PutMessageBuffer(L1_PROCESS, PH_SYS_DECODE_REQ);
}

// ---- answers to MM ------------------------------------------------------------------------------
u8 rrm54_19NoPlmnReq() { return s_rrm_SelectedPlmn[0] == 0 && s_rrm_SelectedPlmn[1] == 0 && s_rrm_SelectedPlmn[2] == 0; }

void rrm54_03SendRrActIndCnf(t_OperationType operation) {
  const T_cell_info* cell = p_rrm_CampedCellPtr;
  if (cell != nullptr && !rrm60_31SelectedPlmn(cell->lai)) rrm_Defense(0x0C360300u | (rrm51_26GetDebugCurrentState() << 8));
  s_rrm_Flags.reconf = 0;
  rrm50_02AllocMsgBufferNoExtraHeader(44);
  u8* m = reinterpret_cast<u8*>(p_rrm_OutFsmMsgPtr);
  std::memcpy(m + 8, a_rrm_CampedSysinfo[RRM_ROW_SI2] + 3, 16);
  const T_radio_freq_no arfcn = cell != nullptr ? cell->bcch_arfcn : RRM_ARFCN_END;
  if ((m[8] & 0xC0) == 0 && arfcn >= 1 && arfcn <= 124) m[8 + 15 - (arfcn - 1) / 8] |= u8(1u << ((arfcn - 1) % 8));
  if (cell != nullptr) std::memcpy(m + 24, cell->lai, 5);
  m[29] = 0xFF;  // no routing area
  put16(m + 32, v_rrm_CellIdentity);
  m[34] = v_rrm_Attach;
  m[35] = v_rrm_T3212Value;
  u8 fresh = 1;
  if (operation == RR_ACT_IND && arfcn == v_rrm_LastActIndCnfArfcn && !s_rrm_Flags.T3122_has_expired &&
      !s_rrm_Flags.handover_occured) {
    fresh = 0;
  }
  if (fresh) {
    v_rrm_LastActIndCnfArfcn = arfcn;
    s_rrm_Flags.T3122_has_expired = s_rrm_Flags.ms_class_not_allowed = s_rrm_Flags.handover_occured = 0;
  }
  m[36] = fresh;
  m[37] = 0xFF;  // no GPRS
  m[38] = 0;
  m[39] = 0;
  m[40] = v_rrm_RRActReqSeqNum;
  s_rrm_Flags.ms_class_not_allowed = 0;
  v_rrm_ActReqReceived = 0;
  send_to_mm(operation);
}

void rrm54_05CreRrActRej(u8 withList) {
  rrm51_10StopTimer(RRM_T_TIME_TO_READ_BCCH);
  if (v_rrm_LastActIndCnfArfcn != RRM_ARFCN_END) {
    v_rrm_EmiLastCampedArfcn = v_rrm_LastActIndCnfArfcn;
    v_rrm_LastActIndCnfArfcn = RRM_ARFCN_END;
  }
  rrm50_02AllocMsgBufferNoExtraHeader(60);
  u8* m = reinterpret_cast<u8*>(p_rrm_OutFsmMsgPtr);
  std::memset(m + 8, 0, 40);
  if (withList != 0) {
    const T_cell_info* camped = p_rrm_CampedCellPtr;
    if (v_rrm_PlmnListCount == 0 && camped != nullptr && rrm_PlmnDecoded(*camped)) {
      T_rrm_PlmnEntry& e = s_rrm_PlmnList[v_rrm_PlmnListCount++];
      std::memcpy(e.plmn, camped->lai, 3);
      e.Rxlevel = camped->rx_level;
      e.arfcn = camped->bcch_arfcn;
      e.info = rr62_01LaiInForbidenList(camped->lai) == 0 ? 1 : 0;
      e.lac = u16(camped->lai[3] << 8 | camped->lai[4]);
    }
    // Strongest first; equal levels keep their order.
    u8 order[RRM_PLMN_LIST];
    for (u8 i = 0; i < v_rrm_PlmnListCount; ++i) order[i] = i;
    for (u8 i = 1; i < v_rrm_PlmnListCount; ++i) {
      for (u8 j = i; j > 0 && s_rrm_PlmnList[order[j]].Rxlevel > s_rrm_PlmnList[order[j - 1]].Rxlevel; --j) {
        const u8 t = order[j];
        order[j] = order[j - 1];
        order[j - 1] = t;
      }
    }
    u8 n = 0;
    for (u8 i = 0; i < v_rrm_PlmnListCount && n < 9; ++i) {
      const T_rrm_PlmnEntry& e = s_rrm_PlmnList[order[i]];
      if (e.Rxlevel <= 1) continue;
      std::memcpy(m + 8 + 4 * n, e.plmn, 3);
      m[8 + 4 * n + 3] = e.info;
      ++n;
    }
  }
  const T_cell_info* cell = p_rrm_CampedCellPtr;
  if (cell != nullptr && withList != 0) std::memcpy(m + 48, cell->lai, 5);
  put16(m + 56, v_rrm_CellIdentity);
  const T_radio_freq_no arfcn = cell != nullptr && withList != 0 ? cell->bcch_arfcn : RRM_ARFCN_END;
  m[58] = arfcn == v_rrm_EmiLastCampedArfcn ? 0 : 1;
  v_rrm_EmiLastCampedArfcn = arfcn;
  m[59] = v_rrm_RRActReqSeqNum;
  v_rrm_ActReqReceived = 0;
  send_to_mm(RR_ACT_REJ);
}

void rrm54_31CreRrPagingInd(u8 identityType) {
  rrm50_02AllocMsgBufferNoExtraHeader(12);
  u8* m = reinterpret_cast<u8*>(p_rrm_OutFsmMsgPtr);
  m[8] = identityType;
  m[9] = 0;  // circuit-switched
  m[10] = m[11] = 0;
  send_to_mm(RR_PAGING_IND);
}

// ---- selection helpers ------------------------------------------------------------------------
namespace {

// Marks the carrier being read as failed: black-listed for the rest of the selection.
void black_list(T_radio_freq_no arfcn) {
  if (rrm60_FindCell(arfcn) != nullptr) rrm60_40UpdateCellList(1, arfcn);
  tra1_3trace(RR_PROCESS, "carrier %u black-listed", arfcn);
}

void reject_and_retry() {
  rrm52_12CreInitReq();
  rrm51_09StartTimer(RRM_T_POWER_REQ);
  rrm54_05CreRrActRej(0);
}

T_cell_info* new_record(T_radio_freq_no arfcn, u8 level) {
  T_cell_info* cell = rrm60_FindCell(arfcn);
  if (cell == nullptr) {
    cell = rrm60_30SearchCellInList(arfcn);
    if (cell == nullptr) return nullptr;
    rrm60_23InitCell(cell);
    cell->bcch_arfcn = arfcn;
  }
  cell->rx_level = level;
  return cell;
}

void read_carrier(T_cell_info* cell) {
  p_rrm_ActLevPtr = p_rrm_SearchedCellPtr = cell;
  std::memset(a_rrm_CampedSysinfo, 0, sizeof a_rrm_CampedSysinfo);
  rrm57_64ResetSysinfoFlags(&v_rrm_ReceivedSysinfoFlags);
  s_rrm_IdleBaState = T_rrm_BaState{};
  rrm51_10StopTimer(RRM_T_TIME_TO_READ_BCCH);
  rrm52_13CreIsBcchReq(cell->bcch_arfcn);
}

// The strongest carrier of the stored BA list not searched yet with a level of 3 or more.
bool ba_cell_left() {
  T_radio_freq_no best = RRM_ARFCN_END;
  u8 bestLevel = 0;
  for (u8 i = 0; i < 32 && s_rrm_UnfilteredIdleBaCells[i] != RRM_ARFCN_END; ++i) {
    const T_radio_freq_no a = s_rrm_UnfilteredIdleBaCells[i];
    if (rrm51_37IsAlreadySearched(a)) continue;
    const u8 level = rrm51_35GetRxLevFromLevelList(a);
    if (level == 0xFF || level < 3 || level <= bestLevel) continue;
    best = a;
    bestLevel = level;
  }
  if (best == RRM_ARFCN_END) return false;
  rrm51_36SetPowerLevListSearchStatus(best, 1);
  T_cell_info* cell = new_record(best, bestLevel);
  if (cell == nullptr) return false;
  read_carrier(cell);
  return true;
}

bool all_searched() {
  u8 level = 0;
  return rrm51_32GetNextHighestCell(0, 2, &level, 1) == RRM_ARFCN_END;
}

// The next carrier of the power list; false when none is left.
bool next_carrier(u8 mode) {
  u8 level = 0;
  const T_radio_freq_no arfcn = rrm51_32GetNextHighestCell(mode, 2, &level, 0);
  if (arfcn == RRM_ARFCN_END) return false;
  T_cell_info* cell = new_record(arfcn, level);
  if (cell == nullptr) return false;
  read_carrier(cell);
  return true;
}

// The best acceptable cell (of the selected PLMN, or any): read again.
bool acceptable_cell(u8 selectedOnly) {
  if (rrm58_12AcceptableCellFound(selectedOnly) == 0) return false;
  T_cell_info* cell = p_rrm_SearchedCellPtr;
  if (cell->bcch_arfcn == v_rrm_LastReqArfcn) return false;  // the cell being read: judged already
  read_carrier(cell);
  return true;
}

void search_em_cell() {
  if (acceptable_cell(0)) return;
  if (next_carrier(1)) return;
  reject_and_retry();
}

}  // namespace

// Candidate handling: stored BA carriers, then the power list, then the best cell left.
void rr02_04SearchCell() {
  if (v_rrm_BaList == 1 && ba_cell_left()) return;
  v_rrm_BaList = 0;
  if (!all_searched() && next_carrier(0)) return;
  s_rrm_Flags.low_priority_suitable = 1;
  if (!rrm54_19NoPlmnReq() && acceptable_cell(1)) return;
  search_em_cell();
}

void rr02_01StartCellSelection() {
  rrm51_10StopTimer(RRM_T_TIME_TO_READ_BCCH);
  rrm60_22Init();
  rrm57_InitSysinfo();
  v_rrm_PowerReqIntervall = 0;
  v_rrm_LastReqArfcn = RRM_ARFCN_END;
  s_rrm_Flags.low_priority_suitable = 0;
  v_rrm_PowerCampaignOccur = 0;
  rrm52_18CrePowerReq(0);
}

// ---- camping -----------------------------------------------------------------------------------
namespace {
void setup_serving_data(T_cell_info* cell) {
  p_rrm_CampedCellPtr = cell;
  cell->v_C1BelowThreshold = 0;
  v_rrm_AccessAllowed = 1;
  s_rrm_Flags.emergency_call_allowed = 1;
  s_rrm_Flags.T3122_has_expired = 0;
  rrm51_10StopTimer(RRM_T3142);
  v_rrm_LaChangeCounter = 15;
}

// A cell whose data are complete and consistent and that is of normal priority.
bool cell_accepted() {
  T_cell_info* cell = rrm60_FindCell(v_rrm_LastReqArfcn);
  if (cell == nullptr || rrm57_01CheckBcchData() == 0) return false;
  if ((cell->cell_bar_qualify && !s_rrm_Flags.low_priority_suitable) || cell->v_C1BelowThreshold) {
    std::memset(a_rrm_CampedSysinfo[RRM_ROW_SI1], 0, RRM_SI_BLOCK);
    return false;
  }
  setup_serving_data(cell);
  return true;
}

// The cell being read is the strongest eligible one not of the selected PLMN.
bool best_em_cell() {
  const T_cell_info* cand = rrm60_FindCell(v_rrm_LastReqArfcn);
  if (cand == nullptr || cand->v_C1BelowThreshold) return false;
  for (u16 i = 0; i < v_rrm_MaxNumberOfNeighbors && a_rrm_CellList[i].bcch_arfcn != RRM_ARFCN_END; ++i) {
    const T_cell_info& c = a_rrm_CellList[i];
    if (&c == cand || c.rx_level <= cand->rx_level || c.v_PlmnSearch || c.v_C1BelowThreshold) continue;
    if (c.v_CellBarred && !c.cell_bar_qualify) continue;
    if (!rrm_PlmnDecoded(c) || rrm60_31SelectedPlmn(c.lai)) continue;
    return false;
  }
  return true;
}
}  // namespace

const t_OperationDescriptor* rr02_18Sel_IdleMode(u8 mode) {
  rrm57_67SetSiFlagsForIdle();
  const u8 idle = mode == 9 ? 1 : 0;  // no packet idle: a GPRS cell is camped on as a GSM one
  rrm51_10StopTimer(RRM_T_TIME_TO_READ_BCCH);
  v_rrm_C1BelowThresholdCounter = 0;
  for (T_cell_info& c : a_rrm_CellList) c.better_c2_counter = 0;
  v_rrm_CampedStatus = idle == 1 ? 1 : 2;
  rrm15_ResetPenaltyClock();
  if (p_rrm_CampedCellPtr != nullptr) {
    rrm58_07CalculateC1(p_rrm_CampedCellPtr);
    if (idle == 1) v_rrm_LastIdleCampedArfcn = p_rrm_CampedCellPtr->bcch_arfcn;
  }
  rrm52_14CreIdleReq(idle == 1 ? 0 : 1);
  v_rrm_CellReselectReason = 19;
  if (idle == 0) {
    (void)rrm63_15PrepareMultiCtxReq(2);
    rrm54_05CreRrActRej(1);
    tra1_3trace(RR_PROCESS, "limited service on %u", p_rrm_CampedCellPtr != nullptr ? p_rrm_CampedCellPtr->bcch_arfcn : 0xFFFF);
    return s_rrm_Emi;
  }
  (void)rrm63_15PrepareMultiCtxReq(1);
  rrm54_03SendRrActIndCnf(v_rrm_ActReqReceived != 0 ? RR_ACT_CNF : RR_ACT_IND);
  s_rrm_Flags.decode_full_bcch = 0;
  rrm51_09StartTimer(RRM_T_DECODE_FULL_BCCH);
  tra1_3trace(RR_PROCESS, "camped on %u", p_rrm_CampedCellPtr != nullptr ? p_rrm_CampedCellPtr->bcch_arfcn : 0xFFFF);
  return s_rrm_Idl;
}

// ---- handlers of s_rrm_Sel ---------------------------------------------------------------------
const t_OperationDescriptor* rr04_01Sel_MPH_POWER_IND(t_FsmObject* obj) {
  take_input(obj);
  const u8 before = v_rrm_FreqBandReq.index;
  // The common handler takes the levels and asks for the next band.
  const u8* body = in_body(4);
  if (body != nullptr) {
    const u32 room = u32(p_rrm_InFsmMsgPtr->v_Length - sizeof(t_MsgHeader));
    const u32 count = u32(body[0] | (body[1] << 8));
    u32 k = 0;
    for (u32 at = offsetof(Ph_PowerInd_t, Meas); k < count && at + 4 <= room; at += 4, ++k) {
      const T_radio_freq_no arfcn = T_radio_freq_no(body[at] | (body[at + 1] << 8));
      if (arfcn == RRM_ARFCN_END) break;
      rrm51_34PutRxlevInLevelList(arfcn, body[at + 2], 2);
    }
  }
  v_rrm_FreqBandReq.index = u8(before + 1);
  if (v_rrm_FreqBandReq.index < 4 && v_rrm_FreqBandReq.List[v_rrm_FreqBandReq.index] != 0) {
    rrm52_42CreNextPowerReq(v_rrm_FreqBandReq.synchro_type);
    return nullptr;
  }
  v_rrm_PowerCampaignOccur = 0;
  s_rrm_Flags.power_ind_received = 1;
  if (rrm51_11TimerRunning(RRM_T_POWER_REQ)) return nullptr;
  rr02_04SearchCell();
  return nullptr;
}

namespace {
// The carrier in hand failed: the next candidate (or, with reconf, a new scan).
void carrier_failed(T_radio_freq_no arfcn) {
  rrm51_10StopTimer(RRM_T_TIME_TO_READ_BCCH);
  if (s_rrm_Flags.reconf) {
    s_rrm_Flags.reconf = 0;
    rr02_01StartCellSelection();
    return;
  }
  black_list(arfcn);
  v_rrm_LastReqArfcn = RRM_ARFCN_END;
  rr02_04SearchCell();
}

// The cell of the block is judged by its system information so far.
const t_OperationDescriptor* judge(u8 type, const u8* block) {
  T_cell_info* cell = rrm60_FindCell(v_rrm_LastReqArfcn);
  if (cell == nullptr) return nullptr;
  const bool complete = rrm57_17SysinfoCompleted() != 0;
  const bool decoded = rrm_PlmnDecoded(*cell);
  const bool selected = decoded && rrm60_31SelectedPlmn(cell->lai) != 0;
  if (type == RRM_SI3) {
    const bool barred = cell->v_CellBarred != 0;
    const bool low = cell->cell_bar_qualify != 0;
    const bool taken = s_rrm_Flags.low_priority_suitable ? (!barred || low) : (!barred && !low);
    if (!taken) {
      tra1_3trace(RR_PROCESS, "cell %u barred or of low priority: not taken now", cell->bcch_arfcn);
      v_rrm_LastReqArfcn = RRM_ARFCN_END;
      rrm51_10StopTimer(RRM_T_TIME_TO_READ_BCCH);
      rr02_04SearchCell();
      return nullptr;
    }
  }
  if (!decoded) return nullptr;  // SI1 or SI2 before SI3 or SI4: wait
  if (selected) {
    if (cell->c1 <= 0 && (type == RRM_SI3 || type == RRM_SI4)) {
      v_rrm_LastReqArfcn = RRM_ARFCN_END;
      rrm51_10StopTimer(RRM_T_TIME_TO_READ_BCCH);
      rr02_04SearchCell();
      return nullptr;
    }
    if (complete && cell->c1 > 0 && cell_accepted()) return rr02_18Sel_IdleMode(9);
    return nullptr;
  }
  if (type == RRM_SI3 || type == RRM_SI4) (void)rrm57_06PlmnFound(block, cell);
  if (!complete) return nullptr;
  if (rrm54_19NoPlmnReq()) {
    if (cell->c1 > 0 && cell_accepted()) return rr02_18Sel_IdleMode(0);
    return nullptr;
  }
  if (all_searched() && v_rrm_BaList == 0) {
    s_rrm_Flags.low_priority_suitable = 1;
    const T_radio_freq_no self = cell->bcch_arfcn;
    if (rrm58_12AcceptableCellFound(1) != 0 && p_rrm_SearchedCellPtr->bcch_arfcn != self) {
      read_carrier(p_rrm_SearchedCellPtr);
      return nullptr;
    }
    if (best_em_cell() && cell_accepted()) return rr02_18Sel_IdleMode(0);
  }
  v_rrm_LastReqArfcn = RRM_ARFCN_END;
  rrm51_10StopTimer(RRM_T_TIME_TO_READ_BCCH);
  rr02_04SearchCell();
  return nullptr;
}
}  // namespace

const t_OperationDescriptor* rr04_03Sel_MPH_CCCH_IND(t_FsmObject* obj) {
  take_input(obj);
  Ph_CcchInd_t ind{};
  if (!in_struct(&ind)) return nullptr;
  if (rrm51_11TimerRunning(RRM_T_POWER_REQ)) {
    rrm_Defense(0x0C0403FF);
    rrm51_41ResetAllPowerLevListSearchStatus(4);
    rr02_01StartCellSelection();
    return nullptr;
  }
  if (ind.Arfcn != v_rrm_LastReqArfcn || v_rrm_LastReqArfcn == RRM_ARFCN_END) return nullptr;
  if (ind.ChanType != L1_CHAN_BCCH_NORM && ind.ChanType != L1_CHAN_BCCH_EXT) return nullptr;
  if (ind.Bfi != 0) {
    if (rrm60_27MaxValueReached(0, ind.Arfcn)) carrier_failed(ind.Arfcn);
    return nullptr;
  }
  if (ind.Data[1] != 0x06) return nullptr;
  const u8 type = ind.Data[2];
  tra1_3trace(RR_PROCESS, "BCCH of %u: type 0x%02X", ind.Arfcn, type);
  (void)rrm57_09StoreSysinfo(1, ind.ChanType, ind.Scn, ind.Data, ind.Arfcn);
  switch (type) {
    case RRM_SI1: case RRM_SI2: case RRM_SI2BIS: case RRM_SI2TER: case RRM_SI2QUATER:
    case RRM_SI3: case RRM_SI4:
      return judge(type, ind.Data);
    default:
      return nullptr;
  }
}

const t_OperationDescriptor* rr04_12Sel_MPH_BSIC_IND(t_FsmObject* obj) {
  take_input(obj);
  Ph_BsicInd_t b{};
  if (!in_struct(&b)) return nullptr;
  if (rrm51_11TimerRunning(RRM_T_POWER_REQ) || b.Arfcn != v_rrm_LastReqArfcn) return nullptr;
  T_cell_info* cell = rrm60_FindCell(b.Arfcn);
  if (cell == nullptr) return nullptr;
  if (b.Bfi != 0) {
    if (rrm60_27MaxValueReached(1, b.Arfcn)) {
      carrier_failed(b.Arfcn);
    } else {
      rrm52_13CreIsBcchReq(b.Arfcn);  // once more on the same carrier
    }
    return nullptr;
  }
  rrm51_09StartTimer(RRM_T_TIME_TO_READ_BCCH);
  cell->bsic = u8((b.Bsic & 0x3F) | (RRM_BSIC_VALID << 6));
  p_rrm_SearchedCellPtr = cell;
  p_rrm_CampedCellPtr = cell;
  return nullptr;
}

const t_OperationDescriptor* rr04_13Sel_MPH_SYNC_ERROR_IND(t_FsmObject* obj) {
  take_input(obj);
  Ph_SyncErrorInd_t e{};
  if (!in_struct(&e)) return nullptr;
  if (rrm51_11TimerRunning(RRM_T_POWER_REQ) || e.Arfcn != v_rrm_LastReqArfcn) return nullptr;
  if (rrm60_27MaxValueReached(2, e.Arfcn)) {
    carrier_failed(e.Arfcn);
  } else {
    rrm52_13CreIsBcchReq(e.Arfcn);
  }
  return nullptr;
}

const t_OperationDescriptor* rr04_11Sel_T_RRM_TIME_TO_READ_BCCH(t_FsmObject* obj) {
  (void)obj;
  rrm_Defense(0x0C041100);
  const T_radio_freq_no arfcn = v_rrm_LastReqArfcn;
  if (arfcn != RRM_ARFCN_END) black_list(arfcn);
  v_rrm_LastReqArfcn = RRM_ARFCN_END;
  rr02_04SearchCell();
  return nullptr;
}

const t_OperationDescriptor* rr04_08Sel_T_RRM_POWER_REQ(t_FsmObject* obj) {
  (void)obj;
  v_rrm_TimerPowerReqRunning = 0;
  rr02_01StartCellSelection();
  return nullptr;
}

const t_OperationDescriptor* rr04_04Sel_RR_ACT_REQ(t_FsmObject* obj) {
  take_input(obj);
  const u8* body = in_body(64);
  if (body == nullptr) return nullptr;
  const u8* m = reinterpret_cast<const u8*>(p_rrm_InFsmMsgPtr);
  const bool changed = std::memcmp(s_rrm_SelectedPlmn, m + 36, 3) != 0;
  std::memcpy(s_rrm_SelectedPlmn, m + 36, 3);
  v_rrm_RRActReqSeqNum = m[66];
  v_rrm_MsMode = m[67];
  v_rrm_OwnMsAccessControlClass = u16(m[64] << 8 | m[65]);
  v_rrm_ActReqReceived = 1;
  v_rrm_PowerReqIntervall = 0;
  if (rrm51_11TimerRunning(RRM_T_POWER_REQ) || changed) {
    rrm51_10StopTimer(RRM_T_POWER_REQ);
    rr02_01StartCellSelection();
  }
  return nullptr;
}

const t_OperationDescriptor* rr04_14Sel_RR_DEACT_REQ(t_FsmObject* obj) {
  (void)obj;
  rrm52_12CreInitReq();
  rrm51_54StopAllRrmTimers();
  rrm60_22Init();
  rrm57_InitSysinfo();
  v_rrm_CampedStatus = 0;
  return nullptr;
}

// RR_NEW_CS_PARAM_REQ: the TMSI paging is matched against (0xFFFFFFFF none), the ciphering key
// and its sequence number.
const t_OperationDescriptor* rr01_20All_RR_NEW_CS_PARAM_REQ(t_FsmObject* obj) {
  take_input(obj);
  const u8* m = reinterpret_cast<const u8*>(p_rrm_InFsmMsgPtr);
  if (m == nullptr || p_rrm_InFsmMsgPtr->v_Length < 20) return nullptr;
  v_rrm_MsIdentity.tmsi = u32(m[16]) | u32(m[17]) << 8 | u32(m[18]) << 16 | u32(m[19]) << 24;
  rrm54_KeepCsParams(m, p_rrm_InFsmMsgPtr->v_Length);
  return nullptr;
}

// The first RR_ACT_REQ (in s_rrm_Null): the data of selection, idle and reselection set up
// and the request's identity, access classes and stored BA list taken.
void rr00_03TakeFirstActReq(const u8* msg, u16 length) {
  std::memset(&a_rrm_PowerLevelList, 0, sizeof a_rrm_PowerLevelList);  // levels of an earlier life are stale
  rrm57_InitSysinfo();
  v_rrm_LastReqArfcn = RRM_ARFCN_END;
  v_rrm_LastActIndCnfArfcn = RRM_ARFCN_END;
  v_rrm_LastCampedArfcn = RRM_ARFCN_END;
  v_rrm_LastCampedC1 = 0;
  std::memset(v_rrm_LastCampedLai, 0, sizeof v_rrm_LastCampedLai);
  v_rrm_CellReselectReason = 19;
  v_rrm_DbgCellSelectionHysteresisLevel = 3;
  v_rrm_LaChangeCounter = 0;
  v_rrm_C1BelowThresholdCounter = 0;
  v_rrm_multi_ctx_seq = 0;
  v_rrm_PageMode = 0;
  v_rrm_MsIdentity.tmsi = 0xFFFFFFFFu;
  v_rrm_AccessAllowed = 1;
  s_rrm_Flags.emergency_call_allowed = 1;
  v_rrm_BaList = 0;
  if (length < 72) return;
  v_rrm_RRActReqSeqNum = msg[66];
  v_rrm_OwnMsAccessControlClass = u16(msg[64] << 8 | msg[65]);
  v_rrm_ActReqReceived = 1;
  // The stored BA list of the SIM (bit map 0 or a range format).
  const u8* ba = msg + 8;
  bool any = false;
  for (u8 i = 0; i < 16; ++i) any = any || ba[i] != 0;
  if (any && !rrm54_19NoPlmnReq()) {
    rrm57_22DecodeFreqList(ba, 16, s_rrm_UnfilteredIdleBaCells, 32, 0, RRM_BAND_EGSM, 0);
    v_rrm_BaList = s_rrm_UnfilteredIdleBaCells[0] != RRM_ARFCN_END ? 1 : 0;
  }
}
