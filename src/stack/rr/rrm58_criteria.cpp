// Idle-mode criteria: the path-loss criterion C1 and the reselection criterion C2 of every
// known cell, the decision that the serving cell must be left, the acceptance of a target,
// the PLMN and access predicates of the camped cell.
//
// Users: the selection, idle and reselection handlers. Load: one evaluation of the whole
// cell list (at most 37 records) per idle measurement indication.
//
// Units: levels are RXLEV (0..63, dBm + 110), C1 and C2 dB; CELL_RESELECT_OFFSET counts
// 2 dB, TEMPORARY_OFFSET 10 dB, CELL_RESELECT_HYSTERESIS 2 dB.
#include <cstring>

#include "rrm_cells.h"
#include "rrm_frame.h"
#include "rrm_l1req.h"
#include "rrm_lists.h"
#include "rrm_sysinfo.h"
#include "trace/trace.h"

u8 v_rrm_LaChangeCounter;
u8 v_rrm_C1BelowThresholdCounter;
u8 v_rrm_CellReselectReason;
u8 v_rrm_DbgCellSelectionHysteresisLevel;
T_radio_freq_no v_rrm_LastCampedArfcn;
s16 v_rrm_LastCampedC1;
u8 v_rrm_LastCampedLai[5];
u16 v_rrm_OwnMsAccessControlClass;
u8 v_rrm_PenaltySecondsPerMeasure;

namespace {
constexpr s16 kThreshold = -5;

bool same_la(const u8* a, const u8* b) { return std::memcmp(a, b, 5) == 0; }
bool is_camped(const T_cell_info* c) { return c == p_rrm_CampedCellPtr; }
bool limited() { return v_rrm_CampedStatus == 2; }
u16 used_records() {
  u16 n = 0;
  while (n < v_rrm_MaxNumberOfNeighbors && a_rrm_CellList[n].bcch_arfcn != RRM_ARFCN_END) ++n;
  return n;
}
}  // namespace

// Nominal output power (dBm) of an MS_TXPWR_MAX_CCH power control level in a band.
s16 rrm51_24PowerLevelToNominalPower(u8 level, u8 band) {
  level = u8(level & 0x1F);
  if (band == RRM_BAND_DCS || band == RRM_BAND_PCS) {
    if (level <= 15) return s16(30 - 2 * level);
    if (level == 29) return 36;
    if (level == 30) return band == RRM_BAND_PCS ? 33 : 34;
    if (level == 31) return 32;
    return 0;
  }
  if (level <= 2) return 39;
  if (level <= 19) return s16(43 - 2 * level);
  return 5;
}

// The handset's maximum output power: class 4 (33 dBm) in the 850 and 900 bands, class 1
// (30 dBm) in 1800 and 1900.
s16 rrm51_25MaxOutputRFPower(u8 band) { return band == RRM_BAND_DCS || band == RRM_BAND_PCS ? 30 : 33; }

void rrm81_25C1Calculation(T_cell_info* cell) {
  const u8 band = rrm64_06ArfcnInWhichBand(cell->bcch_arfcn);
  const s16 b = s16(rrm51_24PowerLevelToNominalPower(u8(cell->ms_txpwr_max_cch & 0x1F), band) -
                    rrm51_25MaxOutputRFPower(band));
  cell->c1 = s16(s16(cell->rx_level) - s16(cell->rxlev_access_min) - (b > 0 ? b : 0));
}

void rrm58_36OverwriteC1ByC2(T_cell_info* cell) {
  const s16 cro = s16(2 * cell->cell_reselect_offset);
  if (cell->penalty_time == 31) {
    cell->c1 = s16(cell->c1 - cro);
    return;
  }
  s16 c2 = s16(cell->c1 + cro);
  const bool penalised = !is_camped(cell) && cell->bcch_arfcn != v_rrm_LastCampedArfcn &&
                         cell->penalty_time_timer < 20u * cell->penalty_time + 20u;
  if (penalised) c2 = cell->temporary_offset == 7 ? s16(-6) : s16(c2 - 10 * cell->temporary_offset);
  cell->c1 = c2;
}

