// The power manager (see power/dpw_pm.h).
//
// A pass runs in the lowest-priority task inside a kernel region, so no task switch happens
// during it; interrupts stay enabled at the processor, but every source except the PDCU's
// is masked at the controller between the checks. On the host the two routines that stop
// the processor (dpw2_0SetSleepMode, dpw2_1SetIdleMode) are the PDCU driver's power-down,
// which waits for the wake-up interrupt.
#include "power/dpw_pm.h"

#include "drivers/cgu.h"
#include "drivers/dpw.h"
#include "drivers/intc.h"
#include "drivers/kid.h"
#include "drivers/pdcu.h"
#include "env/env.h"
#include "hwlayer/hwlgpm.h"
#include "init/defense.h"
#include "kernel/rtk.h"
#include "klib/ost.h"
#include "layer1/l1s.h"
#include "platform/bus.h"
#include "platform/cpu.h"
#include "pmu/heci.h"
#include "rema/rema.h"
#include "startup/din_int.h"

u16 v_dpw_AskedSleepTime = DPW_ASKED_NONE;
u16 v_dpw_MaxSleepDuration = 511;
u16 v_dpw_ProgrammedSleepTime = 0;
u16 v_dpw_L1SleepTime = 0;
u16 v_dpw_FrameInterruptInSleep = 0;
u32 v_dpw_rtk_timer_red = 0;
u32 v_dpw_awake_time = 0;
u32 v_dpw_slept_time = 0;
u32 v_dpw_L1_sleep = 0;
u32 a_dpw_wakeup_source[7] = {};
u8 v_dpw_DSPSleep = 1;
u8 v_dpws_DspFreq = 3;
u8 v_dpws_ScFreq = 0;
u8 v_dpws_TelecomState = 0;
u8 v_dpws_AudioState = 16;
u8 v_dpw_PWEN2_Value = 1;
u8 v_dpws_DCD1_Level = 0;
u32 v_dpw_mdsp_read_freq = 0;
u32 v_dpws_CGU_SleepSc = 0;
u8 v_dpw_NumberSleepEntries = 0;
u8 v_dpw_WakeUpInterrupt = 0;
u8 v_dpw_StopDuringCali = 0;
u8 v_dpw_PowerDownEntry = 0;
u8 v_dpw_TATRequest = 0;
u8 v_dpw_TAT_idle_request = 0;
u8 v_dpw_ACG_Peripheral_Device_Busy_State = 0;
u8 v_dpws_ChageOverUSB = 0;
u8 v_dpw_ModePWSEntered = 0;
u8 v_dpw_DownProg = 0;
u16 v_dpw_SCounter = 0;
s32 v_dpw_SumDeltaFoi = 0;
s32 v_dpw_RadioTemp_Variation = 0;
s32 v_dpw_PreviousRadioTemp = 0;
s32 v_dpw_CurrentEnvTemp = 0;
u32 v_dpws_save_intmask = 0;
u32 v_dpw_QBC = 0, v_dpw_QBCPSM = 0, v_dpw_QBCWU = 0;
void (*p_dpw_tat_treatment)(s32 outcome) = nullptr;
u16 a_dpws_TraceBuffer[DPW_TRACE_WORDS];
u8 v_dpws_USBChargeEnable = 0x01;
u8 v_dpws_USBChargeDisable = 0x00;

