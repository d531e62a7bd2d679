// RR's timers: one table of identifier, duration, margin and running flag per timer,
// and the routines that start, stop and query them. A timer's kernel identifier is RR's
// identity in the upper half and its expiry operation in the lower half, so that its
// expiry reaches RR's state rows as that operation.
#include "keypad/hkbd.h"
#include "rrm_cells.h"
#include "rrm_frame.h"

u16 v_rrm_WaitIndicationTime;
u32 v_rrm_NonDrxTimerValue;
u8 v_rrm_SiPsiStatusTimerValue;
u8 v_rrm_EmPowReqMinTim, v_rrm_EmPowReqLowTim, v_rrm_EmPowReqMedTim, v_rrm_EmPowReqMaxTim;
u16 v_rrm_PowerReqIntervall;
u8 v_rrm_AssignedChannelType;
u8 v_rrm_AssignedSubchannel;
u8 v_rrm_TestSim;
u8 v_rrm_T3110Running, v_rrm_T3122Running, v_rrm_T3124Running, v_rrm_T3126Running, v_rrm_T3142Running,
    v_rrm_T3146Running, v_rrm_TimerAbnormalReselRunning, v_rrm_ExitCampedCellTimerRunning,
    v_rrm_TimerWaiL1ChangeModeRunning, v_rrm_TimerCellReselectRunning, v_rrm_TimerPowerReqRunning,
    v_rrm_TimerCellResOnCampedAllowed, v_rrm_TimerTimeToReadBcch, v_rrm_TimerPlmnReqRunning,
    v_rrm_T_PSI_1_13Running, v_rrm_T3174Running, v_rrm_T3176Running, v_rrm_T3178Running, v_rrm_T3206Running,
    v_rrm_T3208Running, v_rrm_T3210Running, v_rrm_T_NON_DRX_Running, v_rrm_FirstPartDlTbfIaIsValid,
    v_rrm_FirstPartUlTbfIaIsValid, v_rrm_PSI_1_13_RECEIPT, v_rrm_TimerEscapeLroRunning,
    v_rrm_SiPsiStatusTimerRunning;

namespace {

bool traffic_channel() { return v_rrm_AssignedChannelType == 1 || v_rrm_AssignedChannelType == 2; }

u32 t3110_duration() { return traffic_channel() ? 333 : 670; }
u32 t3110_margin() { return traffic_channel() ? 16 : 33; }
u32 wait_indication() { return u32(v_rrm_WaitIndicationTime) * 1000; }
u32 t3124_duration() {
  if (v_rrm_AssignedChannelType == 1) return 320;
  if (v_rrm_AssignedChannelType == 2) return v_rrm_AssignedSubchannel == 0 ? 324 : 329;
  return 675;
}
u32 t3124_margin() { return traffic_channel() ? 16 : 33; }
u32 power_req_interval() {
  const u32 d0 = v_lint_UsNwMode != 0 ? 5 : 20;
  v_hdkb_u8Flags = u8(v_hdkb_u8Flags | 1);
  return rrm51_22PowerReqAlgorythm(v_rrm_TestSim != 0 ? 10 : 5, 14, 24, d0, 30, 50, 90);
}
u32 emi_search_interval() {
  if (!s_rrm_Flags.emi_guard_timer_running) {
    v_hdkb_u8Flags = u8(v_hdkb_u8Flags & ~1);
    return 300;
  }
  v_hdkb_u8Flags = u8(v_hdkb_u8Flags | 1);
  return rrm51_22PowerReqAlgorythm(30, 60, 90, v_rrm_EmPowReqMinTim, v_rrm_EmPowReqLowTim, v_rrm_EmPowReqMedTim,
                                   v_rrm_EmPowReqMaxTim);
}
u32 plmn_req_duration() {
  u32 s = 5;
  if ((v_rrm_ConfigFreqBand & (RRM_CFG_PGSM | RRM_CFG_EGSM)) != 0) s = 20;
  if ((v_rrm_ConfigFreqBand & RRM_CFG_DCS) != 0) s += 20;
  if ((v_rrm_ConfigFreqBand & RRM_CFG_PCS) != 0) s += 20;
  if ((v_rrm_ConfigFreqBand & RRM_CFG_850) != 0) s += 15;
  return s;
}
u32 non_drx_duration() { return v_rrm_NonDrxTimerValue; }
// The extended-measurement reporting period belongs to the packet measurement orders; until
// they are kept here, the period of reporting-period code 5 (1920 s).
u32 t3178_duration() { return 1920; }
u32 si_psi_status_duration() { return v_rrm_SiPsiStatusTimerValue; }

}  // namespace