void rrm58_07CalculateC1(T_cell_info* cell) {
  if (cell == nullptr) return;
  rrm81_25C1Calculation(cell);
  const s16 threshold = v_rrm_TestSim != 0 ? 0 : kThreshold;
  if (is_camped(cell)) s_rrm_Flags.first_camped_c1_below_0 = cell->c1 < 0 ? 1 : 0;
  if (cell->c1 < threshold) {
    if (is_camped(cell) && v_rrm_CampedStatus != 0 && !s_rrm_Flags.first_camped_c1_below_tolerance) {
      s_rrm_Flags.first_camped_c1_below_tolerance = 1;  // tolerated once
    } else {
      cell->v_C1BelowThreshold = 1;
      if (is_camped(cell)) s_rrm_Flags.first_camped_c1_below_tolerance = 0;
    }
  } else {
    cell->v_C1BelowThreshold = 0;
    if (is_camped(cell)) s_rrm_Flags.first_camped_c1_below_tolerance = 0;
  }
  const u8 s = v_rrm_CampedStatus;
  if (s == 1 || s == 2 || s == 4 || (s == 0 && rrm_CurrentState() == s_rrm_Cch)) rrm58_36OverwriteC1ByC2(cell);
}

u8 rrm64_05GetIntroducedHysteresis() {
  if (s_rrm_Flags.first_camped_c1_below_0) return 0;
  if (v_rrm_TestSim != 0 && !limited()) return 0;
  return v_rrm_DbgCellSelectionHysteresisLevel;
}

u8 rrm58_34CellLowPriority(const T_cell_info* cell) { return cell->cell_bar_qualify; }

u8 rrm60_31SelectedPlmn(const u8* lai) {
  const u8* p = s_rrm_SelectedPlmn;
  if (p[0] == 0 && p[1] == 0 && p[2] == 0) return 0;
  if (rr62_01LaiInForbidenList(lai) != 0) return 0;
  return std::memcmp(lai, p, 3) == 0 ? 1 : 0;
}

void rrm58_44UpdateLaChangeCounter(u8 reason) {
  v_rrm_LaChangeCounter = (reason == 4 || reason == 10 || reason == 18 || reason == 19) ? 0 : 15;
}

u8 rrm58_18CellChangeNeeded(u8* reason) {
  rrm60_37SortCellListByC1();
  const u8* si3 = a_rrm_CampedSysinfo[RRM_ROW_SI3];
  const s16 crh = si3[2] == RRM_SI3 ? s16(2 * (si3[14] >> 5)) : 0;
  T_cell_info* serving = p_rrm_CampedCellPtr;
  const u16 n = used_records();
  u8 needed = 0;
  if (serving == nullptr) {
    rrm_Defense(0x0C3A1200);
    *reason = 0;
    needed = 1;
  } else if (serving->v_C1BelowThreshold) {
    *reason = 0;
    needed = 1;
  } else {
    const s16 h = rrm64_05GetIntroducedHysteresis();
    const s16 e = (v_rrm_LaChangeCounter != 0 && !limited()) ? 5 : 0;
    const s16 c2s = serving->c1;
    s16 r = s16(c2s + h);
    for (u16 i = 0; i < n; ++i) {
      const T_cell_info& c = a_rrm_CellList[i];
      if (&c == serving || !c.v_CellListBetterC1 || c.cell_bar_qualify || !same_la(c.lai, serving->lai)) continue;
      if (c.c1 > r) r = c.c1;
    }
    for (u16 i = 0; i < n && &a_rrm_CellList[i] != serving; ++i) {
      const T_cell_info& c = a_rrm_CellList[i];
      if (c.cell_bar_qualify || c.v_CellBarred || c.v_C1BelowThreshold || !c.v_CellListBetterC1) continue;
      if (c.c1 <= c2s + h + e) continue;
      bool target = false;
      if (limited()) {
        target = rrm_BsicState(c) == RRM_BSIC_VALID;
      } else if (same_la(c.lai, serving->lai)) {
        target = true;
      } else if (rrm60_31SelectedPlmn(c.lai) && c.c1 > r + crh + e) {
        target = true;
      }
      if (target) {
        *reason = 1;
        needed = 1;
        break;
      }
    }
    const s16 e2 = (v_rrm_LaChangeCounter > 5 && !limited()) ? 5 : 0;
    for (u16 i = 0; i < n; ++i) {
      T_cell_info& c = a_rrm_CellList[i];
      if (&c == serving) {
        c.v_CellListBetterC1 = 0;
        continue;
      }
      const bool sameLa = same_la(c.lai, serving->lai) || limited();
      const s16 bar = sameLa ? s16(c2s + h + e2) : s16(c2s + h + crh + e2);
      c.v_CellListBetterC1 = rrm_PlmnDecoded(c) && c.c1 > bar ? 1 : 0;
    }
  }
  if (n > 0) p_rrm_SearchedCellPtr = &a_rrm_CellList[0];
  if (needed) {
    std::memset(a_rrm_CampedSysinfo[RRM_ROW_SI1], 0, RRM_SI_BLOCK);
    rrm57_64ResetSysinfoFlags(&v_rrm_ReceivedSysinfoFlags);
    tra1_3trace(RR_PROCESS, "cell change needed: reason %u", *reason);
  }
  return needed;
}

