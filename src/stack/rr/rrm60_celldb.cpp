// The cell list of RR (see rrm_cells.h): record reset, search with its capacity rule,
// removal, the two sorts with their tie-breaks, the failure counters of the value types
// and the per-cell back-off delay. Runs in RR's task only; every routine that moves
// records re-resolves the four designated records by ARFCN afterwards.
#include <cstring>
#include <initializer_list>

#include "rrm_cells.h"

T_cell_info a_rrm_CellList[RRM_CELL_LIST_SIZE];
T_cell_info* p_rrm_CampedCellPtr;
T_cell_info* p_rrm_SearchedCellPtr;
T_cell_info* p_rrm_TargetCellPtr;
T_cell_info* p_rrm_ActLevPtr;
u8 v_rrm_CampedStatus;
u8 v_rrm_MaxNumberOfNeighbors;
u8 v_rrm_MaxNeighCountExceeded;
u8 v_rrm_MoreThan33InCellList;
u8 v_rrm_NoNcellMSyncWeak;
u8 v_rrm_DynamicPenalty;
u8 v_rrm_NoMtxTuning;
u8 v_rrm_ReduceDelayCounter;
u8 v_lint_UsNwMode;
u8 v_rrm_CallDropTimerRunning;
u8 v_rrm_PtrTestMode;
T_radio_freq_no v_rrm_LastIdleCampedArfcn;
T_radio_freq_no v_rrm_EmiLastCampedArfcn;
u8 v_rrm_ConfigFreqBand;
u8 v_rrm_FreqBandInCell;

namespace {

u8 s_BsicErrorCounter;  // value type 1
u8 s_SyncErrorCounter;  // value type 2

inline T_radio_freq_no arfcn_of(const T_cell_info* cell) { return cell != nullptr ? cell->bcch_arfcn : RRM_ARFCN_END; }

u16 used_records() {
  u16 n = 0;
  while (n < v_rrm_MaxNumberOfNeighbors && a_rrm_CellList[n].bcch_arfcn != RRM_ARFCN_END) ++n;
  return n;
}

struct Designated {
  T_radio_freq_no camped, searched, actLev, target;
};
Designated remember() {
  return {arfcn_of(p_rrm_CampedCellPtr), arfcn_of(p_rrm_SearchedCellPtr), arfcn_of(p_rrm_ActLevPtr),
          arfcn_of(p_rrm_TargetCellPtr)};
}
void restore(const Designated& d) { rrm51_21RestorePointer(d.camped, d.searched, d.actLev, d.target); }

void swap_records(u16 a, u16 b) {
  if (a == b) return;
  T_cell_info t = a_rrm_CellList[a];
  a_rrm_CellList[a] = a_rrm_CellList[b];
  a_rrm_CellList[b] = t;
}

// A counter field of a record: bits `shift` .. `shift + width - 1` of counters.
u8 count_field(T_cell_info* cell, u8 shift, u8 width, u8 limit) {
  if (cell == nullptr) return 0;
  const u8 mask = u8(((1u << width) - 1) << shift);
  u8 value = u8((cell->counters & mask) >> shift);
  if (value < (1u << width) - 1) ++value;
  u8 reached = 0;
  if (value >= limit) {
    value = 0;
    reached = 1;
  }
  cell->counters = u8((cell->counters & ~mask) | (value << shift));
  return reached;
}

u8 count_global(u8* counter, u8 limit) {
  if (++*counter >= limit) {
    *counter = 0;
    return 1;
  }
  return 0;
}

bool in_unfiltered_idle_ba(T_radio_freq_no arfcn);

}  // namespace

T_radio_freq_no s_rrm_UnfilteredIdleBaCells[33];

namespace {
bool in_unfiltered_idle_ba(T_radio_freq_no arfcn) {
  for (T_radio_freq_no a : s_rrm_UnfilteredIdleBaCells) {
    if (a == RRM_ARFCN_END) break;
    if (a == arfcn) return true;
  }
  return false;
}
}  // namespace