// Index, expiry, name, duration (value or routine), margin (value or routine), unit, flag.
const t_rrm_TimerRow a_rrm_Timers[] = {
    {RRM_T3110, 0x0306, "T3110", 0, t3110_duration, 0, t3110_margin, RRM_MS, &v_rrm_T3110Running},
    {RRM_T3122, 0x030E, "T3122", 0, wait_indication, 100, nullptr, RRM_MS, &v_rrm_T3122Running},
    {RRM_T3124, 0x0316, "T3124", 0, t3124_duration, 0, t3124_margin, RRM_MS, &v_rrm_T3124Running},
    {RRM_T3126, 0x031E, "T3126", 4000, nullptr, 200, nullptr, RRM_MS, &v_rrm_T3126Running},
    {RRM_T_CELL_RES, 0x032E, "T_RRM_CELL_RES", 10, nullptr, 1, nullptr, RRM_S, &v_rrm_TimerCellReselectRunning},
    {RRM_T_CELL_REEST, 0x0336, "T_RRM_CELL_REEST", 10, nullptr, 1, nullptr, RRM_S, &v_rrm_TimerCellReselectRunning},
    {RRM_T_POWER_REQ, 0x033E, "T_RRM_POWER_REQ", 0, power_req_interval, 1, nullptr, RRM_S, &v_rrm_TimerPowerReqRunning},
    {RRM_T_CR_CAMP_ALLOW, 0x0346, "T_RRM_CR_CAMP_ALLOW", 3000, nullptr, 150, nullptr, RRM_MS,
     &v_rrm_TimerCellResOnCampedAllowed},
    {RRM_T_FORBIDDEN_LA_RESET, 0x034E, "T_RRM_FORBIDDEN_LA_RESET", 720, nullptr, 36, nullptr, RRM_MIN, nullptr},
    {RRM_T_PLMN_REQ, 0x0356, "T_RRM_PLMN_REQ", 0, plmn_req_duration, 1, nullptr, RRM_S, &v_rrm_TimerPlmnReqRunning},
    {RRM_T_DECODE_FULL_BCCH, 0x035E, "T_RRM_DECODE_FULL_BCCH", 31, nullptr, 2, nullptr, RRM_S, nullptr},
    {RRM_T_TIME_TO_READ_BCCH, 0x0366, "T_RRM_TIME_TO_READ_BCCH", 6000, nullptr, 200, nullptr, RRM_MS,
     &v_rrm_TimerTimeToReadBcch},
    {RRM_T_CALL_DROP, 0x036E, "T_CALL_DROP", 5, nullptr, 1, nullptr, RRM_S, &v_rrm_CallDropTimerRunning},
    {RRM_T_NON_DRX, 0x037E, "T_NON_DRX", 0, non_drx_duration, 1, nullptr, RRM_MS, &v_rrm_T_NON_DRX_Running},
    {RRM_T3142, 0x0386, "T3142", 0, wait_indication, 100, nullptr, RRM_MS, &v_rrm_T3142Running},
    {RRM_T3146, 0x038E, "T3146", 4000, nullptr, 200, nullptr, RRM_MS, &v_rrm_T3146Running},
    {RRM_T3174, 0x0396, "T3174", 15, nullptr, 1, nullptr, RRM_S, &v_rrm_T3174Running},
    {RRM_T3176, 0x039E, "T3176", 5, nullptr, 1, nullptr, RRM_S, &v_rrm_T3176Running},
    {RRM_T3178, 0x03A6, "T3178", 0, t3178_duration, 1, nullptr, RRM_S, &v_rrm_T3178Running},
    {RRM_T3206, 0x03AE, "T3206", 400, nullptr, 20, nullptr, RRM_MS, &v_rrm_T3206Running},
    {RRM_T3208, 0x03B6, "T3208", 960, nullptr, 48, nullptr, RRM_MS, &v_rrm_T3208Running},
    {RRM_T3210, 0x03BE, "T3210", 300, nullptr, 15, nullptr, RRM_MS, &v_rrm_T3210Running},
    {RRM_T_PSI_1_13, 0x03C6, "T_PSI_1_13", 60, nullptr, 1, nullptr, RRM_S, &v_rrm_T_PSI_1_13Running},
    {RRM_T_WAIT_2ND_DL_TBF_IA, 0x03CE, "T_WAIT_2ND_DL_TBF_IA", 51, nullptr, 1, nullptr, RRM_TICKS,
     &v_rrm_FirstPartDlTbfIaIsValid},
    {RRM_T_WAIT_2ND_UL_TBF_IA, 0x03D6, "T_WAIT_2ND_UL_TBF_IA", 51, nullptr, 1, nullptr, RRM_TICKS,
     &v_rrm_FirstPartUlTbfIaIsValid},
    {RRM_T_ABNORMAL_RESEL, 0x03DE, "T_RRM_ABNORMAL_RESEL", 20, nullptr, 2, nullptr, RRM_S,
     &v_rrm_TimerAbnormalReselRunning},
    {RRM_T_EXIT_CAMPED_CELL, 0x03E6, "T_RRM_EXIT_CAMPED_CELL", 5000, nullptr, 100, nullptr, RRM_MS,
     &v_rrm_ExitCampedCellTimerRunning},
    {RRM_T_PSI_1_13_TO_BE_DECODED, 0x03EE, "T_RRM_PSI_1_13_TO_BE_DECODED", 31, nullptr, 1, nullptr, RRM_S,
     &v_rrm_PSI_1_13_RECEIPT},
    {RRM_T_WAITING_FOR_SI13, 0x03F6, "T_RRM_WAITING_FOR_SI13", 10000, nullptr, 100, nullptr, RRM_MS, nullptr},
    {RRM_T_WAIT_FOR_L1A_CHANGE_MODE, 0x03FE, "T_RRM_WAIT_FOR_L1A_CHANGE_MODE", 1000, nullptr, 100, nullptr, RRM_MS,
     &v_rrm_TimerWaiL1ChangeModeRunning},
    {RRM_T_EMI_SEARCH, 0x033E, "T_RRM_POWER_REQ", 0, emi_search_interval, 2, nullptr, RRM_S,
     &v_rrm_TimerPowerReqRunning},
    {RRM_T_SI_PSI_STATUS, 0xC606, "T_SI_PSI_STATUS", 0, si_psi_status_duration, 1, nullptr, RRM_S,
     &v_rrm_SiPsiStatusTimerRunning},
    {RRM_T_ESCAPE_LRO, 0xC60E, "T_RRM_ESCAPE_LRO", 20, nullptr, 1, nullptr, RRM_S, &v_rrm_TimerEscapeLroRunning},
};
const u32 v_rrm_NbTimers = sizeof a_rrm_Timers / sizeof a_rrm_Timers[0];

