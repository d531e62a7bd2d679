// The hardware layer's initialisation and its frame function (see hwlayer/hwlgpm.h).
#include "hwlayer/hwlgpm.h"

#include "hwlayer/hwladm.h"

#include "drivers/pdcu.h"
#include "init/defense.h"
#include "platform/bus.h"
#include "platform/cpu.h"
#include "kernel/rtk.h"
#include "startup/din_int.h"
#include "startup/startup.h"

t_Fint0Function p_hwlgpm_CurrentFint0Function = din0_5NullProcedure;
t_Fint0Function p_hwlgpm_OldFint0Function = nullptr;
u8 v_hwlgpm_HwlInitDone = 0;

namespace {
constexpr u32 kErrSecondSave = 0xE7010101;
constexpr u32 kErrNothingSaved = 0xE7010201;
}  // namespace

void hwlgpm1_0Init() {
  p_hwlgpm_CurrentFint0Function = din0_5NullProcedure;
  p_hwlgpm_OldFint0Function = nullptr;
  v_hwlgpm_HwlInitDone = 1;
  hwladm1_0Init();
  // The FINT1 and PIO treatments join with the DSP and the radio front end.
  din2_8ResetFrameIntTo(hwlgpm2_0Fint0Treatment);
}

void hwlgpm1_1SetFint0Vector(t_Fint0Function function) {
  const u32 sr = mc_rtk_save_disable_int();
  if (p_hwlgpm_OldFint0Function != nullptr) {
    mc_rtk_restore_int(sr);
    din3_0GeneralDefense(DIN_FATAL, kErrSecondSave, 0, 0);
    return;
  }
  p_hwlgpm_OldFint0Function = p_hwlgpm_CurrentFint0Function;
  p_hwlgpm_CurrentFint0Function = function;
  mc_rtk_restore_int(sr);
}

void hwlgpm1_2RestoreFint0Vector() {
  const u32 sr = mc_rtk_save_disable_int();
  if (p_hwlgpm_OldFint0Function == nullptr) {
    mc_rtk_restore_int(sr);
    din3_0GeneralDefense(DIN_FATAL, kErrNothingSaved, 0, 0);
    return;
  }
  p_hwlgpm_CurrentFint0Function = p_hwlgpm_OldFint0Function;
  p_hwlgpm_OldFint0Function = nullptr;
  mc_rtk_restore_int(sr);
}

void hwlgpm2_0Fint0Treatment() {
  hwladm2_1FrameSlot();
  p_hwlgpm_CurrentFint0Function();
}

// ---- the power manager's services -----------------------------------------------------------------
u16 v_hwl_gpm_CurrentFrameLength = 5000;
u16 v_hwlrf_Reg07 = 0x0300;
u8 v_hwlrf_DspFreq = 1;

namespace {

constexpr u32 kDspPolls = 10000;
constexpr u16 kCmdSleep = 0x4002;
constexpr u16 kCmdWakeUp = 0x4003;
constexpr u32 kPioStatus = PIO_BASE + 0x00;

// The DSP command hand-shake: wait until the DSP is ready, then the word through the port.
void dsp_command(u16 command, u32 err_timeout, u32 err_port) {
  const u32 sr = mc_rtk_save_disable_int();
  u32 polls = 0;
  while (hwlgpm3_5DspReady() == 0 && ++polls < kDspPolls) cpu_delay_ns(1000);
  if (hwlgpm3_5DspReady() == 0) {
    mc_rtk_restore_int(sr);
    din3_0GeneralDefense(DIN_FATAL, err_timeout, 0, 0);
    return;
  }
  if ((hw_read32(kPioStatus) & 1u) == 0) {
    mc_rtk_restore_int(sr);
    din3_0GeneralDefense(DIN_FATAL, err_port, 0, 0);
    return;
  }
  PIO1_21WriteWord(command);
  mc_rtk_restore_int(sr);
}

}  // namespace

u8 hwlgpm3_5DspReady() { return (hw_read32(kPioStatus) & 1u) != 0 ? 1 : 0; }
void hwlgpm3_0DspSleep() { dsp_command(kCmdSleep, 0xE703008A, 0xE703008B); }
void hwlgpm3_1DspWakeUp() { dsp_command(kCmdWakeUp, 0xE703018A, 0xE703018B); }
void hwlgpm3_3Reg07BeforeSleepMode() { v_hwlrf_Reg07 = 0x0000; }
void hwlgpm3_3Reg07AfterSleepMode() { v_hwlrf_Reg07 = 0x0300; }
void hwlgpm4_6ToggleFreqUp() { v_hwlrf_DspFreq = 1; }
void hwlgpm4_7ToggleFreqDwn() { v_hwlrf_DspFreq = 0; }
void hwlgpm4_9DspFint1Update() {}
u16 hwlgpm4_8DspFint1Position() { return 4840; }
u8 hwlsyn6_4EdgeState() { return 0; }
u8 hwlvf6_15PcmSamplesState() { return 0; }