u8 rrm58_09CrAcceptableCell(T_cell_info* cell) {
  if (cell == nullptr || cell->cell_bar_qualify || cell->v_C1BelowThreshold) return 0;
  if (cell->bcch_arfcn == v_rrm_LastCampedArfcn && rrm_InDelay(*cell)) return 0;
  if (rrm60_31SelectedPlmn(cell->lai)) {
    if (v_rrm_CellReselectReason != 1) return 1;
    const u8* si3 = a_rrm_CampedSysinfo[RRM_ROW_SI3];
    const s16 crh = si3[2] == RRM_SI3 ? s16(2 * (si3[14] >> 5)) : 0;
    const bool sameLaAsLast = same_la(cell->lai, v_rrm_LastCampedLai);
    if (cell->bcch_arfcn == v_rrm_LastCampedArfcn) return sameLaAsLast ? 1 : 0;
    return cell->c1 > v_rrm_LastCampedC1 + crh ? 1 : 0;
  }
  if (v_rrm_CellReselectReason == 20 || rrm60_31SelectedPlmn(v_rrm_LastCampedLai)) return 0;
  return 1;
}

u8 rrm58_12AcceptableCellFound(u8 selectedOnly) {
  rrm60_38SortCellListByLevel();
  const u16 n = used_records();
  for (u16 i = 0; i < n; ++i) {
    T_cell_info& c = a_rrm_CellList[i];
    if (c.v_C1BelowThreshold || c.rx_level < 2 || (c.cell_bar_qualify && !s_rrm_Flags.low_priority_suitable) ||
        c.v_PlmnSearch || (c.v_CellBarred && !c.cell_bar_qualify) || rrm_BsicState(c) == RRM_BSIC_BCCH_ERROR) {
      continue;
    }
    if (selectedOnly != 0 && !rrm60_31SelectedPlmn(c.lai)) continue;
    if (!rrm_PlmnDecoded(c)) continue;
    p_rrm_SearchedCellPtr = &c;
    return 1;
  }
  return 0;
}

namespace {
// Classes of `mask` the SIM holds that the cell does not bar.
bool allowed_in(u16 mask) {
  const u16 own = u16(v_rrm_OwnMsAccessControlClass & mask);
  return own != 0 && (own & ~v_rrm_AccessControlClass) != 0;
}
bool home_plmn() {
  const T_cell_info* c = p_rrm_CampedCellPtr;
  return c != nullptr && rrm60_31SelectedPlmn(c->lai) != 0;
}
}  // namespace

// The SIM's classes and the cell's barred classes: bit n is access class n.
u8 rrm58_01AccessAllowed() {
  if (!v_rrm_AccessAllowed || v_rrm_MsIdentity.imsi_length == 0) return 0;
  if ((v_rrm_OwnMsAccessControlClass & 0x03FF) != 0) return allowed_in(0x03FF) ? 1 : 0;
  if (home_plmn() && allowed_in(0x8800)) return 1;  // classes 11 and 15
  if (home_plmn() && allowed_in(0x7000)) return 1;  // classes 12 to 14 (home country)
  return 0;
}

u8 rrm58_10EmergencyCallAllowed() {
  if (!s_rrm_Flags.emergency_call_allowed) return 0;
  if ((v_rrm_AccessControlClass & 0x0400) == 0) return 1;  // the EC bit (class 10) is clear
  return allowed_in(0xF800) ? 1 : 0;
}