const t_rrm_TimerRow* rrm51_TimerRow(u8 index) {
  for (const t_rrm_TimerRow& row : a_rrm_Timers) {
    if (row.v_Index == index) return &row;
  }
  return nullptr;
}

u32 rrm51_ToTicks(u32 value, u8 unit) {
  u64 frames = 0;
  switch (unit) {
    case RRM_MS: frames = u64(value) * 1000 / 4615; break;
    case RRM_S: frames = u64(value) * 1000000 / 4615; break;
    case RRM_MIN: frames = u64(value) * 12960; break;
    case RRM_TICKS: return value;
    default: rrm_Defense(0x0C330901); return 1;
  }
  return u32(frames / 2 + 1);
}

u32 rrm51_22PowerReqAlgorythm(u16 t1, u16 t2, u16 t3, u32 d0, u32 d1, u32 d2, u32 d3) {
  const u16 n = v_rrm_PowerReqIntervall;
  if (v_rrm_ExternalPowerAttached != 0) {
    if (n <= t1) {
      ++v_rrm_PowerReqIntervall;
      return d0;
    }
    return d1;
  }
  if (n <= t3) ++v_rrm_PowerReqIntervall;
  if (n <= t1) return d0;
  if (n <= t2) return d1;
  if (n <= t3) return d2;
  return d3;
}

namespace {
t_TimerID timer_id(t_OperationType op) { return (u32(RR_PROCESS) << 16) | op; }
}  // namespace

void rrm51_09StartTimer(u8 index) {
  const t_rrm_TimerRow* row = rrm51_TimerRow(index);
  u32 duration = 0;
  u32 margin = 0;
  t_OperationType op = 0;
  if (row == nullptr) {
    rrm_Defense(0x0C330900);
    duration = rrm51_ToTicks(10, RRM_MS);
    margin = rrm51_ToTicks(1, RRM_MS);
    op = t_OperationType(0x0300 | (index << 3) | 6);
  } else {
    duration = rrm51_ToTicks(row->p_Duration != nullptr ? row->p_Duration() : row->v_Duration, row->v_Unit);
    margin = rrm51_ToTicks(row->p_Margin != nullptr ? row->p_Margin() : row->v_Margin, row->v_Unit);
    op = row->v_Operation;
    if (row->p_Running != nullptr) *row->p_Running = 1;
    if (index == RRM_T_DECODE_FULL_BCCH) s_rrm_Flags.decode_full_bcch = 0;
    if (index == RRM_T_ESCAPE_LRO) rrm_Defense(0x0C3309AA);
  }
  if (margin >= duration) margin = 0;
  RtkStartTimer(timer_id(op), Rtk06_3DetermineTaskNumber(RR_PROCESS), duration, 0, margin);
}