namespace {

// Registers.
constexpr u32 kIntcMask = INTC_BASE + 0x10, kIntcStatus = INTC_BASE + 0x14, kIntcRaw = INTC_BASE + 0x1C;
constexpr u32 kDspCon = CGU_BASE + 0x00, kScCon = CGU_BASE + 0x04, kGateSc = CGU_BASE + 0x08;
constexpr u32 kSleepSc = CGU_BASE + 0x0C, kGateIss = CGU_BASE + 0x20;
constexpr u32 kTbuQbc = 0x50501000, kTbuSqbcInc = 0x50501004, kTbuCon = 0x50501008, kTbuFlr = 0x5050100C;
constexpr u32 kSctuCr[2] = {0x50409000, 0x5040A000};
constexpr u32 kDmaChannelCfg = 0x50100110;
constexpr u32 kSconMux2 = 0x50504018, kSconMux3 = 0x50504020;
constexpr u32 kPdcuCon = PDCU_BASE + 0x00, kPdcuStop = PDCU_BASE + 0x10, kPdcuSleep = PDCU_BASE + 0x14;

constexpr u32 kFrameSource = 1u << 20;
constexpr u32 kPdcuSource = 1u << PDCU_SOURCE;
constexpr u32 kMustBeMasked = (1u << 3) | (1u << 4) | (1u << 7);
constexpr u32 kAcgDevices = 0x04110040;
constexpr u32 kBusyScClocks = 0x10040 | 0x80 | 0x100 | 0x2008000;
constexpr u32 kSourcesCounted[7] = {0, 1, 2, 0xFF, 16, 0xFF, 20};
constexpr u32 kVetoStopBits = DPW_VETO_CALIBRATING | DPW_VETO_CALIBRATION_NEEDED | DPW_VETO_FORCE_STOP;
constexpr t_TimerID kCalibrationTimer = 0x001F1F3E;
constexpr u32 kCalibrationTicks = 412;
constexpr t_ProcessName kCyclicProcess = 31;
constexpr t_SemaphoreId kUsbChargeSemaphore = 477;
constexpr u8 kPmuUsbChargeRegister = 31;
constexpr u32 kGpioPwen2Port = 2, kGpioPwen2Pin = 15;

u32 v_dpw_Pending_Int = 0;
u16* p_dpws_Trace_Ptr = &a_dpws_TraceBuffer[1];
u8 v_dpw_SleepFrameInterruptMark = 0;
bool v_dpw_TemperatureKnown = false;  // a previous radio temperature to compare with

// ---- trace ring ----------------------------------------------------------------------------------
void trace_word(u16 w) {
  u16 index = a_dpws_TraceBuffer[0];
  if (index < 1 || index >= DPW_TRACE_WORDS) index = 1;
  a_dpws_TraceBuffer[index] = w;
  ++index;
  if (index >= DPW_TRACE_WORDS) index = 1;
  a_dpws_TraceBuffer[0] = index;
  p_dpws_Trace_Ptr = &a_dpws_TraceBuffer[index];
}

u16 ctx_div51() { return static_cast<u16>(l1s9_43GetFn() / 51); }
u16 ctx_mod51() { return static_cast<u16>(l1s9_43GetFn() % 51); }

// ---- small helpers -------------------------------------------------------------------------------
u32 qbc() { return hw_read32(kTbuQbc); }
u32 pending_with(u32 saved_mask) { return hw_read32(kIntcRaw) & ~saved_mask; }

void set_system_clock_field(u32 value) {
  u32 sc = hw_read32(kScCon);
  sc = (sc & ~0xF000u & ~0x7u) | (value << 12);
  hw_write32(kScCon, sc);
}

void pwen2_drive() {
  if (v_dpw_PWEN2_Value == 1 && v_dpws_ChageOverUSB == 0) kid3_04Ioctl(GPIO, kGpioPwen2Port, 4, kGpioPwen2Pin);
}
void pwen2_release() {
  if (v_dpw_PWEN2_Value == 1 && v_dpws_ChageOverUSB == 0) kid3_04Ioctl(GPIO, kGpioPwen2Port, 3, kGpioPwen2Pin);
}

void sleep_pins(bool on) {
  if (on) {
    hw_write32(kSconMux2, (hw_read32(kSconMux2) & 0x0FFFu) | 0x5000u);
    hw_write32(kSconMux3, (hw_read32(kSconMux3) & ~0x3u) | 0x1u);
  } else {
    hw_write32(kSconMux2, hw_read32(kSconMux2) & 0x0FFFu);
    hw_write32(kSconMux3, hw_read32(kSconMux3) & ~0x3u);
  }
}

void restore_dsp_clock() { hw_write32(kDspCon, (hw_read32(kDspCon) & ~0x7u) | (v_dpw_mdsp_read_freq & 0x7u)); }

void report(s32 outcome) {
  if (p_dpw_tat_treatment != nullptr) p_dpw_tat_treatment(outcome);
}

bool phone_off_not_switching() { return (s_env_MobileState & 1u) == 0 && v_env_PhaseSwitchoff == 0; }

// Waits (at most two frames) until the frame source is pending at the controller.
void wait_frame_pending() {
  for (u32 i = 0; i < 2000 && (hw_read32(kIntcRaw) & kFrameSource) == 0; ++i) cpu_delay_ns(5000);
}

void wake_dsp() {
  const u32 late = 4u * hwlgpm4_8DspFint1Position() - 100;
  hwlgpm3_1DspWakeUp();
  if (qbc() >= late) wait_frame_pending();
}

// dpw2_1SetIdleMode / dpw2_0SetSleepMode: the processor stops until the PDCU wakes it.
void dpw2_1SetIdleMode() { PDCU1_01SetIdle(); }

// Step 10 of the pass: idle with the system clock lowered (or not).
void idle(bool lower_clock) {
  if (lower_clock) set_system_clock_field(6);
  dpw2_1SetIdleMode();
  if (lower_clock && v_dpw_WakeUpInterrupt == 0) set_system_clock_field(1);
}

bool clocks_busy() {
  return (hw_read32(kGateSc) & kBusyScClocks) != 0 || dpw0_7DIO_in_use() != 0 || dpw0_14AnalyseDmaActivity() == 0 ||
         hw_read32(kGateIss) != 0;
}

bool timers_running() {
  for (u32 base : kSctuCr) {
    if ((hw_read16(base) & ((1u << 3) | (1u << 5) | (1u << 7) | (1u << 9))) != 0) return true;
  }
  return false;
}

bool deep_sleep_possible(u8 dsp_idle) {
  const u32 veto = v_dpw_SleepBitField;
  const u8 mode = v_l1s_Mode;
  const bool veto_ok = (((veto & 0x7FFFFFF1u) == 0) && (mode == 2 || mode == 5)) ||
                       (mode == 0 && (veto & 0x7FFFFFF0u) == 0);
  return v_dpw_DSPSleep == 1 && dsp_idle == 1 && v_dpw_AskedSleepTime != DPW_ASKED_NONE && v_dpw_AskedSleepTime > 2 &&
         (v_dpw_ACG_Peripheral_Device_Busy_State == 0 || v_hen_GCFTESTMODE == 1) && hw_read32(kGateIss) == 0 &&
         veto_ok && !timers_running() && dpw0_14AnalyseDmaActivity() == 1 && hw_read32(kTbuFlr) == 5000 && mode != 1;
}

void no_sleep_record() {
  trace_word(0xFCFC);
  trace_word(ctx_div51());
  trace_word(ctx_mod51());
  trace_word(v_dpw_AskedSleepTime);
  const u32 veto = v_dpw_SleepBitField;
  if (veto == 0 || veto == 8) {
    const u16 w = v_dpw_AskedSleepTime == DPW_ASKED_NONE ? 0xEEEE : 0xFFFF;
    trace_word(w);
    trace_word(w);
  } else {
    trace_word(static_cast<u16>(veto >> 16));
    trace_word(static_cast<u16>(veto));
  }
}

// Frames until the earliest of the kernel timers, the sleep timers and the share
// manager's watchdog (0xFFFFFFFF: no limit).
u32 sleep_limit() {
  u64 limit = 0xFFFFFFFF;
  const u32 ticks = RtkDetermineSleep();
  if (ticks != 0xFFFFFFFF) {
    const s64 frames = s64{ticks} * 2 - v_din1_RtkTick - 1;
    limit = frames < 0 ? 0 : static_cast<u64>(frames);
  }
  const u64 task = ost1_4DetermineSleep();
  if (task < limit) limit = task;
  const u64 wd = rema0_05determineSleep();
  if (wd < limit) limit = wd;
  return static_cast<u32>(limit);
}

}  // namespace

