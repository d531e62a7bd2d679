// RR's process frame as its files share it: the messages being handled and built, the
// kept messages, the global flags, the timers and the state tables.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"
#include "rr/rr.h"
#include "rrm_base.h"

// ---- messages ---------------------------------------------------------------------------------
extern t_MsgHeader* p_rrm_InFsmMsgPtr;
extern t_MsgHeader* p_rrm_OutFsmMsgPtr;
extern t_MsgHeader* p_rrm_Layer3MessagePtr;
extern t_MsgHeader* p_rrm_RrDataPtr;
extern t_MsgHeader* p_rrm_KeptEstabMessagePtr;
extern t_MsgHeader* p_rrm_KeptPagMessagePtr;

// size + 8 bytes, all 0xFF, header length size + 8, transmitter RR; kept in
// p_rrm_OutFsmMsgPtr. Returns size + 8.
u16 rrm50_01AllocMsgBuffer(u16 size);
u16 rrm50_02AllocMsgBufferNoExtraHeader(u16 size);
// Completes and sends p_rrm_OutFsmMsgPtr: receiver = low byte of destination, instance =
// bits 8..14; bit 15 sends ahead of the queue.
void rrm51_04PutMessageBuffer(u16 destination, t_OperationType operation);
void rrm51_13SendKeptMessage(u16 kind);
void rrm51_02DeallocStoredMessage();
void rrm54_14DallocEstMsg();
u8 rrm51_26GetDebugCurrentState();
// MDL_RELEASE_REQ to LAPDm: the link of the SAPI released locally.
void rrm53_06CreMdlReleaseReq(u8 sapi);
// The body of a message (past its 8-byte header).
inline u8* rrm_Body(t_MsgHeader* m) { return reinterpret_cast<u8*>(m) + sizeof(t_MsgHeader); }

// ---- global flags (s_rrm_Flags) ----------------------------------------------------------
typedef struct {
  u8 low_priority_suitable : 1, ciph_cmd_received : 1, assign_rej_received : 1, emergency_call_allowed : 1,
      all_plmns_search : 1, hplmn_search : 1, imm_ass_repeated : 1, decode_full_bcch : 1;
  u8 tmsi_used : 1, first_camped_c1_below_tolerance : 1, first_camped_c1_below_0 : 1, T3122_has_expired : 1,
      ms_class_not_allowed : 1, reconf : 1, plmn_found : 1, dtx_on_tch_f : 1;
  u8 dtx_on_tch_h : 1, power_ind_received : 1, handover_occured : 1, rr_act_rsp_awaited : 1, tch_hr : 1, tch_fr : 1,
      mode_first_chan_present : 1, mode_first_chan_indicates_amr : 1;
  u8 valid_amr_config : 1, spare1 : 3, emi_guard_timer_running : 1, spare2 : 1, ciphering_mode : 1,
      new_ciphering_mode : 1;
} T_rrm_flags;
extern T_rrm_flags s_rrm_Flags;
extern u8 v_rrm_ExternalPowerAttached;
extern u8 v_rrm_AccessAllowed;
extern u8 v_rrm_MsMode;
extern u8 v_rrm_GmmState;
extern u8 v_rrm_CampedCellForbidden;

// ---- timers --------------------------------------------------------------------------------
enum : u8 {
  RRM_T3110 = 0, RRM_T3122 = 1, RRM_T3124 = 2, RRM_T3126 = 3, RRM_T_CELL_RES = 5, RRM_T_CELL_REEST = 6,
  RRM_T_POWER_REQ = 7, RRM_T_CR_CAMP_ALLOW = 8, RRM_T_FORBIDDEN_LA_RESET = 9, RRM_T_PLMN_REQ = 10,
  RRM_T_DECODE_FULL_BCCH = 11, RRM_T_TIME_TO_READ_BCCH = 12, RRM_T_NON_DRX = 15, RRM_T3142 = 16, RRM_T3146 = 17,
  RRM_T3174 = 18, RRM_T3176 = 19, RRM_T3178 = 20, RRM_T3206 = 21, RRM_T3208 = 22, RRM_T3210 = 23,
  RRM_T_PSI_1_13 = 24, RRM_T_WAIT_2ND_DL_TBF_IA = 25, RRM_T_WAIT_2ND_UL_TBF_IA = 26, RRM_T_ABNORMAL_RESEL = 27,
  RRM_T_EXIT_CAMPED_CELL = 28, RRM_T_PSI_1_13_TO_BE_DECODED = 29, RRM_T_WAITING_FOR_SI13 = 30,
  RRM_T_WAIT_FOR_L1A_CHANGE_MODE = 31, RRM_T_EMI_SEARCH = 0x20, RRM_T_SI_PSI_STATUS = 0x80, RRM_T_ESCAPE_LRO = 0x81,
  RRM_T_CALL_DROP = 0x8D,
};