void rrm60_23InitCell(T_cell_info* cell) {
  std::memset(cell, 0, sizeof *cell);
  cell->bcch_arfcn = RRM_ARFCN_END;
  cell->bsic = 0xFF;
  cell->c1 = -100;
  cell->v_C1BelowThreshold = 1;
  cell->rxlev_access_min = 2;
  cell->sync_errs = v_lint_UsNwMode != 0 ? 0 : (v_rrm_CampedStatus == 2 ? 1 : 4);
  cell->bsic_recieved_from_nw = 0xFF;
}

void rrm60_22Init() {
  p_rrm_CampedCellPtr = p_rrm_SearchedCellPtr = p_rrm_TargetCellPtr = p_rrm_ActLevPtr = nullptr;
  v_rrm_NoNcellMSyncWeak = 3;
  v_rrm_DynamicPenalty = 2;
  v_rrm_MaxNumberOfNeighbors = RRM_MAX_NEIGHBOURS;
  v_rrm_CampedStatus = 0;
  v_rrm_MaxNeighCountExceeded = 0;
  v_rrm_MoreThan33InCellList = 0;
  v_rrm_ReduceDelayCounter = 5;
  v_rrm_LastIdleCampedArfcn = RRM_ARFCN_END;
  v_rrm_EmiLastCampedArfcn = RRM_ARFCN_END;
  s_BsicErrorCounter = 0;
  s_SyncErrorCounter = 0;
  for (T_cell_info& c : a_rrm_CellList) rrm60_23InitCell(&c);
  for (T_radio_freq_no& a : s_rrm_UnfilteredIdleBaCells) a = RRM_ARFCN_END;
}

T_cell_info* rrm60_FindCell(T_radio_freq_no arfcn) {
  if (arfcn == RRM_ARFCN_END) return nullptr;
  for (u16 i = 0; i < v_rrm_MaxNumberOfNeighbors && a_rrm_CellList[i].bcch_arfcn != RRM_ARFCN_END; ++i) {
    if (a_rrm_CellList[i].bcch_arfcn == arfcn) return &a_rrm_CellList[i];
  }
  return nullptr;
}

T_cell_info* rrm60_30SearchCellInList(T_radio_freq_no arfcn) {
  u16 i = 0;
  while (i < v_rrm_MaxNumberOfNeighbors && a_rrm_CellList[i].bcch_arfcn != arfcn &&
         a_rrm_CellList[i].bcch_arfcn != RRM_ARFCN_END) {
    ++i;
  }
  if (i >= RRM_CELL_LIST_SIZE) {
    rrm_Defense(0x0C3C1E00);
    return nullptr;
  }
  if (i == v_rrm_MaxNumberOfNeighbors) {
    rrm60_23InitCell(&a_rrm_CellList[i]);  // the list is full: its last place, cleared
    v_rrm_MaxNeighCountExceeded = 1;
  }
  if (i > 32) v_rrm_MoreThan33InCellList = 1;
  return &a_rrm_CellList[i];
}

void rrm60_10RemoveCell(T_cell_info* cell) {
  if (cell == nullptr || cell < a_rrm_CellList || cell >= a_rrm_CellList + RRM_CELL_LIST_SIZE) return;
  const T_radio_freq_no gone = cell->bcch_arfcn;
  Designated d = remember();
  for (T_radio_freq_no* a : {&d.camped, &d.searched, &d.actLev, &d.target}) {
    if (*a == gone) *a = RRM_ARFCN_END;
  }
  u16 i = u16(cell - a_rrm_CellList);
  for (; i + 1 < RRM_CELL_LIST_SIZE && a_rrm_CellList[i].bcch_arfcn != RRM_ARFCN_END; ++i) {
    a_rrm_CellList[i] = a_rrm_CellList[i + 1];
  }
  rrm60_23InitCell(&a_rrm_CellList[i]);
  rrm60_23InitCell(&a_rrm_CellList[v_rrm_MaxNumberOfNeighbors]);
  restore(d);
}