// ---- trace records ---------------------------------------------------------------------------------
void dpw0_41FillTraceBuffer(u16 marker, u16 function) {
  trace_word(marker);
  trace_word(ctx_div51());
  trace_word(ctx_mod51());
  trace_word(static_cast<u16>((function << 8) | v_dpws_DspFreq));
  trace_word(static_cast<u16>((v_dpws_ScFreq << 8) | v_dpws_TelecomState));
  trace_word(static_cast<u16>((v_dpws_AudioState << 8) | v_dpws_ChageOverUSB));
  trace_word(static_cast<u16>((((v_dpws_TelecomState >> 4) & 1u) << 8) | v_dpw_PWEN2_Value));
  const u32 gpio = kid3_04Ioctl(GPIO, kGpioPwen2Port, 5, kGpioPwen2Pin);
  trace_word(static_cast<u16>((v_dpws_DCD1_Level << 8) | (gpio == 40 ? 1 : 2)));
  trace_word(static_cast<u16>(hw_read32(kDspCon)));
  trace_word(static_cast<u16>(hw_read32(kScCon)));
}

// ---- initialisation ----------------------------------------------------------------------------------
void dpw0_41InitVar() {
  v_dpw_SleepBitField = v_dpw_SleepBitField & DPW_VETO_NO_PM;
  v_dpw_mdsp_read_freq = hw_read32(kDspCon) & 0x7u;
  v_dpw_AskedSleepTime = DPW_ASKED_NONE;
  v_dpw_MaxSleepDuration = 511;
  v_dpw_DSPSleep = 1;
  v_dpws_DspFreq = 3;
  v_dpws_TelecomState = 0;
  v_dpws_AudioState = 16;
  v_dpw_PWEN2_Value = 1;
  v_dpw_NumberSleepEntries = 0;
  v_dpw_WakeUpInterrupt = 0;
  v_dpw_StopDuringCali = 0;
  v_dpw_PowerDownEntry = 0;
  v_dpw_TATRequest = 0;
  v_dpw_TAT_idle_request = 0;
  v_dpw_ACG_Peripheral_Device_Busy_State = 0;
  v_dpws_ChageOverUSB = 0;
  v_dpw_ModePWSEntered = 0;
  v_dpw_DownProg = 0;
  v_dpw_SumDeltaFoi = 0;
  v_dpw_RadioTemp_Variation = 0;
  v_dpw_PreviousRadioTemp = 0;
  p_dpw_tat_treatment = nullptr;
  v_dpw_SleepFrameInterruptMark = 0;
  v_dpw_TemperatureKnown = false;
}

