// ENV's switch-off: the long on-key press or a low battery asks the supervisor 45 to close
// the user interface down; its confirm unmounts every volume under a 15-second guard; the
// flash manager finishes its writes; the chip switches the supply off.
//
//   on-key / low voltage -> MOBI_ENV_SWITCHOFF_IND to 45 (once per switch-off)
//   MOBI_ENV_SWITCHOFF_REQ {1} -> unmount all (6B18), guard 0x09E6, s_env_Switch_Off
//   6B19, or the 15 s, 60 s or defence guard -> FMM 0x2680 (cause 31 recorded)
//   FMM 0x2681 -> hen3_20SwitchOff: lights off, layer 1 stopped, PMU registers 44, 54, 5
//
// Also the two histories in the parameter store: the last eight power-off causes
// (section 13) and the errors that caused restarts (section 14).
#include <cstring>

#include "accessory/hacd.h"
#include "battery/hbat.h"
#include "clock/hclk.h"
#include "env_internal.h"
#include "init/defense.h"
#include "init/din_status.h"
#include "kernel/rtk.h"
#include "pmu/dpc.h"
#include "startup/din_services.h"
#include "startup/startup.h"
#include "storage/fmm.h"
#include "storage/pmg.h"
#include "storage/volman.h"
#include "trace/trace.h"

u8 v_PowerOffCause = 0;

namespace {

constexpr u32 kCauseRing = 8;
u8 v_hen_NbDefenseInBuffer = 0;
struct BufferedDefence {
  u32 value;
  u8 kind;
};
BufferedDefence a_hen_DefenseBuffer[5];

}  // namespace

void hen3_InitData() {
  v_PowerOffCause = 0;
  // The ring of buffered defences lies in RAM that a restart keeps; a cold start clears it
  // with the rest of ENV's data.
  v_hen_NbDefenseInBuffer = 0;
  std::memset(a_hen_DefenseBuffer, 0, sizeof a_hen_DefenseBuffer);
}

// ---- power-off causes -----------------------------------------------------------------------------
// Block 3331: for each of the 8 entries the clock's second, minute, hour, weekday, day and
// month (six arrays of 8 bytes), its year (8 little-endian u16) and the battery reading
// (8 little-endian u16); 80 of its 96 bytes are used.
void hen3_22AddToQueueForPowerOffCause() {
  tra1_3trace(ENV_PROCESS, "power-off cause %u", unsigned(v_PowerOffCause));
  if (v_env_E2pInitialised == 0) return;
  const u8* times_ram = hfd2_30ReadBlockNameInRamImage(ENV_CAUSE_TIMES_BLOCK);
  const u8* causes_ram = hfd2_30ReadBlockNameInRamImage(ENV_CAUSES_BLOCK);
  if (times_ram == nullptr || causes_ram == nullptr) return;
  u8 times[96];
  u8 causes[kCauseRing];
  std::memcpy(times, times_ram, sizeof times);
  std::memcpy(causes, causes_ram, sizeof causes);
  u8 oldest = static_cast<u8>(hen_ParamByte(ENV_CAUSE_OLDEST_BLOCK) % kCauseRing);
  u8 next = static_cast<u8>(hen_ParamByte(ENV_CAUSE_NEXT_BLOCK) % kCauseRing);
  if ((next + 1) % kCauseRing == oldest) oldest = static_cast<u8>((oldest + 1) % kCauseRing);
  causes[next] = v_PowerOffCause;
  t_hclk_Date_Time now{};
  RtcGetTimeAndDate(&now);
  const u8 fields[6] = {now.v_Second, now.v_Minute, now.v_Hour, now.v_Weekday, now.v_Date, now.v_Month};
  for (u32 f = 0; f < 6; ++f) times[f * kCauseRing + next] = fields[f];
  times[48 + 2 * next] = static_cast<u8>(now.v_Year);
  times[48 + 2 * next + 1] = static_cast<u8>(now.v_Year >> 8);
  times[64 + 2 * next] = static_cast<u8>(v_hbt1_AdcValue);
  times[64 + 2 * next + 1] = static_cast<u8>(v_hbt1_AdcValue >> 8);
  next = static_cast<u8>((next + 1) % kCauseRing);
  hfd2_31SaveBlockNameInRamImage(ENV_CAUSE_TIMES_BLOCK, times);
  hfd2_31SaveBlockNameInRamImage(ENV_CAUSES_BLOCK, causes);
  hfd2_31SaveBlockNameInRamImage(ENV_CAUSE_OLDEST_BLOCK, &oldest);
  hfd2_31SaveBlockNameInRamImage(ENV_CAUSE_NEXT_BLOCK, &next);
}