void rrm51_10StopTimer(u8 index) {
  const t_rrm_TimerRow* row = rrm51_TimerRow(index);
  if (row == nullptr || index == RRM_T_FORBIDDEN_LA_RESET) {
    rrm_Defense(0x0C330900);
    return;
  }
  bool stop = true;
  switch (index) {
    case RRM_T3126: case RRM_T_CELL_RES: case RRM_T_CR_CAMP_ALLOW: case RRM_T3146: case RRM_T_TIME_TO_READ_BCCH:
    case RRM_T_ABNORMAL_RESEL: case RRM_T_EXIT_CAMPED_CELL: case RRM_T_WAIT_FOR_L1A_CHANGE_MODE:
    case RRM_T_WAIT_2ND_DL_TBF_IA: case RRM_T_WAIT_2ND_UL_TBF_IA:
      stop = row->p_Running != nullptr && *row->p_Running != 0;
      break;
    case RRM_T_PLMN_REQ: case RRM_T_DECODE_FULL_BCCH:
      stop = RtkTimerExtractValue(timer_id(row->v_Operation)) != 0;
      break;
    default:
      break;
  }
  if (row->p_Running != nullptr) *row->p_Running = 0;
  if (index == RRM_T_POWER_REQ || index == RRM_T_EMI_SEARCH) {
    s_rrm_Flags.emi_guard_timer_running = 0;
    v_hdkb_u8Flags = u8(v_hdkb_u8Flags & ~1);
  }
  if (index == RRM_T_DECODE_FULL_BCCH) s_rrm_Flags.decode_full_bcch = 1;
  if (index == RRM_T_ESCAPE_LRO) rrm_Defense(0x0C330AAA);
  if (stop) RtkStopTimer(timer_id(row->v_Operation));
}

u8 rrm51_11TimerRunning(u8 index) {
  if (index == RRM_T_DECODE_FULL_BCCH) return s_rrm_Flags.decode_full_bcch ? 0 : 1;
  const t_rrm_TimerRow* row = rrm51_TimerRow(index);
  if (row == nullptr || row->p_Running == nullptr) return 0;
  return *row->p_Running != 0 ? 1 : 0;
}

void rrm51_54StopAllRrmTimers() {
  static constexpr u8 kOrder[] = {
      RRM_T3110, RRM_T3122, RRM_T3124, RRM_T3126, RRM_T_CELL_REEST, RRM_T_TIME_TO_READ_BCCH, RRM_T_CELL_RES,
      RRM_T_CR_CAMP_ALLOW, RRM_T_POWER_REQ, RRM_T_DECODE_FULL_BCCH, RRM_T_NON_DRX, RRM_T_WAIT_FOR_L1A_CHANGE_MODE,
      RRM_T_PLMN_REQ, RRM_T_EXIT_CAMPED_CELL, RRM_T_ABNORMAL_RESEL, RRM_T_WAITING_FOR_SI13, RRM_T3174, RRM_T3176,
      RRM_T3178, RRM_T3142, RRM_T3146, RRM_T_WAIT_2ND_DL_TBF_IA, RRM_T_WAIT_2ND_UL_TBF_IA, RRM_T3206, RRM_T3210,
      RRM_T3208, RRM_T_SI_PSI_STATUS, RRM_T_PSI_1_13, RRM_T_PSI_1_13_TO_BE_DECODED};
  for (u8 index : kOrder) {
    if (index == RRM_T_WAITING_FOR_SI13) {
      RtkStopTimer(timer_id(0x03F6));
    } else if (rrm51_11TimerRunning(index)) {
      rrm51_10StopTimer(index);
    }
  }
}

void rrm51_98AllResetTimer() {
  static constexpr u8 kAll[] = {
      RRM_T3110, RRM_T3122, RRM_T3124, RRM_T3126, RRM_T3142, RRM_T3146, RRM_T_WAIT_2ND_DL_TBF_IA,
      RRM_T_WAIT_2ND_UL_TBF_IA, RRM_T_CELL_RES, RRM_T_CELL_REEST, RRM_T_POWER_REQ, RRM_T_CR_CAMP_ALLOW, RRM_T_PLMN_REQ,
      RRM_T_DECODE_FULL_BCCH, RRM_T_TIME_TO_READ_BCCH, RRM_T3178, RRM_T3174, RRM_T3176, RRM_T_NON_DRX,
      RRM_T_ABNORMAL_RESEL, RRM_T_EXIT_CAMPED_CELL, RRM_T_PSI_1_13_TO_BE_DECODED, RRM_T_WAITING_FOR_SI13, RRM_T3206,
      RRM_T3208, RRM_T3210, RRM_T_PSI_1_13};
  for (u8 index : kAll) {
    const t_rrm_TimerRow* row = rrm51_TimerRow(index);
    if (row->p_Running != nullptr) *row->p_Running = 0;
    RtkStopTimer(timer_id(row->v_Operation));
  }
  s_rrm_Flags.decode_full_bcch = 1;
}