void dpw0_4InitContext() {
  din2_02EnableInterrupt(kPdcuSource);
  const t_kidRegisterActivity busy{kAcgDevices, dpw0_21AcgSwitchedOn};
  const t_kidRegisterActivity idle{kAcgDevices, dpw0_22AcgSwitchedOff};
  kid3_04Ioctl(CGU, CGU_DOMAIN_SC, 23, reinterpret_cast<t_kidArg>(&busy));
  kid3_04Ioctl(CGU, CGU_DOMAIN_SC, 21, reinterpret_cast<t_kidArg>(&idle));
  hw_write32(kSleepSc, v_dpws_CGU_SleepSc);
  hw_write32(PDCU_WAKEUP_SECOND_REG, 0xFFFEFFF8);
  hw_write32(kTbuSqbcInc, 8666666);
  v_dpw_AskedSleepTime = DPW_ASKED_NONE;
  v_dpw_TATRequest = 0;
  a_dpws_TraceBuffer[0] = 1;
  p_dpws_Trace_Ptr = &a_dpws_TraceBuffer[1];
  v_dpw_rtk_timer_red = 0;
  v_dpw_awake_time = 0;
  v_dpw_slept_time = 0;
  v_dpw_L1_sleep = 0;
  for (u32& c : a_dpw_wakeup_source) c = 0;
}

void dpw0_21AcgSwitchedOn(u32) { v_dpw_ACG_Peripheral_Device_Busy_State = 1; }
void dpw0_22AcgSwitchedOff(u32) { v_dpw_ACG_Peripheral_Device_Busy_State = 0; }
void dpw0_6NullFunc() {}

u8 dpw0_7DIO_in_use() {
  if (hwlsyn6_4EdgeState() == 1 || hwlvf6_15PcmSamplesState() == 1) return 1;
  return 0;  // the DSP's interface word joins with the DSP's model
}

u8 dpw0_14AnalyseDmaActivity() {
  u32 enabled = 0, uart_rx = 0;
  for (u32 ch = 0; ch < 8; ++ch) {
    const u32 cfg = hw_read32(kDmaChannelCfg + 32 * ch);
    if ((cfg & 1u) == 0) continue;
    ++enabled;
    if (((cfg >> 1) & 0x1Fu) == 4) ++uart_rx;
  }
  return enabled == 0 || enabled == uart_rx ? 1 : 0;
}

// ---- the frame treatment's part ----------------------------------------------------------------------
void dpw0_50FrameTick() {
  ++v_dpw_awake_time;
  if (v_dpw_DSPSleep == 2) {
    v_dpw_DSPSleep = 3;
    restore_dsp_clock();
  } else if (v_dpw_DSPSleep != 1) {
    v_dpw_DSPSleep = 1;
  }
}

// ---- layer 1's requests -------------------------------------------------------------------------------
void dpw0_1SetSleepTime(u16 frames) {
  if (frames == 0) {
    v_dpw_AskedSleepTime = DPW_ASKED_NONE;
    if (p_hwlgpm_CurrentFint0Function == dpw0_3L1SleepMode && p_hwlgpm_OldFint0Function != nullptr) {
      hwlgpm1_2RestoreFint0Vector();
    }
    if (phone_off_not_switching() && p_hwlgpm_OldFint0Function == nullptr) hwlgpm1_1SetFint0Vector(dpw0_6NullFunc);
    return;
  }
  if (frames == 1) {
    v_dpw_SleepFrameInterruptMark = 1;
    return;
  }
  v_dpw_AskedSleepTime = static_cast<u16>(frames - 1);
  v_dpw_L1SleepTime = static_cast<u16>(frames - 1);
  if (p_hwlgpm_CurrentFint0Function != dpw0_3L1SleepMode) hwlgpm1_1SetFint0Vector(dpw0_3L1SleepMode);
  if (dpw0_30DspFreqMustChange() != 0) dpw0_31SetDspFreq(v_dpws_DspFreq == 3 ? 2 : 3);
  if (v_dpws_DspFreq == 2) {
    hwlgpm4_7ToggleFreqDwn();
  } else {
    hwlgpm4_6ToggleFreqUp();
  }
  hwlgpm4_9DspFint1Update();
}

// The asked time counts the frame interrupts layer 1 still skips; its frame routine runs at
// the first one after them, as after a deep sleep (dpw0_13WakeUp), where layer 1 expects it.
void dpw0_3L1SleepMode() {
  if (v_dpw_AskedSleepTime != 0 && v_dpw_AskedSleepTime != DPW_ASKED_NONE) {
    --v_dpw_AskedSleepTime;
    ++v_dpw_FrameInterruptInSleep;
    ++v_dpw_L1_sleep;
    if (v_dpw_AskedSleepTime == 0) {
      // The last frame skipped: the next frame interrupt goes to layer 1's routine.
      v_dpw_AskedSleepTime = DPW_ASKED_NONE;
      hwlgpm1_2RestoreFint0Vector();
    }
    return;
  }
  // Entered with nothing left to skip: this frame is layer 1's.
  v_dpw_AskedSleepTime = DPW_ASKED_NONE;
  hwlgpm1_2RestoreFint0Vector();
  if (!phone_off_not_switching()) l1s58_9TdmaInterrupt();
}