// Units of a timer's duration and margin.
enum : u8 { RRM_MS = 0, RRM_S = 1, RRM_MIN = 2, RRM_TICKS = 3 };

// One row of the timer table: the expiry operation, the duration and margin (a fixed value
// or a routine of RR's data), their unit and the running flag.
typedef struct {
  u8 v_Index;
  t_OperationType v_Operation;
  const char* p_Name;
  u32 v_Duration;             // used when p_Duration is null
  u32 (*p_Duration)();        // a duration taken from RR's data
  u32 v_Margin;
  u32 (*p_Margin)();
  u8 v_Unit;
  u8* p_Running;              // null: no flag of its own
} t_rrm_TimerRow;
extern const t_rrm_TimerRow a_rrm_Timers[];
extern const u32 v_rrm_NbTimers;
const t_rrm_TimerRow* rrm51_TimerRow(u8 index);
// Duration or margin in kernel ticks (two TDMA frames), 64-bit arithmetic.
u32 rrm51_ToTicks(u32 value, u8 unit);

void rrm51_09StartTimer(u8 index);
void rrm51_10StopTimer(u8 index);
u8 rrm51_11TimerRunning(u8 index);
void rrm51_54StopAllRrmTimers();
void rrm51_98AllResetTimer();
u32 rrm51_22PowerReqAlgorythm(u16 t1, u16 t2, u16 t3, u32 d0, u32 d1, u32 d2, u32 d3);

extern u16 v_rrm_WaitIndicationTime;
extern u32 v_rrm_NonDrxTimerValue;
extern u8 v_rrm_SiPsiStatusTimerValue;
extern u8 v_rrm_EmPowReqMinTim, v_rrm_EmPowReqLowTim, v_rrm_EmPowReqMedTim, v_rrm_EmPowReqMaxTim;
extern u16 v_rrm_PowerReqIntervall;
extern u8 v_rrm_AssignedChannelType;
extern u8 v_rrm_AssignedSubchannel;
extern u8 v_rrm_TestSim;
extern u8 v_rrm_T3110Running, v_rrm_T3122Running, v_rrm_T3124Running, v_rrm_T3126Running, v_rrm_T3142Running,
    v_rrm_T3146Running, v_rrm_TimerAbnormalReselRunning, v_rrm_ExitCampedCellTimerRunning,
    v_rrm_TimerWaiL1ChangeModeRunning, v_rrm_TimerCellReselectRunning, v_rrm_TimerPowerReqRunning,
    v_rrm_TimerCellResOnCampedAllowed, v_rrm_TimerTimeToReadBcch, v_rrm_TimerPlmnReqRunning,
    v_rrm_T_PSI_1_13Running, v_rrm_T3174Running, v_rrm_T3176Running, v_rrm_T3178Running, v_rrm_T3206Running,
    v_rrm_T3208Running, v_rrm_T3210Running, v_rrm_T_NON_DRX_Running, v_rrm_FirstPartDlTbfIaIsValid,
    v_rrm_FirstPartUlTbfIaIsValid, v_rrm_PSI_1_13_RECEIPT, v_rrm_TimerEscapeLroRunning,
    v_rrm_SiPsiStatusTimerRunning;

// ---- the other lists RR shares ---------------------------------------------------------
void rr62_03ResetForbidenLaiListAndRestartTimer();
u8 rr62_01LaiInForbidenList(const u8* lai);
void rr62_02AddForbLaiList(const u8* lai);

// ---- state tables -----------------------------------------------------------------------------
extern const t_OperationDescriptor s_rrm_Sel[], s_rrm_Ass[], s_rrm_Asf[], s_rrm_Asy[], s_rrm_Aht[], s_rrm_Cch[],
    s_rrm_Emi[], s_rrm_Es0[], s_rrm_Es3[], s_rrm_Gap[], s_rrm_Hof[], s_rrm_Idl[], s_rrm_Lro[], s_rrm_Lrt[],
    s_rrm_Nro[], s_rrm_Nrt[], s_rrm_Syn[], s_rrm_Wac[], s_rrm_Wl0[], s_rrm_Wl3[], s_rrm_I51[], s_rrm_I52[],
    s_rrm_Cco[], s_rrm_Ptr[], s_rrm_Acq[], s_rrm_Wau[], s_rrm_Wad[], s_rrm_Roc[], s_rrm_PtrTestMode[],
    s_rrm_Common[];
const t_OperationDescriptor* rrm_CurrentState();