void rrm60_38SortCellListByLevel() {
  const Designated d = remember();
  const u16 n = used_records();
  for (u16 pos = 0; pos + 1 < n; ++pos) {
    u16 best = pos;
    for (u16 i = pos + 1; i < n; ++i) {
      const T_cell_info& c = a_rrm_CellList[i];
      const T_cell_info& b = a_rrm_CellList[best];
      if (c.rx_level > b.rx_level ||
          (c.rx_level == b.rx_level && rrm_BsicState(c) == RRM_BSIC_VALID && rrm_BsicState(b) != RRM_BSIC_VALID)) {
        best = i;
      }
    }
    swap_records(pos, best);
  }
  restore(d);
}

void rrm60_37SortCellListByC1() {
  const Designated d = remember();
  const u16 n = used_records();
  for (u16 pos = 0; pos + 1 < n; ++pos) {
    u16 best = pos;
    for (u16 i = pos + 1; i < n; ++i) {
      if (a_rrm_CellList[i].c1 > a_rrm_CellList[best].c1) best = i;
    }
    swap_records(pos, best);
  }
  // Within a run of equal C1 the camped cell leads, else the strongest (earliest on ties).
  for (u16 pos = 0; pos + 1 < n; ++pos) {
    u16 end = pos + 1;
    while (end < n && a_rrm_CellList[end].c1 == a_rrm_CellList[pos].c1) ++end;
    u16 best = pos;
    bool camped = false;
    for (u16 i = pos; i < end; ++i) {
      if (d.camped != RRM_ARFCN_END && a_rrm_CellList[i].bcch_arfcn == d.camped) {
        best = i;
        camped = true;
        break;
      }
    }
    if (!camped) {
      for (u16 i = pos + 1; i < end; ++i) {
        if (a_rrm_CellList[i].rx_level > a_rrm_CellList[best].rx_level) best = i;
      }
    }
    swap_records(pos, best);
  }
  restore(d);
}

u8 rrm60_NearCellCount() {
  u8 n = 0;
  for (u16 i = 0; i < v_rrm_MaxNumberOfNeighbors && a_rrm_CellList[i].bcch_arfcn != RRM_ARFCN_END; ++i) {
    if (a_rrm_CellList[i].v_Near || a_rrm_CellList[i].v_SyncNear) ++n;
  }
  return n;
}

void rrm60_33SetCellDelay(T_cell_info* cell) {
  if (cell == nullptr) return;
  const u8 near = rrm60_NearCellCount();
  const u32 d = (near >= v_rrm_NoNcellMSyncWeak && v_rrm_NoMtxTuning == 0) ? u32(near - v_rrm_DynamicPenalty) : 0;
  u8 s = rrm_Step(*cell);
  u32 units = 3;
  switch (v_rrm_CampedStatus) {
    case 3:
    case 6:
      units = s == 0 ? 1 : 2;
      if (s < 1) ++s;
      break;
    case 1:
    case 4:
    case 5: {
      static constexpr u8 kMul[6] = {2, 4, 6, 8, 10, 12};
      static constexpr u8 kAdd[6] = {3, 7, 13, 25, 61, 97};
      const u8 k = s < 5 ? s : 5;
      units = kMul[k] * d + kAdd[k];
      if (s < 5) ++s;
      break;
    }
    case 2: {
      static constexpr u8 kLimited[6] = {3, 7, 13, 37, 73, 121};
      units = kLimited[s < 5 ? s : 5];
      if (s < 4) ++s;
      break;
    }
    default:
      break;  // not camped: 3 units, the step stays
  }
  cell->timer_counters = u16(5 * units);
  cell->ms_txpwr_max_cch = u8((cell->ms_txpwr_max_cch & 0x1F) | (s << 5));
}

void rrm60_CountDelayUnit() {
  for (u16 i = 0; i < v_rrm_MaxNumberOfNeighbors && a_rrm_CellList[i].bcch_arfcn != RRM_ARFCN_END; ++i) {
    T_cell_info& c = a_rrm_CellList[i];
    if (c.timer_counters / 5 != 0) {
      c.timer_counters = u16(c.timer_counters - 5);
    } else if (rrm_Step(c) >= 5) {
      c.ms_txpwr_max_cch = u8((c.ms_txpwr_max_cch & 0x1F) | (2 << 5));
    }
    c.t_resel = c.t_resel > 5 ? u16(c.t_resel - 5) : 0;
    c.pcco_valid_timer = c.pcco_valid_timer > 5 ? u8(c.pcco_valid_timer - 5) : 0;
  }
}