u8 dpw0_8TatAbortSleepMode() {
  if (v_dpw_AskedSleepTime == DPW_ASKED_NONE) return 0;
  v_dpw_AskedSleepTime = DPW_ASKED_NONE;
  if (p_hwlgpm_CurrentFint0Function == dpw0_3L1SleepMode) hwlgpm1_2RestoreFint0Vector();
  return 1;
}

// ---- the pass ----------------------------------------------------------------------------------------
void dpw0_0BackgroundLoop() {
  if ((v_dpw_SleepBitField & DPW_SKIP_PASS) != 0) return;
  {
    const u32 s = mc_rtk_save_disable_int();
    dpw0_10StartCaliIfNeeded();
    mc_rtk_restore_int(s);
  }
  u32 s = SC1_11SuspendInterrupts();
  RtkEnterRegion();
  const u32 mask = hw_read32(kIntcMask);
  hw_write32(PDCU_WAKEUP_MASK_REG, ~mask);
  v_dpws_save_intmask = mask;
  if ((mask & kMustBeMasked) != kMustBeMasked) din3_0GeneralDefense(DIN_FATAL, DPW_ERR_MASK_AT_START, 0, 0);
  hw_write32(kIntcMask, ~kPdcuSource);
  SC1_12ResumeInterrupts(s);

  v_dpws_ScFreq = static_cast<u8>((hw_read32(kScCon) >> 12) & 0xFu);
  const u8 dsp_idle = hwlgpm3_5DspReady();
  const bool vetoed = (v_dpw_SleepBitField & DPW_NO_SLEEP_NO_IDLE) != 0 || dpw0_7DIO_in_use() != 0 ||
                      (mask & kFrameSource) != 0;
  bool possible = false;
  if (!vetoed) {
    if (phone_off_not_switching()) v_dpw_AskedSleepTime = DPW_ASKED_NO_NETWORK;
    possible = deep_sleep_possible(dsp_idle);
  }
  if (possible) {
    v_dpw_QBC = qbc();
    s = SC1_11SuspendInterrupts();
    v_dpw_Pending_Int = pending_with(mask);
    SC1_12ResumeInterrupts(s);
    if (v_dpw_QBC < 4u * v_hwl_gpm_CurrentFrameLength - 2600 && (v_dpw_Pending_Int & kFrameSource) == 0) {
      hw_write32(PDCU_WAKEUP_MASK_REG, DPW_WAKEUP_SLEEP_MASK);
      dpw0_2PutMobileInSleepMode();
    } else if (v_dpw_Pending_Int == 0) {
      idle(true);
    }
  } else {
    if (!vetoed) no_sleep_record();
    s = SC1_11SuspendInterrupts();
    v_dpw_Pending_Int = pending_with(mask);
    SC1_12ResumeInterrupts(s);
    idle(v_dpw_Pending_Int == 0 && !clocks_busy());
  }

  v_dpw_WakeUpInterrupt = 0;
  s = SC1_11SuspendInterrupts();
  if ((v_dpws_save_intmask & kMustBeMasked) != kMustBeMasked) din3_0GeneralDefense(DIN_FATAL, DPW_ERR_MASK_AT_END, 0, 0);
  hw_write32(kIntcMask, v_dpws_save_intmask);
  SC1_12ResumeInterrupts(s);
  RtkLeaveRegion();
}