// ---- saved defences ---------------------------------------------------------------------------------
namespace {

void hen_WriteDebugBlock(t_hee_BlockNameId block, const u8* data, u8 length) {
  auto* req = static_cast<t_pmg_WriteBlockNameReq*>(RtkGetMemory(sizeof(t_pmg_WriteBlockNameReq)));
  std::memset(req->a_DataToWrite, 0, sizeof req->a_DataToWrite);
  req->v_BlockName = block;
  req->v_Reply = 0;
  req->v_WriteMode = 4;  // the message's bytes into the section file
  std::memcpy(req->a_DataToWrite, data, length);
  hen_Send(PMG_PROCESS, MOBI_PMG_WRITE_BLOCKNAME_REQ, req);
}

void hen5_6SaveDBGErrorInfoInParam() {
  if (v_hen_DBGNumberOfErrors < 15) ++v_hen_DBGNumberOfErrors;
  v_hen_DBGLastErrorIndex = static_cast<u8>((v_hen_DBGLastErrorIndex + 1) % 16);
  const u8 counters[2] = {v_hen_DBGNumberOfErrors, v_hen_DBGLastErrorIndex};
  hen_WriteDebugBlock(ENV_DEFENCE_COUNT_BLOCK, counters, 2);
}

}  // namespace

// Saves an error {kind, value} in the parameter store, or in the RAM ring until it is ready.
void hen5_3SaveDBGErrorInParam(u8 kind, u32 value) {
  if (v_hen_DefenseSaveMode == 0) {
    a_hen_DefenseBuffer[v_hen_NbDefenseInBuffer % 5] = {value, kind};
    if (v_hen_NbDefenseInBuffer < 0xFF) ++v_hen_NbDefenseInBuffer;
    return;
  }
  hen5_6SaveDBGErrorInfoInParam();
  const u8 index = v_hen_DBGLastErrorIndex;
  const t_hee_BlockNameId block =
      index >= 1 && index <= 14 ? static_cast<t_hee_BlockNameId>(ENV_FIRST_ERROR_BLOCK + index) : ENV_FIRST_ERROR_BLOCK;
  const u8 record[5] = {kind, static_cast<u8>(value), static_cast<u8>(value >> 8), static_cast<u8>(value >> 16),
                        static_cast<u8>(value >> 24)};
  hen_WriteDebugBlock(block, record, 5);
}

void hen5_TakeDefenceCounters(u8 number, u8 last_index) {
  v_hen_DBGNumberOfErrors = number > 15 ? 15 : number;
  v_hen_DBGLastErrorIndex = last_index > 14 ? 0 : last_index;
  v_hen_DefenseSaveMode = 1;
}

// After a watchdog or fatal-error start: the error that caused it.
void hen5_5ErrorCodeSaving() {
  if (v_env_InitType == 3) {
    hen5_3SaveDBGErrorInParam(DIN_FATAL, DIN_ERR_WATCHDOG_TO_PC);
    return;
  }
  if ((v_din_ErrorCode & 0xFFFFFF00u) == 0x3D010000u) hen5_3SaveDBGErrorInParam(DIN_FATAL, din2_Protected()->v_din_IllegalExceptionInfo);
  hen5_3SaveDBGErrorInParam(DIN_FATAL, v_din_ErrorCode);
}

// The errors buffered before the store was ready (at most the last five), in order.
void hen5_7SaveDefenses() {
  const u8 count = v_hen_NbDefenseInBuffer;
  const u8 kept = count > 5 ? 5 : count;
  const u8 first = count > 5 ? static_cast<u8>(count % 5) : 0;
  for (u8 i = 0; i < kept; ++i) {
    const BufferedDefence& d = a_hen_DefenseBuffer[(first + i) % 5];
    hen5_3SaveDBGErrorInParam(d.kind, d.value);
  }
  v_hen_NbDefenseInBuffer = 0;
}

// ---- the switch-off dialogue ------------------------------------------------------------------------
void hen3_10SendSPPSwitchOffInd(u8 type) {
  if (v_env_PhaseSwitchoff != 0) return;
  v_env_PhaseSwitchoff = 1;
  auto* to69 = static_cast<t_env_SwitchOffInd*>(RtkGetMemory(sizeof(t_env_SwitchOffInd)));
  to69->v_SwitchOffType = 0;
  // (Process 69 takes 0x4543 once it is built.)
  RtkReleaseMemory(to69);
  auto* ind = static_cast<t_env_SwitchOffInd*>(RtkGetMemory(sizeof(t_env_SwitchOffInd)));
  ind->v_SwitchOffType = type;
  hen_Send(ENV_SPP_PROCESS, MOBI_ENV_SWITCHOFF_IND, ind);
  tra1_3trace(ENV_PROCESS, "switch-off asked (type %u)", unsigned(type));
}

