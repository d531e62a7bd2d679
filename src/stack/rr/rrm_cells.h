// RR's cell data base: the cell list with its four designated records, the power-level
// list of the last scan, the BA list, and the routines that sort, search and age them.
//
// Invariants of the cell list: used records are contiguous from index 0; the first record
// whose bcch_arfcn is 0xFFFF ends the list; searches stop at v_rrm_MaxNumberOfNeighbors
// (37) and the record there is forced free. Records move by whole copies, so every holder
// of a record pointer re-resolves it by ARFCN after a sort or a removal
// (rrm51_21RestorePointer).
#pragma once

#include "base/types.h"
#include "rrm_base.h"
#include "rrm_freqlist.h"

constexpr u16 RRM_CELL_LIST_SIZE = 38;
constexpr u16 RRM_MAX_NEIGHBOURS = 37;

typedef struct {
  T_radio_freq_no bcch_arfcn;  // 0xFFFF: free, ends the list; bit 15: a PCS 1900 carrier
  u8 rx_level;                 // smoothed RXLEV 0..63
  u8 ecsc : 1, si2terind : 1, Si2QuaterInd : 1, si2q_location : 1;
  u8 v_Near : 1, v_FalseNear : 1, v_SyncNear : 1, v_Far : 1;
  u8 v_ServingInBa : 1, v_ServingNotInBa : 1, v_PlmnSearch : 1, v_AlreadySearched : 1;
  u8 v_C1BelowThreshold : 1, v_CellBarred : 1, v_EcPermitted : 1, v_TriedForCR : 1;
  u8 v_ReadAgain : 1, v_CellListBetterC1 : 1;
  s16 c1;                      // dB; -100 unknown
  u8 bsic;                     // bits 0-5 BSIC, bits 6-7 the BSIC state (0 valid .. 3 not synchronised)
  u8 ms_txpwr_max_cch;         // bits 0-4 MS_TXPWR_MAX_CCH, bits 5-7 the back-off step
  u16 penalty_time_timer;      // seconds
  u8 rxlev_access_min;
  u8 counters;                 // failure counters: bits 0-1, 2-3, 4-7
  u8 cell_bar_qualify : 1, acc15_barred : 1;
  u8 cell_reselect_offset;
  u8 temporary_offset;
  u8 penalty_time;
  u8 lai[5];                   // MCC/MNC, LAC; an all-zero PLMN part: no PLMN decoded
  u8 sync_errs;                // bits 0-5 reference level, bits 6-7 low-reading counter 0..2
  u8 Si3GprsIndicatorFlag : 1, Si4GprsIndicatorFlag : 1, Si7GprsIndicatorFlag : 1, Si8GprsIndicatorFlag : 1;
  u8 PbcchPresentFlag : 1, GprsReselParamRecvFlag : 1, Si13PositionKnownFlag : 1, cell_bar_access_2 : 1;
  u8 ra_colour, priority_class;
  u16 timer_counters;          // back-off delay in seconds, a multiple of 5 (one unit = 5)
  u8 better_c2_counter;
  u16 t_resel;
  u8 pcco_valid_timer;
  s8 c31;
  u8 bsic_recieved_from_nw;
  s16 c32;
  u8 gprs_ms_txpwr_max_cch;
  u8 v_IgnoreCellDelay;        // 1: the last failure was a BSIC error in dedicated mode
} T_cell_info;

extern T_cell_info a_rrm_CellList[RRM_CELL_LIST_SIZE];
extern T_cell_info* p_rrm_CampedCellPtr;
extern T_cell_info* p_rrm_SearchedCellPtr;
extern T_cell_info* p_rrm_TargetCellPtr;
extern T_cell_info* p_rrm_ActLevPtr;
extern u8 v_rrm_CampedStatus;
extern u8 v_rrm_MaxNumberOfNeighbors;
extern u8 v_rrm_MaxNeighCountExceeded;
extern u8 v_rrm_MoreThan33InCellList;
extern u8 v_rrm_NoNcellMSyncWeak;
extern u8 v_rrm_DynamicPenalty;
extern u8 v_rrm_NoMtxTuning;
extern u8 v_rrm_ReduceDelayCounter;
extern u8 v_lint_UsNwMode;  // US network mode of the MS capability module
extern u8 v_rrm_CallDropTimerRunning;
extern u8 v_rrm_PtrTestMode;  // packet transfer in test mode (failure limits)
extern T_radio_freq_no v_rrm_LastIdleCampedArfcn;
extern T_radio_freq_no v_rrm_EmiLastCampedArfcn;