void dpw0_2PutMobileInSleepMode() {
  v_dpw_WakeUpInterrupt = 0;
  const u32 limit = sleep_limit();
  u32 programmed = v_dpw_AskedSleepTime;
  if (limit < programmed) {
    programmed = limit;
    ++v_dpw_rtk_timer_red;
  }
  if (programmed > v_dpw_MaxSleepDuration) programmed = v_dpw_MaxSleepDuration;
  v_dpw_ProgrammedSleepTime = static_cast<u16>(programmed);
  if (programmed <= 2) {
    if (pending_with(v_dpws_save_intmask) == 0) idle(true);
    return;
  }
  const u32 late = 4u * hwlgpm4_8DspFint1Position() - 100;
  if (qbc() >= late) {
    report(-2);
    return;
  }
  v_dpw_mdsp_read_freq = hw_read32(kDspCon) & 0x7u;
  hw_write32(kDspCon, (hw_read32(kDspCon) & ~0x7u) | 0x6u);
  hwlgpm3_0DspSleep();
  v_dpw_DSPSleep = 0;

  const u8 mode = v_l1s_Mode;
  const u32 veto = v_dpw_SleepBitField;
  const bool stop = (v_dpw_NumberSleepEntries > 10 && (mode == 1 || mode == 2 || mode == 5)) ||
                    ((veto & kVetoStopBits) != 0 &&
                     (mode != 0 || (veto & (DPW_VETO_CALIBRATING | DPW_VETO_FORCE_STOP)) != 0));
  v_dpw_ModePWSEntered = stop ? 1 : 0;
  trace_word(stop ? 0xFDFD : 0xFEFE);
  trace_word(ctx_div51());
  trace_word(ctx_mod51());
  trace_word(v_dpw_AskedSleepTime);
  trace_word(static_cast<u16>(programmed));
  ++v_dpw_DownProg;

  const u32 pending = pending_with(v_dpws_save_intmask);
  if (pending != 0 || qbc() >= 4u * hwlgpm4_8DspFint1Position()) {
    restore_dsp_clock();
    v_dpw_DSPSleep = 1;
    wake_dsp();
    report(pending != 0 ? static_cast<s32>(pending) : -3);
    return;
  }

  if (!stop && v_dpw_NumberSleepEntries < 255) ++v_dpw_NumberSleepEntries;
  v_dpw_PowerDownEntry = 1;
  set_system_clock_field(6);
  pwen2_drive();
  hwlgpm3_3Reg07BeforeSleepMode();
  sleep_pins(true);
  v_dpw_QBCPSM = qbc();
  // dpw2_0SetSleepMode: the counter of the mode and the power-down.
  if (stop) {
    PDCU1_03SetStop(static_cast<u16>(programmed));
  } else {
    PDCU1_02SetSleep(static_cast<u16>(programmed));
  }
  sleep_pins(false);

  if (v_dpw_WakeUpInterrupt != 0) {
    dpw0_13WakeUp();
    report(-5);
  } else {
    if (qbc() < 150) din3_0GeneralDefense(DIN_NON_FATAL, DPW_ERR_EARLY_WAKE_UP, 0, 0);
    pwen2_release();
    set_system_clock_field(1);
    restore_dsp_clock();
    report(-4);
  }
  if (v_dpw_DownProg >= 50) din3_0GeneralDefense(DIN_FATAL, DPW_ERR_NO_WAKE_UP, 0, 0);
  wake_dsp();
  hwlgpm3_3Reg07AfterSleepMode();
  hw_write32(kPdcuStop, 0);
  hw_write32(kPdcuSleep, 0);
  v_dpw_PowerDownEntry = 0;
}

void dpw0_12WakeUpTreatment() {
  v_dpw_WakeUpInterrupt = 1;
  hw_write32(kPdcuCon, hw_read32(kPdcuCon) & ~(1u << 11));
  sleep_pins(false);
  v_dpw_DownProg = 0;
  set_system_clock_field(1);
  v_dpw_SCounter = static_cast<u16>(hw_read32(v_dpw_ModePWSEntered != 0 ? kPdcuStop : kPdcuSleep));
  v_dpw_QBCWU = qbc();
  if (v_dpw_TAT_idle_request != 0) report(-5);
  const u32 pending = pending_with(v_dpws_save_intmask);
  for (u32 i = 0; i < 7; ++i) {
    if (kSourcesCounted[i] != 0xFF && (pending & (1u << kSourcesCounted[i])) != 0) ++a_dpw_wakeup_source[i];
  }
}

void dpw0_13WakeUp() {
  const u16 count = v_dpw_SCounter;
  if (count != 0 && count != 0xFFFF && v_dpw_QBCWU < 19900) {
    // Woken inside a frame: the frame interrupt comes at the next frame of the time
    // base's grid (the time base here has no way to force it earlier).
    wait_frame_pending();
  }
  if (count == 0xFFFF) {
    v_dpw_DSPSleep = 1;
    pwen2_release();
    restore_dsp_clock();
    trace_word(0);
    return;
  }
  v_dpw_DSPSleep = 2;
  const u16 slept = static_cast<u16>(v_dpw_ProgrammedSleepTime - count);
  trace_word(slept);
  if (slept == 0) return;
  v_dpw_slept_time += slept;
  v_dpw_FrameInterruptInSleep = static_cast<u16>(v_dpw_FrameInterruptInSleep + slept);
  const u32 frames = u32{slept} + v_din1_RtkTick;
  v_din1_RtkTick = static_cast<u8>(frames % 2);
  RtkUpdateTimerAfterSleep(frames / 2);
  ost0_2IncSysTime(slept);
  ost1_5UpdateTimerAfterSleep(slept);
  rema0_04updateWdCountAfterSleep(slept);
  v_dpw_AskedSleepTime = static_cast<u16>(v_dpw_AskedSleepTime - slept - 1);
  if (v_dpw_AskedSleepTime == DPW_ASKED_NONE) {
    if (v_dpw_TATRequest == 0 && !phone_off_not_switching() && p_hwlgpm_CurrentFint0Function == dpw0_3L1SleepMode) {
      hwlgpm1_2RestoreFint0Vector();
    }
  } else {
    v_dpw_AskedSleepTime = static_cast<u16>(v_dpw_AskedSleepTime + 1);
  }
}