// The on-key held while switched on.
const t_OperationDescriptor* hen3_04OnkeyInd_MobileOn(t_FsmObject*) {
  v_PowerOffCause = ENV_CAUSE_ONKEY;
  hen3_22AddToQueueForPowerOffCause();
  if (v_env_OnkeyInhibition != 0 || v_env_PhaseSwitchoff != 0 || v_hen_KeypadLockInd != 0 || v_hen_EndDuringCallInd != 0) {
    hen0_AckOnkeyInterrupt();
    return nullptr;
  }
  hen0_AckOnkeyInterrupt();
  hen_StartTimer(ENV_SWOFF_GUARD_TIMER_OP, ENV_SWOFF_GUARD_TICKS, 109);
  v_env_OnkeyInhibition = 1;
  hen_StartTimer(ENV_ONKEY_TIMER_OP, ENV_ONKEY_SWITCHOFF_TICKS, 11);
  hen3_10SendSPPSwitchOffInd(0);
  return nullptr;
}

// Low voltage from the chip or the battery handler.
const t_OperationDescriptor* hen3_03LowvoltInd(t_FsmObject*) {
  v_PowerOffCause = v_hbat_ChargeStatusForDebug == 1   ? ENV_CAUSE_LOW_VOLTAGE_1
                    : v_hbat_ChargeStatusForDebug == 2 ? ENV_CAUSE_LOW_VOLTAGE_2
                                                       : ENV_CAUSE_LOW_VOLTAGE;
  hen3_22AddToQueueForPowerOffCause();
  hen0_AckOnkeyInterrupt();
  hen3_10SendSPPSwitchOffInd(1);
  return nullptr;
}

// The supervisor's answer: 1 goes on with the switch-off, anything else cancels it.
const t_OperationDescriptor* hen3_21UnMountAllVolReq(t_FsmObject* obj) {
  const u8 info = reinterpret_cast<const t_env_SwitchOffReq*>(obj->u_ReceivedObj.p_MessageAddress)->v_SwitchOffInfo;
  const t_OperationDescriptor* state = nullptr;
  Rtk05_9GetActiveProcessState(ENV_PROCESS, &state);
  if (info == 1) {
    hen_StartTimer(ENV_UNMOUNT_TIMER_OP, ENV_UNMOUNT_TICKS, 109);
    tra1_3trace(ENV_PROCESS, "switch-off confirmed: unmounting every volume");
    // The causes recorded sit in the RAM image, whose section file the parameter manager
    // rewrites only some ticks after the last change, later than the volume holding it is
    // unmounted: section 13 is written first, and the volumes go once it is done.
    if (v_env_E2pInitialised == 0) {
      hen_Send(VOLMAN_PROCESS, MOBI_VOLMAN_UNMOUNTALL_REQ, RtkGetMemory(sizeof(t_VMUnMountVolMsgData)));
      return s_env_Switch_Off;
    }
    // Block writes of mode 1 put each block of the ring, as it stands, into the main file
    // and then the backup; the last one is confirmed.
    static constexpr struct {
      t_hee_BlockNameId block;
      u8 length;
    } kRing[] = {{ENV_CAUSE_TIMES_BLOCK, 96}, {ENV_CAUSES_BLOCK, 8}, {ENV_CAUSE_OLDEST_BLOCK, 1}, {ENV_CAUSE_NEXT_BLOCK, 1}};
    for (const auto& b : kRing) {
      const u8* ram = hfd2_30ReadBlockNameInRamImage(b.block);
      auto* req = static_cast<t_pmg_WriteBlockNameReq*>(RtkGetMemory(sizeof(t_pmg_WriteBlockNameReq)));
      std::memset(req->a_DataToWrite, 0, sizeof req->a_DataToWrite);
      req->v_BlockName = b.block;
      req->v_Reply = b.block == ENV_CAUSE_NEXT_BLOCK ? 1 : 0;
      req->v_WriteMode = 1;
      if (ram != nullptr) std::memcpy(req->a_DataToWrite, ram, b.length);
      hen_Send(PMG_PROCESS, MOBI_PMG_WRITE_BLOCKNAME_REQ, req);
    }
    return s_env_Switch_Off;
  }
  hen0_AckOnkeyInterrupt();
  hen_StopTimer(ENV_SWOFF_GUARD_TIMER_OP);
  v_env_PhaseSwitchoff = 0;
  hen_StopTimer(ENV_ONKEY_TIMER_OP);
  v_env_OnkeyInhibition = 0;
  tra1_3trace(ENV_PROCESS, "switch-off cancelled");
  return state;
}

// The completion: the flash manager finishes its writes.
void hen3_01SwitchOff() {
  hen_StopTimer(ENV_UNMOUNT_TIMER_OP);
  hen_SendEmpty(FMM_PROCESS, MOBI_FMM_SWITCH_OFF_REQ);
  v_PowerOffCause = ENV_CAUSE_SWITCH_OFF_DONE;
  hen3_22AddToQueueForPowerOffCause();
}