void rrm60_40UpdateCellList(u8 type, T_radio_freq_no arfcn) {
  T_cell_info* cell = type == 4 ? p_rrm_CampedCellPtr : rrm60_FindCell(arfcn);
  if (cell == nullptr) {
    rrm_Defense(0x0C3C2800 | type);
    return;
  }
  if (type > 4) {
    rrm_Defense(0x0C3C2801);
    return;
  }
  if (type == 3) {
    cell->bsic = u8((cell->bsic & 0x3F) | (RRM_BSIC_BCCH_ERROR << 6));
    cell->timer_counters = 30;
    return;
  }
  if (rrm_InDelay(*cell)) return;
  cell->bsic = u8((cell->bsic & 0x3F) | ((type == 0 ? RRM_BSIC_SYNC_ERROR : RRM_BSIC_BCCH_ERROR) << 6));
  u8 floor = 8;
  if (v_lint_UsNwMode != 0) {
    floor = 2;
  } else if (v_rrm_CampedStatus == 2) {
    floor = cell->bcch_arfcn == v_rrm_EmiLastCampedArfcn ? 2 : 5;
  }
  u32 reference = ((cell->sync_errs & 0x3F) + cell->rx_level + 1) / 2;
  if (reference < floor) reference = floor;
  if (reference > 0x3F) reference = 0x3F;
  cell->sync_errs = u8((cell->sync_errs & 0xC0) | reference);
  if (v_rrm_CampedStatus == 2 && type <= 1 && !rrm_PlmnDecoded(*cell)) {
    rrm51_36SetPowerLevListSearchStatus(cell->bcch_arfcn, 4);
  }
  if ((v_rrm_CampedStatus == 3 || v_rrm_CampedStatus == 6) && type == 1) {
    cell->v_IgnoreCellDelay = 1;
  } else {
    cell->v_IgnoreCellDelay = 0;
    rrm60_33SetCellDelay(cell);
  }
  std::memset(cell->lai, 0, sizeof cell->lai);
  cell->c1 = -100;
  cell->v_C1BelowThreshold = 1;
}

u8 rrm60_27MaxValueReached(u8 type, T_radio_freq_no messageArfcn) {
  T_cell_info* camped = p_rrm_CampedCellPtr;
  T_cell_info* message = rrm60_FindCell(messageArfcn);
  const bool drop = v_rrm_CallDropTimerRunning != 0;
  switch (type) {
    case 0: return count_field(camped, 4, 4, 3);
    case 1: return count_global(&s_BsicErrorCounter, drop ? 1 : 3);
    case 2: {
      const u8 limit = (v_lint_UsNwMode == 0 || !in_unfiltered_idle_ba(messageArfcn)) ? 1 : (drop ? 1 : 3);
      return count_global(&s_SyncErrorCounter, limit);
    }
    case 4: return count_field(camped, 0, 2, 2);
    case 5: return count_field(camped, 4, 4, 15);
    case 6: return count_field(message, 2, 2, v_rrm_PtrTestMode != 0 ? 1 : 2);
    case 7: return count_field(message, 0, 2, 3);
    case 8: return count_field(message, 4, 4, 3);
    case 12: return count_field(message, 2, 2, 1);
    case 13: return count_field(message, 0, 2, drop ? 1 : 2);
    case 14: return count_field(message, 4, 4, 2);
    case 16: return count_field(camped, 2, 2, drop ? 1 : 3);
    case 17: return count_field(camped, 0, 2, drop ? 1 : 3);
    case 18: {
      const u8 limit = (camped != nullptr && camped->rx_level >= 10 && rrm60_NearCellCount() >= 1) ? 4 : 9;
      return count_field(camped, 4, 4, limit);
    }
    case 19: return count_field(message, 0, 2, 3);
    case 20: return count_field(message, 2, 2, 1);
    default:
      rrm_Defense(0x0C3C1B00 | type);
      return 0;
  }
}