// ---- calibration ---------------------------------------------------------------------------------------
void dpw0_10StartCaliIfNeeded() {
  const u8 mode = v_l1s_Mode;
  if ((mode != 2 && mode != 5) || v_dpw_AskedSleepTime == DPW_ASKED_NONE ||
      (v_dpw_SleepBitField & DPW_VETO_MELODY) != 0) {
    return;
  }
  v_dpw_SleepBitField = v_dpw_SleepBitField & ~DPW_VETO_CALIBRATION_CHECKED;
  const u32 veto = v_dpw_SleepBitField;
  if ((veto & DPW_VETO_START_UP) != 0 && (veto & DPW_VETO_CALIBRATING) == 0) {
    if (v_l1s_FoiStabilized == 1) dpw0_11DoCalibration();
    return;
  }
  s32 temperature = 0;
  if (hen7_71ReturnRadioTemperatureInDegree(&temperature) != 0) {
    // The change since the previous reading, in millionths of a degree.
    v_dpw_CurrentEnvTemp = temperature;
    if (v_dpw_TemperatureKnown) v_dpw_RadioTemp_Variation += (temperature - v_dpw_PreviousRadioTemp) * 1000000;
    v_dpw_PreviousRadioTemp = temperature;
    v_dpw_TemperatureKnown = true;
  } else {
    v_dpw_CurrentEnvTemp = 85;
    v_dpw_RadioTemp_Variation += 3000000;
  }
  const s64 variation = v_dpw_RadioTemp_Variation < 0 ? -s64{v_dpw_RadioTemp_Variation} : v_dpw_RadioTemp_Variation;
  const s64 foi = v_dpw_SumDeltaFoi < 0 ? -s64{v_dpw_SumDeltaFoi} : v_dpw_SumDeltaFoi;
  const bool needed = (veto & DPW_VETO_CALIBRATION_NEEDED) != 0 && (veto & DPW_VETO_CALIBRATING) == 0;
  if (variation + 31250 * foi >= 10000000 || needed) {
    v_dpw_SleepBitField = v_dpw_SleepBitField | DPW_VETO_CALIBRATION_NEEDED;
    if (v_l1s_FoiStabilized == 1) {
      v_dpw_SleepBitField = v_dpw_SleepBitField | DPW_VETO_CALIBRATION_CHECKED;
      dpw0_11DoCalibration();
    }
  } else {
    v_dpw_SleepBitField = v_dpw_SleepBitField | DPW_VETO_CALIBRATION_CHECKED;
  }
}

void dpw0_11DoCalibration() {
  v_dpw_SumDeltaFoi = 0;
  v_dpw_RadioTemp_Variation = 0;
  v_dpw_SleepBitField = (v_dpw_SleepBitField | DPW_VETO_CALIBRATING) & ~DPW_VETO_CALIBRATION_NEEDED;
  hw_write32(kTbuCon, hw_read32(kTbuCon) | 0x1u | 0x80u | 0x100u);
  v_dpw_StopDuringCali = 1;
  // The calibration's end comes through the cyclic process's timer.
  if (Rtk05_16RealProcess(kCyclicProcess) != 0) {
    RtkStartTimer(kCalibrationTimer, Rtk06_3DetermineTaskNumber(kCyclicProcess), kCalibrationTicks, 0, 0);
  } else {
    dpw0_20EndCalibration();
  }
}

void dpw0_20EndCalibration() {
  v_dpw_SleepBitField = v_dpw_SleepBitField & ~DPW_VETO_CALIBRATING;
  if (v_dpw_SumDeltaFoi >= 160 || v_dpw_SumDeltaFoi <= -160) {
    v_dpw_SleepBitField = v_dpw_SleepBitField | DPW_VETO_CALIBRATION_NEEDED;
  }
  v_dpw_SleepBitField = v_dpw_SleepBitField & ~DPW_VETO_START_UP;
  v_dpw_StopDuringCali = 0;
}

// ---- DSP frequency ---------------------------------------------------------------------------------------
u8 dpw0_30DspFreqMustChange() {
  const bool telecom_off = (v_dpws_TelecomState & 0x10u) != 0;
  const bool high = telecom_off ? v_dpws_AudioState == 1
                                : ((v_dpws_TelecomState & 1u) != 0 || v_dpws_AudioState != 16);
  const u8 wanted = high ? 3 : 2;
  return wanted != v_dpws_DspFreq ? 1 : 0;
}