const t_OperationDescriptor* hen3_01EnvSwoffTim(t_FsmObject*) {
  hen3_01SwitchOff();
  return nullptr;
}

// The power-off causes are in their section's files: every volume is unmounted.
const t_OperationDescriptor* hen3_SectionWritten(t_FsmObject*) {
  hen_Send(VOLMAN_PROCESS, MOBI_VOLMAN_UNMOUNTALL_REQ, RtkGetMemory(sizeof(t_VMUnMountVolMsgData)));
  return nullptr;
}

// Immediate power-off: no frame work, every interrupt masked; on a charger the watchdog
// restarts the handset into charging.
void hen3_17SwitchOffTooManyBlockingDefenses() {
  p_hwlgpm_CurrentFint0Function = din0_5NullProcedure;
  hen3_22AddToQueueForPowerOffCause();
  tra1_3trace(ENV_PROCESS, "immediate power-off");
  const bool charger = (s_env_MobileState & ENV_MOBILE_PLUGGED) != 0;
  // The chip is reached through HECI and the I2C handler, which need their interrupts: the
  // supply goes off before everything is masked.
  if (!charger) {
    hen_WritePmu(54, 2);
    hen_WritePmu(5, static_cast<u8>(hen_ReadPmu(5) | 0x01));
  }
  (void)mc_rtk_save_disable_all_int();
  for (;;) din2_04PassiveWait(1000);
}

// The power-off.
const t_OperationDescriptor* hen3_20SwitchOff(t_FsmObject*) {
  dpc_33MainLcdBacklightOff(ENV_PROCESS, ENV_SEMAPHORE);
  dpc_31KeypadBacklightOff();
  (void)hen_ReadPmu(1);
  if (v_din_NbGeneralDefense > 2) hen3_17SwitchOffTooManyBlockingDefenses();
  p_hwlgpm_OldFint0Function = p_hwlgpm_CurrentFint0Function;
  p_hwlgpm_CurrentFint0Function = din0_5NullProcedure;
  if ((s_env_MobileState & ENV_MOBILE_ON) != 0) hen_WritePmu(44, static_cast<u8>(hen_ReadPmu(44) & ~0x10));
  hen_WritePmu(54, 2);
  hen_WritePmu(54, 0);
  din2_29StartWDTimer();
  while ((hen_ReadPmu(6) & 0x01) == 0) din2_29StartWDTimer();
  din2_29StartWDTimer();
  tra1_3trace(ENV_PROCESS, "switching the supply off");
  hen_WritePmu(5, static_cast<u8>(hen_ReadPmu(5) | 0x01));
  for (;;) din2_04PassiveWait(1000);
}

const t_OperationDescriptor s_env_Switch_Off[] = {
    RTK_FSM_ROW(hen3_01EnvSwoffTim, nullptr, ENV_SWOFF_TIMER_OP),
    RTK_FSM_ROW(hen3_01EnvSwoffTim, nullptr, ENV_UNMOUNT_TIMER_OP),
    RTK_FSM_ROW(hen3_01EnvSwoffTim, nullptr, MOBI_VOLMAN_UNMOUNTALL_CNF),
    RTK_FSM_ROW(hen3_01EnvSwoffTim, nullptr, ENV_SWOFF_GUARD_TIMER_OP),
    RTK_FSM_ROW(hen3_SectionWritten, nullptr, MOBI_PMG_WRITE_BLOCKNAME_CNF),
    RTK_FSM_ROW(hen3_20SwitchOff, nullptr, MOBI_FMM_SWITCH_OFF_CNF),
    RTK_FSM_ROW(hen5_108SemNull, nullptr, HACD_INIT_CNF),
    RTK_FSM_ROW(hen5_108SemNull, nullptr, HACD_PLUG_OUT_IND),
    RTK_FSM_ROW(hen5_108SemNull, nullptr, HACD_REMOTE_HEADSET_IND),
    RTK_FSM_ROW(hen5_108SemNull, nullptr, HARI_ENV_LOWVOLT_IND),
    RTK_FSM_ROW(hen5_108SemNull, nullptr, ENV_ONKEY_TIMER_OP),
    RTK_FSM_ROW(hen5_108SemNull, nullptr, HARI_ENV_ONKEY_DETECT_IND),
    RTK_FSM_ROW(hen5_108SemNull, nullptr, HARI_ENV_ONKEY_IND),
    RTK_FSM_ROW(hen5_108SemNull, nullptr, MOBI_HBAT_CHARGE_LEVEL_IND),
    RTK_FSM_UNEXPECTED_ROW,
};