// BSIC states (bits 6-7 of bsic).
constexpr u8 RRM_BSIC_VALID = 0;
constexpr u8 RRM_BSIC_SYNC_ERROR = 1;
constexpr u8 RRM_BSIC_BCCH_ERROR = 2;
constexpr u8 RRM_BSIC_NOT_SYNC = 3;
inline u8 rrm_BsicState(const T_cell_info& c) { return u8(c.bsic >> 6); }
inline u8 rrm_Step(const T_cell_info& c) { return u8(c.ms_txpwr_max_cch >> 5); }
inline bool rrm_InDelay(const T_cell_info& c) { return c.timer_counters / 5 != 0; }
inline bool rrm_PlmnDecoded(const T_cell_info& c) { return c.lai[0] != 0 || c.lai[1] != 0 || c.lai[2] != 0; }

void rrm60_22Init();
void rrm60_23InitCell(T_cell_info* cell);
T_cell_info* rrm60_30SearchCellInList(T_radio_freq_no arfcn);
// The record of arfcn, or null (no insertion place, no report).
T_cell_info* rrm60_FindCell(T_radio_freq_no arfcn);
void rrm60_10RemoveCell(T_cell_info* cell);
void rrm60_37SortCellListByC1();
void rrm60_38SortCellListByLevel();
// Failure of the cell of arfcn (types 0..4); for type 4 the camped cell.
void rrm60_40UpdateCellList(u8 type, T_radio_freq_no arfcn);
// Counts a failure of the value type; 1 when its limit is reached. messageArfcn names the
// cell of the indication for the message-cell types.
u8 rrm60_27MaxValueReached(u8 type, T_radio_freq_no messageArfcn);
void rrm60_33SetCellDelay(T_cell_info* cell);
// One delay unit elapses for every record.
void rrm60_CountDelayUnit();
u8 rrm60_NearCellCount();
void rrm51_21RestorePointer(T_radio_freq_no camped, T_radio_freq_no searched, T_radio_freq_no actLev,
                            T_radio_freq_no target);

// ---- power-level list ----------------------------------------------------------------------
typedef struct {
  u8 rxlev_GSM850[124];   // ARFCN - 128
  u8 rxlev_GSM900[174];   // ARFCN 0..124, 975..1023 at 125..173
  u8 rxlev_GSM1800[374];  // ARFCN - 512
  u8 rxlev_GSM1900[299];  // ARFCN without bit 15 - 512
} T_PowerLevelList;
extern T_PowerLevelList a_rrm_PowerLevelList;
extern u16 v_rrm_searched_cells_850, v_rrm_searched_cells_900, v_rrm_searched_cells_1800, v_rrm_searched_cells_1900;
extern u8 s_rrm_SelectedPlmn[3];
extern u8 v_rrm_InSelection;  // RR is in s_rrm_Sel (the US order's sub-band walk)

u8 rrm51_38ValidateArfcn(T_radio_freq_no* arfcn);
void rrm51_34PutRxlevInLevelList(T_radio_freq_no arfcn, u8 level, u8 mode);
u8 rrm51_35GetRxLevFromLevelList(T_radio_freq_no arfcn);
void rrm51_36SetPowerLevListSearchStatus(T_radio_freq_no arfcn, u8 code);
u8 rrm51_37IsAlreadySearched(T_radio_freq_no arfcn);
u8 rrm51_42IsKnownPlmnCell(T_radio_freq_no arfcn);
u8 rrm51_44IsNonGsmCell(T_radio_freq_no arfcn);
void rrm51_41ResetAllPowerLevListSearchStatus(u8 mode);
void rrm51_43UpdateNonGsmCellReattemptDelay();
T_radio_freq_no rrm51_32GetNextHighestCell(u8 mode, u8 minLevel, u8* outLevel, u8 noMark);
T_radio_freq_no rrm51_48GetNextHighestCellInUSA(u8 mode, u8 minLevel, u8* outLevel, u8 noMark);
u8 rrm51_40IsMobileInUSA(const u8* plmn);
// The PCS 1900 sub-band (1 A .. 6 F) of a carrier, 0 when none.
u8 rrm64_15ArfcnInWhichPCSSubBand(T_radio_freq_no arfcn);
extern T_radio_freq_no v_lint_LastServingCell;