void dpw0_31SetDspFreq(u8 frequency) {
  const u32 s = SC1_11SuspendInterrupts();
  const u32 value = hw_read32(kDspCon);
  if (frequency == 2) {
    hw_write32(kDspCon, (value & 0xFFFFDC00u) | 0x2059u);
    for (u32 i = 0; i < 1000 && (hw_read32(kDspCon) & (1u << 16)) == 0; ++i) cpu_delay_ns(1000);
    SC1_12ResumeInterrupts(s);
    if (v_dpws_ChageOverUSB == 0) kid3_04Ioctl(GPIO, kGpioPwen2Port, 4, kGpioPwen2Pin);
    v_dpw_PWEN2_Value = 2;
  } else {
    SC1_12ResumeInterrupts(s);
    if (v_dpws_ChageOverUSB == 0) kid3_04Ioctl(GPIO, kGpioPwen2Port, 3, kGpioPwen2Pin);
    v_dpw_PWEN2_Value = 1;
    const u32 s2 = SC1_11SuspendInterrupts();
    hw_write32(kDspCon, (value & 0xFFFFD000u) | 0x2000u | (v_dpw_mdsp_read_freq & 0x7u) | 0xC00u | 0x3F8u);
    for (u32 i = 0; i < 1000 && (hw_read32(kDspCon) & (1u << 16)) == 0; ++i) cpu_delay_ns(1000);
    SC1_12ResumeInterrupts(s2);
  }
  v_dpws_DspFreq = frequency;
}

namespace {
void adapt(u16 function) {
  dpw0_41FillTraceBuffer(0xFAFA, function);
  if (dpw0_30DspFreqMustChange() != 0) dpw0_31SetDspFreq(v_dpws_DspFreq == 3 ? 2 : 3);
  dpw0_41FillTraceBuffer(0xF9F9, function);
}
}  // namespace

void dpw0_26TelecomDspFreqLow() {
  v_dpws_TelecomState = static_cast<u8>(v_dpws_TelecomState & ~1u);
  adapt(26);
}
void dpw0_27TelecomDspFreqHigh() {
  v_dpws_TelecomState = static_cast<u8>(v_dpws_TelecomState | 1u);
  adapt(27);
}
void dpw0_28SwitchAudioDspFrequencyHigh(void (*done)(u32)) {
  v_dpws_AudioState = 1;
  adapt(28);
  if (done != nullptr) done(0);
}
void dpw0_29SwitchAudioDspFrequencyLow(void (*done)(u32)) {
  v_dpws_AudioState = 2;
  adapt(29);
  if (done != nullptr) done(0);
}
void dpw0_37SwitchOnAudioDsp() {
  v_dpws_AudioState = 3;
  adapt(37);
}
void dpw0_36SwitchOffAudioDsp() {
  v_dpws_AudioState = 16;
  adapt(36);
}
void dpw0_32TelecomOff() {
  v_dpws_TelecomState = static_cast<u8>(v_dpws_TelecomState | 0x10u);
  adapt(32);
}
void dpw0_38TelecomOn() {
  v_dpws_TelecomState = static_cast<u8>(v_dpws_TelecomState & ~0x10u);
  adapt(38);
}
void dpw0_23ToggleFrequencyDown() {
  dpw0_41FillTraceBuffer(0xFAFA, 23);
  dpw0_31SetDspFreq(2);
  dpw0_41FillTraceBuffer(0xF9F9, 23);
}
void dpw0_24ToggleFrequencyUp() {
  dpw0_41FillTraceBuffer(0xFAFA, 24);
  dpw0_31SetDspFreq(3);
  dpw0_41FillTraceBuffer(0xF9F9, 24);
}

// ---- charging from USB --------------------------------------------------------------------------------------
namespace {
void write_charge_byte(u8 value) {
  t_ProcessIdentityFields me{};
  Rtk05_12GetCurrentProcessIdentity(&me);
  heci1_6WriteRegister(kUsbChargeSemaphore, me.v_ProcessName, kPmuUsbChargeRegister, &value, 1);
}
}  // namespace

void dpw0_39ChargeOverUSBEnable() {
  if (v_dpws_ChageOverUSB != 0) return;
  v_dpws_ChageOverUSB = 1;
  write_charge_byte(v_dpws_USBChargeEnable);
}

void dpw0_40ChargeOverUSBDisable() {
  if (v_dpws_ChageOverUSB == 0) return;
  v_dpw_PWEN2_Value = v_dpws_DspFreq == 3 ? 1 : 2;
  if ((v_dpws_TelecomState & 0x10u) != 0 && ((hw_read32(kScCon) >> 12) & 0xFu) == 1 && v_dpws_DCD1_Level != 16) {
    v_dpws_DCD1_Level = 16;
    write_charge_byte(16);
  } else {
    write_charge_byte(v_dpws_USBChargeDisable);
  }
  v_dpws_ChageOverUSB = 0;
}
